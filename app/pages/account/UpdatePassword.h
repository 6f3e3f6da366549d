#pragma once
// Step 3 of password recovery: the new password, twice, set with the one-time token
// of the code check. Different texts are refused here; a change the server confirms
// closes the whole recovery.

#include "main/Screen.h"

class PassInputFieldContainer;
class AccountForm;
class QLabel;
class QStackedWidget;
class RecoveryFrame;
class SimpleButton;
class UpdatePasswordState;

class UpdatePassword : public Screen {
    Q_OBJECT
public:
    explicit UpdatePassword(const QString &token, QWidget *parent = nullptr);

    UpdatePasswordState *state() const { return m_state; }
    PassInputFieldContainer *passField() const { return m_pass; }
    PassInputFieldContainer *repeatField() const { return m_repeat; }
    QString pass() const;
    QString repeat() const;
    // Checks the two texts and, when they match, asks the server to set the password.
    void restoreAccess();

    void rebuild() override;

private:
    void showAction();

    UpdatePasswordState *m_state;
    RecoveryFrame *m_frame;
    QLabel *m_title;
    PassInputFieldContainer *m_pass;
    PassInputFieldContainer *m_repeat;
    QStackedWidget *m_action;
    SimpleButton *m_button;
    AccountForm *m_form;
    bool m_buttonHadFocus = false;
};
