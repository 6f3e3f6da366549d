#pragma once
// The registration form: login, name, e-mail, country, password twice. Texts go to
// the server as typed (it judges them); every refusal is shown, success (RegisterState)
// opens the main screen.

#include "main/Screen.h"

class AccountForm;
class AppBar;
class CountryField;
class PassInputFieldContainer;
class RegisterState;
class SimpleButton;
class SimpleButtonBorder;
class SimpleInputFieldContainer;

class Register : public Screen {
    Q_OBJECT
public:
    explicit Register(QWidget *parent = nullptr);
    void rebuild() override;

    QString country() const { return m_country; }
    RegisterState *state() const { return m_state; }
    // Sends the form as it stands; every press sends (requests are not merged).
    void submit();

private:
    QString m_login, m_name, m_email, m_pass, m_repeat;
    QString m_country = QStringLiteral("RU");
    RegisterState *m_state;
    AppBar *m_bar;
    AccountForm *m_form;
    SimpleInputFieldContainer *m_loginField;
    SimpleInputFieldContainer *m_nameField;
    SimpleInputFieldContainer *m_emailField;
    CountryField *m_countryField;
    PassInputFieldContainer *m_passField;
    PassInputFieldContainer *m_repeatField;
    SimpleButton *m_action;
    SimpleButtonBorder *m_back;
};
