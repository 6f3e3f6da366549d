#include "Screen.h"

#include "Router.h"
#include "common/FilePrivate.h"

namespace {
namespace LORVANS_UNITY_ID {

QWidget *deepestProxy(QWidget *w) {
    QWidget *proxy = w->focusProxy();
    while (proxy && proxy->focusProxy())
        proxy = proxy->focusProxy();
    return proxy;
}

// Moves the Tab stops that stand between a container and its focus proxy to after the proxy.
void unskip(QWidget *container) {
    QWidget *proxy = deepestProxy(container);
    if (!proxy || !container->isAncestorOf(proxy))
        return;
    QList<QWidget *> between;
    QWidget *w = container->nextInFocusChain();
    for (; w && w != proxy && w != container; w = w->nextInFocusChain()) {
        if (container->isAncestorOf(w) && !w->focusProxy() &&
            (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->isAncestorOf(proxy))
            between << w;
    }
    if (w != proxy)
        return;
    QWidget *previous = proxy;
    for (QWidget *stop : std::as_const(between)) {
        QWidget::setTabOrder(previous, stop);
        previous = stop;
    }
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
    QWidget *top = window();
    LORVANS_UNITY_ID::unskip(top);
    for (QWidget *w : top->findChildren<QWidget *>()) {
        if (w->focusProxy() && w->isVisible())
            LORVANS_UNITY_ID::unskip(w);
    }
    return QWidget::focusNextPrevChild(next);
}
