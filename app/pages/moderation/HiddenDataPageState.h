#pragma once
// The controller of the content management page: hides one way, or every way of
// its author, from the viewer's own lists, and tells the outcome as a snack bar.
// While one request runs, another press sends nothing. What the server hid is told
// to the lists on screen (HiddenContent).

#include "common/ScreenState.h"

#include <QObject>
#include <QString>

class ApiPostBloc;
class ApiState;

class HiddenDataPageState : public ScreenState {
    Q_OBJECT
public:
    explicit HiddenDataPageState(const QString &wayId, const QString &authorId = {},
                                 QObject *parent = nullptr);

    QString wayId() const { return m_wayId; }
    ApiPostBloc *bloc() const { return m_bloc; }
    bool waiting() const;

    void hideWay();
    void hideAuthor();

signals:
    void changed();

private:
    void onState(const ApiState &state);

    QString m_wayId;
    QString m_authorId;
    ApiPostBloc *m_bloc;
};
