#pragma once
// The controller of one static page: asks the server for the page once and says
// what the screen shows (a spinner, an error text or the page).

#include "records/StaticPageData.h"

#include <QObject>
#include <optional>

class ApiGetBloc;
class ApiState;

class StaticPageState : public QObject {
    Q_OBJECT
public:
    enum class Phase { Loading, Failed, Shown };

    explicit StaticPageState(QString pageId, QObject *parent = nullptr);

    QString pageId() const { return m_pageId; }
    Phase phase() const { return m_phase; }
    // The request's error message; empty when the answer came but could not be read
    // (the screen then shows the general error text in the current language).
    QString errorMessage() const { return m_errorMessage; }
    const std::optional<StaticPageData> &page() const { return m_page; }
    ApiGetBloc *bloc() const { return m_bloc; }

    // Sends the request (once).
    void load();
    // Sends it again while no answer has come (the server was slow).
    void retry();

signals:
    void changed();

private:
    void onState(const ApiState &state);

    QString m_pageId;
    ApiGetBloc *m_bloc;
    Phase m_phase = Phase::Loading;
    QString m_errorMessage;
    std::optional<StaticPageData> m_page;
    bool m_requested = false;
};
