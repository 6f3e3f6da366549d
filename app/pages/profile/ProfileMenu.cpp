/*
 * Builds the menu from a table that pairs an object name with an action, one button for each row.
 * The actions capture nothing from the menu: they push a location or call the function that opens
 * the target screen. Labels are kept apart from the table and set in rebuild by index, so a new
 * row needs a text at the same position there.
 */
#include "ProfileMenu.h"

#include "InfoPage.h"
#include "Settings.h"
#include "generated/S.h"
#include "main/Router.h"
#include "main/Routes.h"
#include "pages/common/DownloadLinks.h"
#include "pages/common/NameBigWidget.h"
#include "pages/common/ShopPages.h"
#include "pages/common/UploadPages.h"
#include "pages/upload/PostProgressList.h"
#include "pages/upload/PostProvider.h"
#include "widgets/MenuColumn.h"
#include "widgets/ProfileMenuButton.h"

#include <QVBoxLayout>

namespace {

// Without a router the click is dropped silently.
void push(const QString &location) {
    if (Router *r = Router::instance())
        r->push(location);
}

} // namespace

ProfileMenu::ProfileMenu(const QString &name, QWidget *parent)
    : Screen(parent)
    , m_name(name)
    , m_header(new NameBigWidget(QString())) {
    setObjectName(QStringLiteral("ProfileMenu"));
    m_header->setObjectName(QStringLiteral("profileHeader"));
    auto *body = new MenuColumn(800, this);
    // The preview uploads under way stand above the menu.
    if (PostProvider *uploads = PostProvider::instance())
        body->add(new PostProgressList(uploads));
    body->add(m_header);
    // Rows appear in this order, and the first one also receives the focus. The id "-1" stands for
    // the signed-in user, so the menu needs no real account id.
    const std::pair<const char *, std::function<void()>> entries[] = {
        {"myPage", [] { push(Locations::profile(QStringLiteral("-1"))); }},
        {"addWay", [] { openUploadForm(); }},
        {"uploadRaw", [] { openUploadRaw(); }},
        {"library", [] { openLibrary(); }},
        {"cart", [] { openCart(); }},
        {"settings", [] { Settings::open(); }},
        {"information", [] { InfoPage::open(); }},
    };
    for (const auto &[objectName, action] : entries) {
        auto *button = new ProfileMenuButton(QString(), action);
        button->setObjectName(QString::fromLatin1(objectName));
        m_buttons.append(button);
        body->add(button);
    }
    body->addSpacing(8);
    body->add(new DownloadLinks);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(body);
    // Focus given to the screen goes on to the first button. This must follow the loop, since
    // first() requires a list that is not empty.
    setFocusProxy(m_buttons.first());
    rebuild();
}

// The name comes from the constructor and stays as it was; only the words around it are looked up
// again.
void ProfileMenu::rebuild() {
    const S &s = S::of(this);
    m_header->setTitle(s.profile());
    m_header->setSubtitle(m_name);
    // Same order and length as the entries in the constructor: position 2, for instance, labels
    // "uploadRaw". "RAW" is appended outside the translated text, so it reads the same in every
    // language.
    const QStringList texts = {s.my_page(),    s.add_way(), s.upload() + QStringLiteral(" RAW"),
                               s.library(),    s.cart(),    s.settings(),
                               s.information()};
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons.at(i)->setText(texts.at(i));
}
