#pragma once
// The profile editor's controller: reads the editable texts (GET /user/change),
// holds them while the user edits, and saves them (POST /user/change).

#include "common/ScreenState.h"

class ApiGetBloc;
class ApiPostBloc;
class ApiState;
struct ApiErrorState;

class ChangeProfilePageState : public ScreenState {
    Q_OBJECT
public:
    enum class Phase { Loading, Failed, Loaded };

    explicit ChangeProfilePageState(QObject *parent = nullptr);

    Phase phase() const { return m_phase; }
    // Why loading failed; empty when the answer came but could not be read (the screen
    // then shows the general error text in the current language).
    QString errorMessage() const { return m_errorMessage; }

    QString about() const { return m_about; }
    QString site() const { return m_site; }
    QString email() const { return m_email; }
    QString phone() const { return m_phone; }
    void setAbout(const QString &text) { m_about = text; }
    void setSite(const QString &text) { m_site = text; }
    void setEmail(const QString &text) { m_email = text; }

    // Asks for the texts (again, when the server was slow).
    void load();
    // Sends the texts as they stand; ignored while a save is under way or after success.
    void save();
    // The last save's failure; null unless it failed.
    const ApiErrorState *saveError() const;

signals:
    // Loading ended: phase() is Failed or Loaded.
    void changed();
    // The server took the texts.
    void saved();

private:
    void onLoaded(const ApiState &state);
    void onSaved(const ApiState &state);

    ApiGetBloc *m_load;
    ApiPostBloc *m_save;
    Phase m_phase = Phase::Loading;
    QString m_errorMessage;
    QString m_about, m_site, m_email, m_phone;
};
