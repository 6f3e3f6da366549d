#include "SimpleButton.h"

#include "theme/KestroThemeData.h"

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
    setFont(KestroThemeData::darkThemeData().font(TextStyle::TitleSmall));
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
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
    const QRectF box(4, 3, m_size.width(), m_size.height());
    // Soft shadow: a few widening translucent outlines below the box.
    for (int i = 3; i >= 1; --i) {
        QPainterPath shadow;
        shadow.addRoundedRect(box.adjusted(-i, -i + 2, i, i + 1), m_radius + i, m_radius + i);
        p.fillPath(shadow, QColor(0, 0, 0, 28));
    }
    QPainterPath path;
    path.addRoundedRect(box, m_radius, m_radius);
    p.fillPath(path, KestroThemeData::btnGradient(box));
    if (isDown())
        p.fillPath(path, QColor(0, 0, 0, 50));
    else if (underMouse())
        p.fillPath(path, QColor(255, 255, 255, 25));
    if (hasFocus()) {
        p.setPen(QPen(QColor(255, 255, 255, 200), 1.5));
        p.drawPath(path);
    }
    const ThemeData &t = KestroThemeData::darkThemeData();
    p.setFont(font());
    p.setPen(t.color(TextStyle::TitleSmall));
    p.drawText(box, Qt::AlignCenter, text());
}
