#pragma once
// The complaint form about one way: the question, the nine reasons, an additional
// text of up to three lines and the Complain button. It closes itself once the
// server has taken the complaint.

#include "main/Screen.h"

class AppBar;
class ComplainPageState;
class ReasonList;
class SimpleButton;
class Spinner;
class TextFieldWidget;
class QVBoxLayout;

class ComplainPage : public Screen {
    Q_OBJECT
public:
    explicit ComplainPage(const QString &wayId, QWidget *parent = nullptr);
    void rebuild() override;

    ComplainPageState *state() const { return m_state; }
    ReasonList *reasons() const { return m_reasons; }
    TextFieldWidget *textField() const { return m_text; }
    SimpleButton *complainButton() const { return m_complain; }

private:
    void showSending();
    void close();

    ComplainPageState *m_state;
    AppBar *m_bar;
    QVBoxLayout *m_bodyLayout;
    QWidget *m_body = nullptr;
    ReasonList *m_reasons = nullptr;
    TextFieldWidget *m_text = nullptr;
    SimpleButton *m_complain = nullptr;
    Spinner *m_spinner = nullptr;
};
