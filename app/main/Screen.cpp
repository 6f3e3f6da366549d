#include "Screen.h"

#include "Router.h"
#include "common/FilePrivate.h"

#include <QApplication>

namespace {
namespace LORVANS_UNITY_ID {

QWidget *deepestProxy(QWidget *w) {
    QWidget *proxy = w->focusProxy();
    while (proxy && proxy->focusProxy())
        proxy = proxy->focusProxy();
    return proxy;
}

bool takesTab(QWidget *w, QWidget *top) {
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isEnabled() && w->isVisibleTo(top);
}

// Where Tab from current should go when Qt's own step would land on a container whose focus
// proxy lies deeper inside it: the container's first stop before the proxy. Null when Qt's
// step is right.
QWidget *skippedStop(QWidget *current, QWidget *top) {
    for (QWidget *w = current->nextInFocusChain(); w && w != current; w = w->nextInFocusChain()) {
        if (w->isWindow() || !w->isEnabled() || !w->isVisibleTo(top))
            continue;
        QWidget *proxy = deepestProxy(w);
        if (!takesTab(proxy ? proxy : w, top))
            continue;
        if (!proxy || !w->isAncestorOf(proxy))
            return nullptr; // a plain stop: Qt goes there
        for (QWidget *in = w->nextInFocusChain(); in && in != proxy && in != w; in = in->nextInFocusChain()) {
            if (w->isAncestorOf(in) && !in->focusProxy() && takesTab(in, top))
                return in;
        }
        return nullptr;
    }
    return nullptr;
}

} // namespace LORVANS_UNITY_ID
} // namespace

void Screen::goBack() {
    Router *router = Router::instance();
    if (router && router->currentScreen() == this)
        router->popOrHome();
}

void Screen::setFirstField(QWidget *field) {
    m_firstField = field;
    setFocusProxy(field);
}

void Screen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // Later showings (back from a screen on top, a window activated again) find the focus
    // where the user left it.
    if (m_firstField && m_firstField->isVisible())
        m_firstField->setFocus(Qt::OtherFocusReason);
}

bool Screen::focusNextPrevChild(bool next) {
    QWidget *current = QApplication::focusWidget();
    if (next && current && current->window() == window()) {
        if (QWidget *stop = LORVANS_UNITY_ID::skippedStop(current, window())) {
            stop->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}
