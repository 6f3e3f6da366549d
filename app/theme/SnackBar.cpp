/*
 * Requests are put off to the event loop, then handed to the host, or kept in a static list while
 * no host is set. The host queues them and shows one at a time: showNext takes the head, and the
 * timeout of a single-shot timer hides it and takes the next. The host's constructor drains the
 * static list in the order the messages were asked for.
 */
#include "SnackBar.h"

#include "Theme.h"

#include <QCoro/QCoroSignal>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

QPointer<SnackBarHost> scaffoldMessengerKey;

namespace {
// Messages asked for before the root exists wait for it.
struct EarlyMessage {
    QString text;
    int seconds;
    SnackKind kind;
};
QList<EarlyMessage> &early() {
    static QList<EarlyMessage> list;
    return list;
}
} // namespace

void ShowSnackBar(const QString &text, int seconds, SnackKind kind) {
    // Deferred so a call made while a screen is being built shows after that frame.
    QTimer::singleShot(0, [text, seconds, kind] {
        if (scaffoldMessengerKey)
            scaffoldMessengerKey->enqueue(text, seconds, kind);
        else
            early().append({text, seconds, kind});
    });
}

void ShowNotice(const Notice &notice) {
    ShowSnackBar(notice.text, notice.seconds, notice.kind);
}

void showNotices(const ScreenState *state, const QObject *receiver) {
    QObject::connect(state, &ScreenState::notice, receiver, &ShowNotice);
}

namespace {
// Fires from a queued call, so it comes after every ShowSnackBar made before it.
class QueuedWaker : public QObject {
    Q_OBJECT
signals:
    void fired();
};
} // namespace

QCoro::Task<> snackBarsDelivered() {
    auto waker = std::make_unique<QueuedWaker>();
    QueuedWaker *w = waker.get();
    // The waker is the timer's context, so if the coroutine is destroyed while waiting, the waker
    // goes with it and the pending call is dropped.
    QTimer::singleShot(0, w, [w] { emit w->fired(); });
    co_await qCoro(w, &QueuedWaker::fired);
}

SnackBarHost::SnackBarHost(QWidget *root)
    : QWidget(root)
    , m_label(new QLabel(this))
    , m_timer(new QTimer(this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setObjectName(QStringLiteral("snackBar"));
    const ThemeData &t = Theme::darkThemeData();
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    // Messages carry server texts: never read them as markup.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFont(t.font(TextStyle::BodyMedium));
    QPalette pal = m_label->palette();
    pal.setColor(QPalette::WindowText, t.snackBarText);
    m_label->setPalette(pal);
    // The application's style sheet paints every widget's text white; this one's is the theme's.
    m_label->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(t.snackBarText.name(QColor::HexArgb)));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 15, 8, 15);
    layout->addWidget(m_label);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_showing = false;
        hide();
        showNext();
    });
    // A child gets no resize event when its parent changes size, so this filter is what keeps the
    // bar in place.
    root->installEventFilter(this);
    hide();
    // Needs the label and the timer ready: the first message is shown at once, the rest wait in
    // the queue.
    for (const EarlyMessage &m : std::as_const(early()))
        enqueue(m.text, m.seconds, m.kind);
    early().clear();
}

SnackBarHost::~SnackBarHost() = default;

// The signal goes out before showNext, so a listener still finds the message counted in
// pendingCount.
void SnackBarHost::enqueue(const QString &text, int seconds, SnackKind kind) {
    m_queue.enqueue({text, seconds, kind});
    emit queued(text, seconds, kind);
    if (!m_showing)
        showNext();
}

QString SnackBarHost::currentText() const {
    return m_showing ? m_label->text() : QString();
}

void SnackBarHost::showNext() {
    if (m_queue.isEmpty())
        return;
    const Message m = m_queue.dequeue();
    m_label->setText(m.text);
    m_kind = m.kind;
    m_showing = true;
    update();
    // The text must be set by now, because place measures the label's height from it.
    place();
    show();
    raise();
    // A negative time counts as zero, which hides the message on a following pass of the event
    // loop; 3 seconds become 3000 ms.
    m_timer->start(std::max(0, m.seconds) * 1000);
}

// In a root of 400 by 800 the bar is 360 wide and the label 344, the side margins taking 16. Text
// 20 high makes the bar 50 high with its 30 of vertical margins, so it starts at y 730.
void SnackBarHost::place() {
    QWidget *root = parentWidget();
    if (!root)
        return;
    // Floating: 20 from the sides and the bottom.
    const int width = root->width() - 40;
    m_label->setFixedWidth(std::max(0, width - 16));
    const int height = m_label->heightForWidth(std::max(0, width - 16)) + 30;
    setGeometry(20, root->height() - 20 - height, width, std::max(height, 48));
}

bool SnackBarHost::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && m_showing)
        place();
    return QWidget::eventFilter(watched, event);
}

void SnackBarHost::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 20, 20);
    p.fillPath(path, Theme::darkThemeData().snackBar(m_kind));
}

#include "SnackBar.moc"
