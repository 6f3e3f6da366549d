#pragma once
// Step 1 of password recovery: the e-mail address. "Restore access" opens the code
// page for it; nothing is sent from here. When the recovery ends with the password
// changed, this screen closes with the result true, back to whoever opened it:
//
//     const QVariant changed = co_await router->pushScreen(new ForgotPassword,
//     QStringLiteral("ForgotPassword"));

#include "main/Screen.h"

#include <QCoro/QCoroTask>

class AccountForm;
class QLabel;
class RecoveryFrame;
class SimpleButton;
class SimpleInputFieldContainer;

class ForgotPassword : public Screen {
    Q_OBJECT
public:
    explicit ForgotPassword(QWidget *parent = nullptr);

    QString mail() const;
    SimpleInputFieldContainer *mailField() const { return m_mail; }
    // Opens the code page for the address as typed.
    void restoreAccess();

    void rebuild() override;

private:
    RecoveryFrame *m_frame;
    QLabel *m_title;
    SimpleInputFieldContainer *m_mail;
    SimpleButton *m_button;
    AccountForm *m_form;
};
