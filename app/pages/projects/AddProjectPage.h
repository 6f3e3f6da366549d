#pragma once
// The add-project dialog, over the whole window: the name field at the top and, at
// the bottom, Save and a cross. Save closes it handing back the name as typed (an
// empty one too: the server decides); the cross, Escape and the back key close it
// handing back nothing.

#include "main/Screen.h"

class QLineEdit;
class QToolButton;
class SimpleButton;
class SimpleInputFieldContainer;

class AddProjectPage : public Screen {
    Q_OBJECT
public:
    explicit AddProjectPage(QWidget *parent = nullptr);
    void rebuild() override;
    // The cross and every way back close the page handing back nothing.
    void goBack() override;
    bool hasOwnClose() const override { return true; }

    QString name() const { return m_name; }
    QLineEdit *nameEdit() const;
    SimpleButton *saveButton() const { return m_save; }
    QToolButton *closeButton() const { return m_close; }

private:
    void save();

    QString m_name;
    SimpleInputFieldContainer *m_field;
    SimpleButton *m_save;
    QToolButton *m_close;
    bool m_closing = false;
};
