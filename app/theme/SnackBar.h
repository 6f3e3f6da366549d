#pragma once
// Transient messages at the bottom of the window, one at a time, in order.

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QQueue>
#include <QString>
#include <QWidget>

class QLabel;
class QTimer;

// What a message tells: a failure or a notice keeps the theme's crimson; a success (a
// thing the user asked for was done) is never drawn like a failure.
enum class SnackBarKind { Error, Success };

// Shows text for the given seconds. Callable from anywhere, also without a screen:
// the message is shown right after the next frame by the application's host.
void ShowSnackBar(const QString &text, int seconds, SnackBarKind kind = SnackBarKind::Error);

// Completes once every snack bar asked for so far has reached the host (shown or queued).
QCoro::Task<> snackBarsDelivered();

// The application's snack-bar host; an overlay over the root widget.
class SnackBarHost : public QWidget {
    Q_OBJECT
public:
    explicit SnackBarHost(QWidget *root);
    ~SnackBarHost() override;

    void enqueue(const QString &text, int seconds, SnackBarKind kind = SnackBarKind::Error);
    // The message shown now, empty when none, and its kind.
    QString currentText() const;
    SnackBarKind currentKind() const { return m_kind; }
    int pendingCount() const { return m_queue.size(); }

signals:
    // Every message as it reaches the host, before it waits its turn.
    void queued(const QString &text, int seconds, SnackBarKind kind);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showNext();
    void place();

    struct Message {
        QString text;
        int seconds;
        SnackBarKind kind;
    };
    QQueue<Message> m_queue;
    QLabel *m_label;
    QTimer *m_timer;
    bool m_showing = false;
    SnackBarKind m_kind = SnackBarKind::Error;
};

// The host ShowSnackBar uses; set by the application root.
extern QPointer<SnackBarHost> scaffoldMessengerKey;
