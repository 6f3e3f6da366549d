/*
 * Paints a button entirely by itself and runs the given callback on its clicked signal, so mouse,
 * Space and Enter share one path. Hover, press and focus are read from the widget at paint time
 * and not stored. The destructive flag changes the colours and nothing else.
 */
#include "ProfileMenuButton.h"

#include "theme/Theme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

ProfileMenuButton::ProfileMenuButton(const QString &text, std::function<void()> action, QWidget *parent)
    : QAbstractButton(parent) {
    setText(text);
    setFixedHeight(50);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Calling an empty std::function would throw, so without an action nothing is connected.
    if (action)
        connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

void ProfileMenuButton::setDestructive(bool destructive) {
    m_destructive = destructive;
    update();
}

void ProfileMenuButton::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void ProfileMenuButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, 10, 10);
    const ThemeData &t = Theme::darkThemeData();
    if (m_destructive)
        p.fillPath(path, t.destructive);
    else
        p.fillPath(path, Theme::btnGradient(box));
    // Laid over the fill, pressed before hovered; the ring and the text come after, so the tint
    // doesn't cover them.
    if (isDown() || underMouse())
        p.fillPath(path, isDown() ? t.pressTint : t.hoverTint);
    if (hasFocus()) {
        p.setPen(QPen(t.focusRing, 1.5));
        p.drawPath(path);
    }
    p.setFont(t.font(TextStyle::TitleSmall));
    p.setPen(m_destructive ? t.onDestructive : t.color(TextStyle::TitleSmall));
    // The 24 taken off is the 12 margin on both sides: a button 300 wide leaves 276 for the text.
    p.drawText(rect().adjusted(12, 0, -12, 0), Qt::AlignCenter | Qt::TextSingleLine,
               p.fontMetrics().elidedText(text(), Qt::ElideRight, width() - 24));
}
