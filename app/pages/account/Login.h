#pragma once
// The sign-in screen: user name, password and the action button that follows the
// login machine; links to registration, recovery and the information menu. Also
// placed whole, in place of a module's content, where a module needs a signed-in user.

#include "main/Screen.h"

class AccountForm;
class DownloadLinks;
class LanguageToggle;
class LoginState;
class PassInputFieldContainer;
class QLabel;
class SimpleButton;
class SimpleButtonBorder;
class SimpleInputFieldContainer;

class Login : public Screen {
    Q_OBJECT
public:
    explicit Login(QWidget *parent = nullptr);
    void rebuild() override;

    QString login() const { return m_login; }
    QString pass() const { return m_pass; }
    LoginState *state() const { return m_state; }
    // What the action button does in the current state.
    void submit();
    // Placed by a screen that shows its own content once signed in (the cart): a sign-in
    // then says signedIn and stays, instead of going to the main screen.
    void setStaysOnSignIn(bool stays) { m_staysOnSignIn = stays; }

signals:
    void signedIn();

private:
    void updateButton();

    QString m_login;
    QString m_pass;
    bool m_staysOnSignIn = false;
    LoginState *m_state;
    AccountForm *m_form;
    QLabel *m_title;
    SimpleInputFieldContainer *m_loginField;
    PassInputFieldContainer *m_passField;
    SimpleButton *m_action;
    SimpleButtonBorder *m_register;
    SimpleButtonBorder *m_forgot;
    LanguageToggle *m_toggle;
    SimpleButtonBorder *m_info;
    DownloadLinks *m_links;
};
