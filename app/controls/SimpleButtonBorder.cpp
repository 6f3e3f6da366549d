/*
 * Paints an outlined button of fixed size and runs a stored callback when clicked. Return and
 * Enter go through click(), so keyboard and mouse both reach the callback by the clicked signal,
 * and an empty callback is skipped.
 */
#include "SimpleButtonBorder.h"

#include "theme/Theme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

SimpleButtonBorder::SimpleButtonBorder(const QString &text, std::function<void()> action, int height,
                                       QWidget *parent)
    : QAbstractButton(parent)
    , m_action(std::move(action))
    , m_height(height) {
    setText(text);
    setFixedSize(160, height);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFont(Theme::darkThemeData().font(TextStyle::BodyLarge));
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
}

void SimpleButtonBorder::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        // Returning keeps the key from the base handler as well, so one press cannot count twice.
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void SimpleButtonBorder::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so the half-pixel inset keeps the one-pixel outline within the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Low buttons get semicircular ends: a height of 30 gives a box of 29 and a radius of 14.5.
    const qreal radius = std::min<qreal>(20, box.height() / 2);
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    const ThemeData &t = Theme::darkThemeData();
    if (isDown())
        p.fillPath(path, t.outlineButtonPress);
    else if (underMouse() || hasFocus())
        p.fillPath(path, t.outlineButtonHover);
    p.setPen(QPen(Theme::mainColor, hasFocus() ? 2 : 1));
    p.drawPath(path);
    p.setFont(font());
    p.setPen(t.onSurface);
    p.drawText(box, Qt::AlignCenter, text());
}
