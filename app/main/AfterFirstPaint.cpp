/*
 * Filters the watched widget's events until its first paint, then posts itself a low-priority
 * event whose handler runs the callback.
 */
#include "AfterFirstPaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

AfterFirstPaint::AfterFirstPaint(QWidget *watched, std::function<void()> then)
    : QObject(watched)
    , m_then(std::move(then)) {
    watched->installEventFilter(this);
}

bool AfterFirstPaint::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Paint && !m_fired) {
        m_fired = true;
        watched->removeEventFilter(this);
        QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::LowEventPriority);
    }
    // The paint goes on to the widget; the filter runs before it is handled.
    return false;
}

void AfterFirstPaint::customEvent(QEvent *) {
    m_then();
    deleteLater();
}
