/*
 * Shows a spinner and swaps in a message with two buttons once a single-shot timer runs out.
 * Showing the widget or pressing retry goes through restart(), which hides the message and starts
 * the timer; hiding the widget stops it. The delay is one value shared by all instances and read
 * at each restart(), so a change reaches existing bodies at their next restart but not a countdown
 * already running.
 */
#include "WaitingBody.h"

#include "Labels.h"
#include "controls/SimpleButton.h"
#include "controls/SimpleButtonBorder.h"
#include "generated/S.h"
#include "main/Router.h"
#include "theme/Spinner.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {
int &slowDelay() {
    static int ms = WaitingBody::kSlowAfterMs;
    return ms;
}
} // namespace

WaitingBody::WaitingBody(int spinnerDiameter, QWidget *parent)
    : QWidget(parent)
    , m_spinner(new Spinner(nullptr, spinnerDiameter))
    , m_slow(new QWidget)
    , m_message(textLabel(QString(), TextStyle::BodyLarge))
    , m_retry(new SimpleButton(QString(), nullptr, 140, 40, 20))
    , m_back(new SimpleButtonBorder(QString(), nullptr, 40))
    , m_timer(new QTimer(this)) {
    setObjectName(QStringLiteral("waitingBody"));
    m_slow->setObjectName(QStringLiteral("serverSlow"));
    m_message->setObjectName(QStringLiteral("serverSlowText"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_retry->setObjectName(QStringLiteral("retryButton"));
    m_back->setObjectName(QStringLiteral("waitBackButton"));

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(16);
    buttons->addStretch();
    buttons->addWidget(m_retry);
    buttons->addWidget(m_back);
    buttons->addStretch();
    auto *slowLayout = new QVBoxLayout(m_slow);
    slowLayout->setContentsMargins(0, 0, 0, 0);
    slowLayout->setSpacing(16);
    slowLayout->addWidget(m_message);
    slowLayout->addLayout(buttons);
    m_slow->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 0, 24, 0);
    layout->setSpacing(20);
    layout->addStretch();
    layout->addWidget(m_spinner, 0, Qt::AlignCenter);
    layout->addWidget(m_slow);
    layout->addStretch();

    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &WaitingBody::showSlow);
    // The wait starts anew before the signal goes out: a slot that hides this body at once then
    // stops the timer, which would otherwise start afterwards on a hidden body.
    connect(m_retry, &QAbstractButton::clicked, this, [this] {
        restart();
        emit retryRequested();
    });
    connect(m_back, &QAbstractButton::clicked, this, [] {
        if (Router *router = Router::instance())
            router->back();
    });
    retranslate();
}

void WaitingBody::setSlowAfterMs(int ms) {
    slowDelay() = ms;
}

int WaitingBody::slowAfterMs() {
    return slowDelay();
}

// Measured relative to this body, so the answer does not depend on whether the window itself is on
// screen.
bool WaitingBody::slowShown() const {
    return m_slow->isVisibleTo(this);
}

void WaitingBody::restart() {
    m_slow->hide();
    // Starting a running timer begins its count again, so repeated calls never stack up timeouts.
    m_timer->start(slowDelay());
}

// The window minimized and restored (spontaneous events) neither restarts nor stops the delay.
void WaitingBody::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (!event->spontaneous())
        restart();
}

void WaitingBody::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        m_timer->stop();
}

void WaitingBody::showSlow() {
    // The language may have changed since the constructor set the texts.
    retranslate();
    // On the main screen with nothing below there is nowhere to go back to.
    const Router *router = Router::instance();
    m_back->setVisible(router && router->hasWayBack(this));
    m_slow->show();
}

void WaitingBody::retranslate() {
    const S &s = S::of(this);
    m_message->setText(s.server_slow());
    m_retry->setText(s.retry());
    m_back->setText(s.back());
}
