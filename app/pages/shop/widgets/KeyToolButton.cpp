/*
 * Adds two things to a plain tool button: Enter goes through animateClick(), so it emits the usual
 * clicked signal, and a focus ring is painted over the finished button.
 */
#include "KeyToolButton.h"

#include "theme/Icons.h"
#include "theme/Theme.h"

#include <QKeyEvent>
#include <QPainter>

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
    // Repeats of a held Enter go to the base class, so holding the key clicks once.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        animateClick();
        return;
    }
    QToolButton::keyPressEvent(event);
}

void KeyToolButton::paintEvent(QPaintEvent *event) {
    QToolButton::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Theme::darkThemeData().focusRing, 2));
    p.setBrush(Qt::NoBrush);
    // The pen is 2 wide and centred on its line; one pixel inwards keeps the whole ring inside the
    // widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
}
