#pragma once
// Editing the own profile: reads the editable texts (GET /user/change), shows
// them in three fields and saves them; a successful save closes the screen.

#include "main/Screen.h"

class ApiGetBloc;
class ApiPostBloc;
class ApiState;
class AppBar;
class QStackedLayout;
class SimpleButton;

class ChangeProfilePage : public Screen {
    Q_OBJECT
public:
    explicit ChangeProfilePage(QWidget *parent = nullptr);
    void rebuild() override;

    QString about() const { return m_about; }
    QString site() const { return m_site; }
    QString email() const { return m_email; }
    QString phone() const { return m_phone; }
    ApiPostBloc *saveBloc() const { return m_save; }
    // Sends the texts as they stand; ignored while a save is under way.
    void save();

private:
    void onLoaded(const ApiState &state);
    void onSaved(const ApiState &state);
    QWidget *buildForm();

    QString m_about, m_site, m_email, m_phone;
    ApiGetBloc *m_load;
    ApiPostBloc *m_save;
    AppBar *m_bar;
    QStackedLayout *m_body;
    QWidget *m_form = nullptr;
    SimpleButton *m_saveButton = nullptr;
};
