/*
 * Paints a panel with an icon and a name as one clickable button. The button text holds the name,
 * which sizeHint measures and paintEvent draws, and a click runs the stored action if there is
 * one. The height is fixed, and a name too long for the width is elided.
 */
#include "UserWidget.h"

#include "theme/Icons.h"
#include "theme/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int panelHeight = 56;
constexpr int avatarSize = 28;
constexpr int pad = 16;
} // namespace

UserWidget::UserWidget(const QString &name, std::function<void()> action, QWidget *parent)
    : QAbstractButton(parent)
    , m_action(std::move(action)) {
    setObjectName(QStringLiteral("userWidget"));
    setText(name);
    setFont(Theme::darkThemeData().font(TextStyle::TitleSmall));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(panelHeight);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
}

QSize UserWidget::sizeHint() const {
    // The three pads stand left of the icon, between icon and text, and right of the text: a name
    // 100 wide gives 48 + 28 + 100 = 176.
    return {pad * 3 + avatarSize + fontMetrics().horizontalAdvance(text()), panelHeight};
}

void UserWidget::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    panel.addRoundedRect(QRectF(rect()), 12, 12);
    const ThemeData &theme = Theme::darkThemeData();
    p.fillPath(panel, theme.panel);
    if (hasFocus()) {
        p.setPen(QPen(theme.panelFocusRing, 1));
        p.drawPath(panel);
    }
    const QRect icon(pad, (height() - avatarSize) / 2, avatarSize, avatarSize);
    p.drawPixmap(icon, Icons::pixmap(QStringLiteral("account_circle"), Theme::mainColor, avatarSize,
                                     devicePixelRatioF()));
    QFont f = font();
    f.setUnderline(underMouse() || hasFocus());
    p.setFont(f);
    const QFontMetrics fm(f);
    // right() is the last pixel inside the icon, 43, so the text starts at 59; in a widget 176
    // wide it gets 176 - 43 - 32 = 101.
    const QRect textRect(icon.right() + pad, 0, width() - icon.right() - 2 * pad, height());
    const QString shown = fm.elidedText(text(), Qt::ElideRight, textRect.width());
    // The gradient is given the box of the shown text, not of the whole row, so that it follows
    // the name's width.
    const QRectF textBox(textRect.x(), textRect.y(), fm.horizontalAdvance(shown), textRect.height());
    p.setPen(QPen(QBrush(Theme::mainGradient(textBox)), 1));
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, shown);
}
