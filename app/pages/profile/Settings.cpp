/*
 * Shows the settings menu behind an account check and carries its two account actions from click
 * to farewell message. A button opens a confirmation, "Yes" calls the state, and the state emits
 * sessionEnded once the session is forgotten. That signal starts goThenTell, which replaces the
 * main screen and then shows the message. Settings is the outer screen with the title bar and the
 * gate; SettingMenu is what the gate's factory builds.
 */
#include "Settings.h"

#include "SettingMenuState.h"
#include "api/endpoints/User.h"
#include "classes/Dialogs.h"
#include "generated/S.h"
#include "main/Router.h"
#include "main/Routes.h"
#include "pages/common/AccountGate.h"
#include "pages/common/NameBigWidget.h"
#include "pages/start/LanguageToggle.h"
#include "pages/upload/PostProgressList.h"
#include "pages/upload/PostProvider.h"
#include "theme/AppBar.h"
#include "theme/SnackBar.h"
#include "widgets/MenuColumn.h"
#include "widgets/ProfileMenuButton.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {
// The main screen is made again (this menu goes with the old one), then the user hears why.
QCoro::Task<> goThenTell(QString location, QString message) {
    // Both strings are taken by value because the coroutine outlives the signal call and may
    // outlive the menu; references could dangle after the co_await. With no router the message is
    // shown at once.
    if (Router *r = Router::instance())
        co_await r->go(location);
    ShowSnackBar(message, 4, SnackKind::Success);
}
} // namespace

SettingMenu::SettingMenu(QWidget *parent)
    : Screen(parent)
    , m_state(new SettingMenuState(this))
    , m_heading(new NameBigWidget(QString()))
    , m_removeButton(new ProfileMenuButton(QString(), [this] { confirmDeletion(); }))
    , m_toggle(new LanguageToggle)
    , m_logoutButton(new ProfileMenuButton(QString(), [this] { confirmLogout(); })) {
    setObjectName(QStringLiteral("SettingMenu"));
    m_removeButton->setObjectName(QStringLiteral("removeAccount"));
    m_removeButton->setDestructive(true);
    m_logoutButton->setObjectName(QStringLiteral("logout"));
    m_logoutButton->setFixedWidth(200);
    auto *body = new MenuColumn(1000, this);
    // The preview uploads under way stand above the menu.
    if (PostProvider *uploads = PostProvider::instance())
        body->add(new PostProgressList(uploads));
    body->add(m_heading);
    body->add(m_removeButton);
    body->add(m_toggle, Qt::AlignHCenter);
    body->add(m_logoutButton, Qt::AlignHCenter);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(body);
    setFocusProxy(m_removeButton);

    // The menu is only the connection's context: destroying it ends the connection, but a
    // goThenTell already running goes on, as it is a free function that uses nothing of the menu.
    connect(m_state, &SettingMenuState::sessionEnded, this, &goThenTell);
    showNotices(m_state, this);
    rebuild();
}

void SettingMenu::rebuild() {
    const S &s = S::of(this);
    m_heading->setTitle(s.settings());
    m_removeButton->setText(s.remove_account());
    m_logoutButton->setText(s.logout());
}

// The dialog's callback holds the state through a QPointer. The state is a child of this menu, so
// if the menu is destroyed before the answer, the pointer turns null and "Yes" sends nothing.
void SettingMenu::confirmLogout() {
    const S &s = S::of(this);
    openDialog(
        this, s.q2_logout(),
        [state = QPointer(m_state)] {
            if (state)
                state->logout();
        },
        s.q_logout());
}

// Follows the same path as confirmLogout, with the same guard, but asks in the destructive style
// that matches the button.
void SettingMenu::confirmDeletion() {
    const S &s = S::of(this);
    openDialog(
        this, s.q2_remove_account(),
        [state = QPointer(m_state)] {
            if (state)
                state->deleteAccount();
        },
        s.q_remove_account(), ConfirmStyle::Destructive);
}

// The menu does not exist until the gate calls the factory. The factory ignores the answer's
// content, since the menu shows no profile data.
Settings::Settings(const QString &id, QWidget *parent)
    : Screen(parent)
    , m_bar(new AppBar(this))
    , m_gate(new AccountGate(Endpoints::User::profile(id),
                             [](const ApiState &) -> QWidget * { return new SettingMenu; })) {
    setObjectName(QStringLiteral("Settings"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_gate, 1);
    setFocusProxy(m_gate);
    rebuild();
}

// The menu lives inside the gate, so its texts are reached through the gate and not directly.
void Settings::rebuild() {
    m_bar->setTitle(S::of(this).settings());
    m_gate->rebuild();
}

// The screen is created only when a router is there to receive it; the default id "-1" makes it
// the signed-in user's.
void Settings::open() {
    if (Router *r = Router::instance())
        r->pushScreen(new Settings, QStringLiteral("Settings"));
}
