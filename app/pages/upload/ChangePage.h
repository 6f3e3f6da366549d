#pragma once
// Editing a published way ("Edit Content"), for its author: the way's current values in the
// rows of the upload form (WayDescriptionFields) and Save, which hands the change to the
// upload queue and closes the screen. Files are not changed here.

#include "main/Screen.h"

class AppBar;
class ChangePageState;
class QStackedLayout;
class SimpleButton;
class WayDescriptionFields;

class ChangePage : public Screen {
    Q_OBJECT
public:
    explicit ChangePage(QString wayUuid, QWidget *parent = nullptr);

    ChangePageState *state() const { return m_state; }
    WayDescriptionFields *fields() const { return m_fields; }
    SimpleButton *saveButton() const { return m_save; }

    void rebuild() override;

private:
    void onPhase();
    void buildForm();
    void pickPlace();
    void openDateDialog();

    ChangePageState *m_state;
    AppBar *m_bar;
    QStackedLayout *m_body;
    QWidget *m_form = nullptr;
    WayDescriptionFields *m_fields = nullptr;
    SimpleButton *m_save = nullptr;
    bool m_picking = false;
};
