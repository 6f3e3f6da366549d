#pragma once
// Step 2 of password recovery: a code is sent to the address typed in step 1 when
// the page first stands; the right code opens UpdatePassword with the one-time
// token. When the password has been changed there, this page closes too, handing
// the result on to ForgotPassword.

#include "CodePage.h"

#include <QCoro/QCoroTask>

class ForgotVerifyPage : public CodePage {
    Q_OBJECT
public:
    explicit ForgotVerifyPage(const QString &mail, QWidget *parent = nullptr);

protected:
    QString contactWord() const override;

private:
    void openUpdatePassword(const QString &token);
};
