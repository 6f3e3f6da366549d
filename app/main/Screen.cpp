#include "Screen.h"

#include "Router.h"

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
