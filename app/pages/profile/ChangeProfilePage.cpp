/*
 * Starts with a waiting body and, once the state reports an outcome, adds an error text or the
 * form to a stacked layout and switches to it. Typed text goes from the fields into the state
 * through callbacks, so a save reads nothing from the widgets. The state's signals drive the rest:
 * changed() picks what is shown and saved() leaves the screen.
 */
#include "ChangeProfilePage.h"

#include "ChangeProfilePageState.h"
#include "controls/InputFieldWidget.h"
#include "controls/SimpleButton.h"
#include "controls/TextFieldWidget.h"
#include "generated/S.h"
#include "main/Router.h"
#include "pages/common/Labels.h"
#include "pages/common/WaitingBody.h"
#include "theme/AppBar.h"
#include "theme/SnackBar.h"
#include "widgets/MenuColumn.h"

#include <QLabel>
#include <QLineEdit>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {
// What the hints offer after "For Example: ".
const char *const kExampleSite = "https://example.com";
const char *const kExampleEmail = "name@example.com";
} // namespace

ChangeProfilePage::ChangeProfilePage(QWidget *parent)
    : Screen(parent)
    , m_state(new ChangeProfilePageState(this))
    , m_bar(new AppBar(this))
    , m_body(new QStackedLayout) {
    setObjectName(QStringLiteral("ChangeProfilePage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addLayout(m_body, 1);
    auto *waiting = new WaitingBody;
    connect(waiting, &WaitingBody::retryRequested, m_state, &ChangeProfilePageState::load);
    // The first widget put into a QStackedLayout becomes the current one, so this body shows until
    // onLoaded() switches away from it.
    m_body->addWidget(waiting);

    // The state is connected before load() is called, so that even an outcome reported at once
    // would reach this page.
    connect(m_state, &ChangeProfilePageState::changed, this, &ChangeProfilePage::onLoaded);
    connect(m_state, &ChangeProfilePageState::saved, this, [] {
        if (Router *r = Router::instance())
            r->pop();
    });
    showNotices(m_state, this);
    m_state->load();
    rebuild();
}

void ChangeProfilePage::rebuild() {
    m_bar->setTitle(S::of(this).edit());
}

void ChangeProfilePage::onLoaded() {
    switch (m_state->phase()) {
    case ChangeProfilePageState::Phase::Failed:
        // A message from the request is wrapped, since its length is not known here. An empty one
        // is replaced by the general error text, looked up now in the language of this widget.
        if (!m_state->errorMessage().isEmpty()) {
            QLabel *text = textLabel(m_state->errorMessage(), TextStyle::BodyLarge);
            text->setObjectName(QStringLiteral("loadError"));
            text->setWordWrap(true);
            text->setAlignment(Qt::AlignCenter);
            // addWidget() returns the index of the new page: with the waiting body at 0, the first
            // one added gets 1, and that index is made current.
            m_body->setCurrentIndex(m_body->addWidget(centred(text, true)));
        } else {
            QLabel *text = textLabel(S::of(this).error(), TextStyle::BodyLarge);
            text->setObjectName(QStringLiteral("loadError"));
            m_body->setCurrentIndex(m_body->addWidget(centred(text)));
        }
        return;
    case ChangeProfilePageState::Phase::Loaded:
        m_form = buildForm();
        m_body->setCurrentIndex(m_body->addWidget(m_form));
        return;
    // The state emits changed() after setting Failed or Loaded, so nothing has to be switched
    // here; the case keeps the switch complete.
    case ChangeProfilePageState::Phase::Loading:
        return;
    }
}

// Must run after the texts have loaded, because each field takes its starting text from the state
// at this moment and would otherwise begin empty.
QWidget *ChangeProfilePage::buildForm() {
    const S &s = S::of(this);
    auto *form = new MenuColumn(1200);
    form->setObjectName(QStringLiteral("profileForm"));
    auto *about = new TextFieldWidget([this](const QString &t) { m_state->setAbout(t); }, s.about_profile(),
                                      m_state->about(), 8);
    about->setObjectName(QStringLiteral("aboutField"));
    auto *site =
        new InputFieldWidget([this](const QString &t) { m_state->setSite(t); }, s.site(), m_state->site(),
                             QStringLiteral("link"), s.for_example() + QString::fromLatin1(kExampleSite));
    site->setObjectName(QStringLiteral("siteField"));
    auto *email = new InputFieldWidget([this](const QString &t) { m_state->setEmail(t); }, s.public_email(),
                                       m_state->email(), QStringLiteral("email"),
                                       s.for_example() + QString::fromLatin1(kExampleEmail));
    email->setObjectName(QStringLiteral("emailField"));
    m_saveButton = new SimpleButton(
        s.save(), [this] { save(); }, 300, 45, 20);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    form->add(about);
    form->add(site);
    form->add(email);
    form->add(m_saveButton, Qt::AlignHCenter);
    // Return in the site or email field saves just as the button does. The about field gets no
    // such connection.
    connect(site->lineEdit(), &QLineEdit::returnPressed, this, &ChangeProfilePage::save);
    connect(email->lineEdit(), &QLineEdit::returnPressed, this, &ChangeProfilePage::save);
    // Giving focus to the page passes it on to the first field.
    setFocusProxy(about);
    return form;
}

// No check is needed here, as the state itself decides whether a save may start; the button and
// the Return key can both call this in quick succession.
void ChangeProfilePage::save() {
    m_state->save();
}
