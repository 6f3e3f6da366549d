#pragma once
// The layout both code pages share. While the code is being sent: a spinner; when
// sending failed: the message alone; then the form: title, where the code went, the
// six cells (with the message of a wrong code below them), a spinner while a check
// runs, and the resend link or its countdown. What a right code leads to is the
// pages' own (VerifyPage, ForgotVerifyPage).

#include "CodePageState.h"
#include "main/Screen.h"

class CodeInput;
class QLabel;
class QPushButton;
class QStackedWidget;
class RecoveryFrame;
class Spinner;

class CodePage : public Screen {
    Q_OBJECT
public:
    CodePageState *state() const { return m_state; }
    CodeInput *codeInput() const { return m_code; }
    // Which part shows: nothing yet, spinner, error message, form.
    enum class Body { Empty, Sending, Failed, Form };
    Body body() const;

    void rebuild() override;

protected:
    CodePage(CodePageState::Flow flow, const QString &contact, QWidget *parent);
    // The word after "sent to your ". Subclasses call rebuild() once they are built.
    virtual QString contactWord() const = 0;

private:
    void showBody();
    void applyFlags();

    CodePageState *m_state;
    RecoveryFrame *m_frame;
    QStackedWidget *m_stack;
    QWidget *m_empty;
    QWidget *m_sending;
    QLabel *m_failed;
    QWidget *m_form;
    QLabel *m_title;
    QLabel *m_description;
    CodeInput *m_code;
    QLabel *m_validator;
    Spinner *m_checking;
    QLabel *m_didnt;
    QLabel *m_countdown;
    QPushButton *m_resend;
};
