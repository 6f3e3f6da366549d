#pragma once
// The controller of a project's screen: asks for the project's ways (page 1), keeps
// the project's name and its entries, and says when they change.

#include "common/ScreenState.h"
#include "records/LorvanData.h"

#include <QList>
#include <QObject>

class ApiGetBloc;
class ApiState;

class ListLorvansInBookmarkState : public ScreenState {
    Q_OBJECT
public:
    // Asks for the ways at once.
    explicit ListLorvansInBookmarkState(const QString &projectId, QObject *parent = nullptr);

    static constexpr int page = 1;

    QString projectId() const { return m_projectId; }
    bool pageLoading() const { return m_pageLoading; }
    // Empty until the project has loaded.
    QString name() const { return m_name; }
    const QList<LorvanData> &ways() const { return m_ways; }
    ApiGetBloc *bloc() const { return m_bloc; }
    // Asks again (after a way page opened from here closed: it may have left the project).
    void reload();

signals:
    void changed();

private:
    void onState(const ApiState &state);

    QString m_projectId;
    bool m_pageLoading = false;
    QString m_name;
    QList<LorvanData> m_ways;
    ApiGetBloc *m_bloc;
};
