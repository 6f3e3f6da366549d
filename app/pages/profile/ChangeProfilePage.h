#pragma once
// Editing the own profile: shows the editable texts its state (ChangeProfilePageState)
// read in three fields; a successful save closes the screen.

#include "main/Screen.h"

class AppBar;
class ChangeProfilePageState;
class QStackedLayout;
class SimpleButton;

class ChangeProfilePage : public Screen {
    Q_OBJECT
public:
    explicit ChangeProfilePage(QWidget *parent = nullptr);
    void rebuild() override;

    ChangeProfilePageState *state() const { return m_state; }
    // Sends the texts as they stand; ignored while a save is under way.
    void save();

private:
    void onLoaded();
    QWidget *buildForm();

    ChangeProfilePageState *m_state;
    AppBar *m_bar;
    QStackedLayout *m_body;
    QWidget *m_form = nullptr;
    SimpleButton *m_saveButton = nullptr;
};
