#pragma once
// The controller of the complaint form: the chosen reason (-1 for none), the text
// and the sending. A complaint goes out once: while it is under way, and after it
// was accepted, further presses send nothing.

#include "common/ScreenState.h"

#include <QObject>
#include <QString>

class ApiPostBloc;
class ApiState;

class ComplainPageState : public ScreenState {
    Q_OBJECT
public:
    // The reasons, in the order whose position is sent.
    static constexpr int reasonCount = 9;

    explicit ComplainPageState(const QString &wayId, QObject *parent = nullptr);

    QString wayId() const { return m_wayId; }
    int selectID() const { return m_selectID; }
    QString text() const { return m_text; }
    ApiPostBloc *bloc() const { return m_bloc; }
    bool waiting() const;

    void select(int reason);
    void setText(const QString &text) { m_text = text; }
    // Without a reason says so and sends nothing.
    void send();

signals:
    void changed();
    // The server took the complaint: the form closes.
    void sent();

private:
    void onState(const ApiState &state);

    QString m_wayId;
    int m_selectID = -1;
    QString m_text;
    bool m_sent = false;
    ApiPostBloc *m_bloc;
};
