/*
 * Builds a column of buttons from a fixed table and maps each entry to the id of a static page. A
 * click starts a coroutine that waits for the stored language, picks the id with pageIdFor and
 * opens that page. The buttons are created without text; rebuild fills them in by position, so the
 * table and the list of texts must keep the same order. The screen class only hosts the menu and
 * passes rebuild on to it.
 */
#include "InfoPage.h"

#include "generated/S.h"
#include "main/LocaleProvider.h"
#include "main/Router.h"
#include "main/Routes.h"
#include "pages/common/NameBigWidget.h"
#include "pages/common/StaticPages.h"
#include "pages/upload/PostProgressList.h"
#include "pages/upload/PostProvider.h"
#include "theme/AppBar.h"
#include "widgets/MenuColumn.h"
#include "widgets/ProfileMenuButton.h"

#include <QVBoxLayout>

namespace {

// The order shown on screen. It has to match the texts in rebuild, which are assigned by index.
constexpr InfoMenu::Entry kEntries[] = {InfoMenu::Entry::Policy,           InfoMenu::Entry::Contacts,
                                        InfoMenu::Entry::LicenseAgreement, InfoMenu::Entry::Offer,
                                        InfoMenu::Entry::TermsOfService,   InfoMenu::Entry::About};

} // namespace

// Only the exact value "en" selects the English pages; any other value, an empty one included,
// takes the second id. Policy gives "2" for "en" and "6" otherwise, while Contacts and About have
// one page for both.
QString InfoMenu::pageIdFor(Entry entry, const QString &storedLanguage) {
    const bool en = storedLanguage == u"en";
    switch (entry) {
    case Entry::Policy:
        return en ? QStringLiteral("2") : QStringLiteral("6");
    case Entry::Contacts:
        return QStringLiteral("3");
    case Entry::LicenseAgreement:
        return en ? QStringLiteral("8") : QStringLiteral("7");
    case Entry::Offer:
        return en ? QStringLiteral("8") : QStringLiteral("9");
    case Entry::TermsOfService:
        return en ? QStringLiteral("11") : QStringLiteral("10");
    case Entry::About:
        return QStringLiteral("1");
    }
    return {};
}

InfoMenu::InfoMenu(QWidget *parent)
    : QWidget(parent)
    , m_bar(new AppBar(this))
    , m_heading(new NameBigWidget(QString())) {
    setObjectName(QStringLiteral("InfoMenu"));
    auto *body = new MenuColumn(1000, this);
    // The preview uploads under way stand above the menu.
    if (PostProvider *uploads = PostProvider::instance())
        body->add(new PostProgressList(uploads));
    body->add(m_heading);
    for (Entry entry : kEntries) {
        auto *button = new ProfileMenuButton(QString(), [this, entry] { open(entry); });
        // The name carries the enum's number, so Policy is "info0" and About "info5"; reordering
        // the enum renames the buttons.
        button->setObjectName(QStringLiteral("info%1").arg(int(entry)));
        m_buttons.append(button);
        body->add(button);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(body, 1);
    rebuild();
}

void InfoMenu::rebuild() {
    const S &s = S::of(this);
    m_bar->setTitle(s.information());
    m_heading->setTitle(s.information());
    // One text per button: a shorter list would make at(i) run out of range.
    const QStringList texts = {s.policy(), s.contacts(),         s.license_agreement(),
                               s.offer(),  s.terms_of_service(), s.about_app()};
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons.at(i)->setText(texts.at(i));
}

// The entry is held by value, and no member is touched after the first co_await, so the coroutine
// does not depend on the menu still existing when the language arrives.
QCoro::Task<> InfoMenu::open(Entry entry) {
    const QString language = co_await LocaleProvider::getLocale();
    co_await openStaticPage(pageIdFor(entry, language));
}

InfoPage::InfoPage(QWidget *parent)
    : Screen(parent)
    , m_menu(new InfoMenu(this)) {
    setObjectName(QStringLiteral("InfoPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_menu);
}

void InfoPage::rebuild() {
    m_menu->rebuild();
}

// Does nothing when there is no router.
void InfoPage::open() {
    if (Router *r = Router::instance())
        r->push(Locations::information());
}
