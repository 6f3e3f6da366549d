#pragma once
// The settings: checks who is signed in (the sign-in screen in place when nobody
// is), then the menu with account deletion, the language and logout.

#include "main/Screen.h"

class AccountGate;
class AppBar;
class LanguageToggle;
class NameBigWidget;
class ProfileMenuButton;
class SettingMenuState;

class SettingMenu : public Screen {
    Q_OBJECT
public:
    explicit SettingMenu(QWidget *parent = nullptr);
    void rebuild() override;
    // Ask first; the request goes out only after "Yes".
    void confirmLogout();
    void confirmDeletion();
    SettingMenuState *state() const { return m_state; }

private:
    SettingMenuState *m_state;
    NameBigWidget *m_heading;
    ProfileMenuButton *m_removeButton;
    LanguageToggle *m_toggle;
    ProfileMenuButton *m_logoutButton;
};

class Settings : public Screen {
    Q_OBJECT
public:
    explicit Settings(const QString &id = QStringLiteral("-1"), QWidget *parent = nullptr);
    void rebuild() override;
    AccountGate *gate() const { return m_gate; }
    // Pushes the settings of the signed-in user.
    static void open();

private:
    AppBar *m_bar;
    AccountGate *m_gate;
};
