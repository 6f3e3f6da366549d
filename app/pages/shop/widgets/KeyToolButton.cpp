#include "KeyToolButton.h"

#include "theme/Icons.h"

#include <QKeyEvent>

KeyToolButton::KeyToolButton(const QString &icon, const QString &objectName, int iconSize, QWidget *parent)
    : QToolButton(parent) {
    setObjectName(objectName);
    if (!icon.isEmpty())
        setIcon(Icons::icon(icon, Qt::white, iconSize));
    setIconSize({iconSize, iconSize});
    setCursor(Qt::PointingHandCursor);
    setAutoRaise(true);
    setFocusPolicy(Qt::StrongFocus);
}

void KeyToolButton::keyPressEvent(QKeyEvent *event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        animateClick();
        return;
    }
    QToolButton::keyPressEvent(event);
}
