#include "SimpleButton.h"

#include "theme/Theme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

SimpleButton::SimpleButton(const QString &text, std::function<void()> action, int width, int height,
                           int radius, QWidget *parent)
    : QAbstractButton(parent)
    , m_action(std::move(action))
    , m_size(width, height)
    , m_radius(radius) {
    setText(text);
    // Room for the soft shadow around the box.
    setFixedSize(width + 8, height + 8);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFont(Theme::darkThemeData().font(TextStyle::TitleSmall));
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
}

void SimpleButton::setDestructive(bool destructive) {
    m_destructive = destructive;
    update();
}

void SimpleButton::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void SimpleButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The box follows the widget, less the shadow's room, so a list may widen it.
    const QRectF box(4, 3, width() - 8, height() - 8);
    // Soft shadow: a few widening translucent outlines below the box.
    const ThemeData &t = Theme::darkThemeData();
    for (int i = 3; i >= 1; --i) {
        QPainterPath shadow;
        shadow.addRoundedRect(box.adjusted(-i, -i + 2, i, i + 1), m_radius + i, m_radius + i);
        p.fillPath(shadow, t.buttonShadow);
    }
    QPainterPath path;
    path.addRoundedRect(box, m_radius, m_radius);
    if (m_destructive)
        p.fillPath(path, t.destructive);
    else
        p.fillPath(path, Theme::btnGradient(box));
    if (isDown())
        p.fillPath(path, t.buttonPressShade);
    else if (underMouse())
        p.fillPath(path, t.buttonHoverTint);
    if (hasFocus()) {
        p.setPen(QPen(t.buttonFocusRing, 1.5));
        p.drawPath(path);
    }
    p.setFont(font());
    p.setPen(m_destructive ? t.onDestructive : t.color(TextStyle::TitleSmall));
    // Long texts (a place's full address) wrap and stay inside the box.
    p.setClipPath(path);
    p.drawText(box.adjusted(m_radius / 2.0, 0, -m_radius / 2.0, 0), Qt::AlignCenter | Qt::TextWordWrap,
               text());
}
