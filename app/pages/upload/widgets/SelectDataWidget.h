#pragma once
// A selector card whose choice is a text (a file name, "[3]", a place): the
// text, or "File not selected" when there is none or it is exactly "[]". The
// button, labelled as given or "Select", reports activated(); the owner opens
// its picker and sets the result.

#include "SelectCard.h"

class SelectDataWidget : public SelectCard {
    Q_OBJECT
public:
    SelectDataWidget(const QString &title, const QString &current, const QString &buttonText = {},
                     QWidget *parent = nullptr);

    QString current() const { return m_current; }
    void setCurrent(const QString &current);
    // An empty text labels the button "Select" in the current language.
    void setButtonLabel(const QString &buttonText);

protected:
    void retranslate() override;

private:
    QString m_current;
    QString m_buttonText;
};
