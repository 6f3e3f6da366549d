/*
 * Paints a checkable button whose rounded side depends on its place in the row, using
 * GlassWidget::shape() for both the fill and the focus ring. Colours are read from the theme at
 * each paint, by checked, pressed and focus state.
 */
#include "ChannelFilterButton.h"

#include "GlassWidget.h"
#include "theme/Theme.h"

#include <QPainter>
#include <QPainterPath>

ChannelFilterButton::ChannelFilterButton(Side side, const QString &label, std::function<void()> action,
                                         QWidget *parent)
    : QAbstractButton(parent)
    , m_side(side) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setCheckable(true);
    // Equal shares of the row's width.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Calling an empty std::function throws, so the click is connected only when there is an
    // action.
    if (action)
        connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

QSize ChannelFilterButton::sizeHint() const {
    return {120, 44};
}

void ChannelFilterButton::paintEvent(QPaintEvent *) {
    const ThemeData &theme = Theme::darkThemeData();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Limited to half the height so the two arcs on one side cannot overlap: at the hinted height
    // of 44 the radius is 22, not 30.
    const qreal r = std::min<qreal>(kRadius, height() / 2.0);
    GlassCorners corners;
    if (m_side == Side::Left)
        corners = {r, 0, r, 0};
    else if (m_side == Side::Right)
        corners = {0, r, 0, r};
    QColor fill = isChecked() ? theme.selected : theme.unselected;
    if (isDown())
        fill = fill.darker(120);
    const QPainterPath path = GlassWidget::shape(rect(), corners);
    p.fillPath(path, fill);
    if (hasFocus()) {
        p.setPen(QPen(theme.focusRing, 2));
        // The ring is inset by 1 because a pen 2 wide straddles its path; otherwise its outer half
        // would be cut off at the widget's edge.
        p.drawPath(GlassWidget::shape(QRectF(rect()).adjusted(1, 1, -1, -1), corners));
    }
    p.setFont(theme.font(TextStyle::TitleSmall));
    p.setPen(isChecked() ? theme.color(TextStyle::TitleSmall) : theme.color(TextStyle::LabelLarge));
    p.drawText(rect(), Qt::AlignCenter, text());
}
