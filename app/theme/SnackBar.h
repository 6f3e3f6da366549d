#pragma once
// Transient messages at the bottom of the window, one at a time, in order.

#include "Theme.h"
#include "common/ScreenState.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QQueue>
#include <QString>
#include <QWidget>

class QLabel;
class QTimer;

// Shows text for the given seconds. Callable from anywhere, also without a screen:
// the message is shown right after the next frame by the application's host.
// The kind sets the colour: a success is never shown in the failures' crimson.
void ShowSnackBar(const QString &text, int seconds, SnackKind kind = SnackKind::Error);

// Shows the notice as a snack bar.
void ShowNotice(const Notice &notice);
// Shows every notice the state raises while receiver lives.
void showNotices(const ScreenState *state, const QObject *receiver);

// Completes once every snack bar asked for so far has reached the host (shown or queued).
QCoro::Task<> snackBarsDelivered();

// The application's snack-bar host; an overlay over the root widget.
class SnackBarHost : public QWidget {
    Q_OBJECT
public:
    explicit SnackBarHost(QWidget *root);
    ~SnackBarHost() override;

    void enqueue(const QString &text, int seconds, SnackKind kind = SnackKind::Error);
    // The message shown now, empty when none.
    QString currentText() const;
    // The kind of the message shown now.
    SnackKind currentKind() const { return m_kind; }
    int pendingCount() const { return m_queue.size(); }

signals:
    // Every message as it reaches the host, before it waits its turn.
    void queued(const QString &text, int seconds, SnackKind kind);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showNext();
    void place();

    struct Message {
        QString text;
        int seconds;
        SnackKind kind;
    };
    QQueue<Message> m_queue;
    QLabel *m_label;
    QTimer *m_timer;
    bool m_showing = false;
    SnackKind m_kind = SnackKind::Error;
};

// The host ShowSnackBar uses; set by the application root.
extern QPointer<SnackBarHost> scaffoldMessengerKey;
