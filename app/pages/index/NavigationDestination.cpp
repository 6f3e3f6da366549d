/*
 * Draws one entry of the main navigation as a custom button and keeps its look in step with input.
 * The shape given to the constructor decides both the size hint and the layout that paintEvent
 * computes. Hover and selection live in two flags, and changing either only schedules a repaint,
 * so all drawing stays in paintEvent. Pressed and focused states come from the base button.
 * Selection is set from outside through setSelected; a click does not change it here.
 */
#include "NavigationDestination.h"

#include "theme/Icons.h"
#include "theme/Theme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

QColor contentColor(const ThemeData &t, bool selected) {
    return selected ? t.navContentChosen : t.navContent;
}

} // namespace

NavigationDestination::NavigationDestination(Shape shape, const QString &icon, const QString &selectedIcon,
                                             QWidget *parent)
    : QAbstractButton(parent)
    , m_shape(shape)
    , m_icon(icon)
    , m_selectedIcon(selectedIcon) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

QSize NavigationDestination::sizeHint() const {
    switch (m_shape) {
    case Shape::Bar:
        return {72, 72};
    case Shape::CompactRail:
        return {80, 68};
    case Shape::ExtendedRail:
        return {224, 56};
    }
    return {72, 72};
}

void NavigationDestination::paintEvent(QPaintEvent *) {
    const ThemeData &t = Theme::darkThemeData();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    const bool selected = m_selected;
    const QRectF r = rect();
    QRectF pill;
    QRectF iconRect;
    QRectF labelRect;
    QFont labelFont;
    Qt::Alignment labelAlign = Qt::AlignHCenter | Qt::AlignTop;
    switch (m_shape) {
    case Shape::Bar:
        // At the hinted 72 by 72 the centre is x 36, so the pill spans x 4 to 68 and y 10 to 42,
        // and the label takes y 46 to 64. The vertical offsets are fixed, so extra height stays
        // empty below the label.
        pill = QRectF(r.center().x() - 32, 10, 64, 32);
        iconRect = QRectF(pill.center().x() - 12, pill.center().y() - 12, 24, 24);
        labelRect = QRectF(r.left() + 2, pill.bottom() + 4, r.width() - 4, 18);
        labelFont = t.navBarLabelFont;
        break;
    case Shape::CompactRail:
        pill = QRectF(r.center().x() - 28, 6, 56, 32);
        iconRect = QRectF(pill.center().x() - 12, pill.center().y() - 12, 24, 24);
        labelRect = QRectF(r.left() + 2, pill.bottom() + 4, r.width() - 4, 16);
        labelFont = t.navRailLabelFont;
        break;
    case Shape::ExtendedRail:
        pill = r.adjusted(12, 4, -12, -4);
        iconRect = QRectF(pill.left() + 16, pill.center().y() - 12, 24, 24);
        // At the hinted 224 by 56 the pill spans x 12 to 212 and the icon x 28 to 52. The label
        // then starts at 66 and is 212 - 52 - 20 = 140 wide, ending 6 short of the pill's right
        // edge, clear of its round end.
        labelRect =
            QRectF(iconRect.right() + 14, pill.top(), pill.right() - iconRect.right() - 20, pill.height());
        labelFont = selected ? t.navWideLabelFont : t.navWideLabelIdleFont;
        labelAlign = Qt::AlignLeft | Qt::AlignVCenter;
        break;
    }

    const qreal radius = pill.height() / 2;
    // isDown() gives feedback for a press with Space, when the mouse may be elsewhere. A selected
    // destination keeps its own fill while hovered or pressed.
    if (selected || m_hovered || isDown()) {
        QPainterPath path;
        path.addRoundedRect(pill, radius, radius);
        p.fillPath(path, selected ? t.navIndicator : t.navHover);
    }
    if (hasFocus()) {
        QPainterPath path;
        // The ring lies 2 pixels outside the pill, and its radius grows by the same 2 so that both
        // curves stay parallel. No brush has been set, so drawPath strokes the outline without
        // covering the pill.
        path.addRoundedRect(pill.adjusted(-2, -2, 2, 2), radius + 2, radius + 2);
        p.setPen(QPen(t.accent, 1.5));
        p.drawPath(path);
    }

    const QColor color = contentColor(t, selected);
    p.drawPixmap(iconRect.topLeft(),
                 Icons::pixmap(selected ? m_selectedIcon : m_icon, color, 24, devicePixelRatioF()));
    p.setFont(labelFont);
    p.setPen(color);
    // The text is measured with the same font it is drawn in, which for the extended rail depends
    // on the selection; a long label ends in an ellipsis.
    const QString label = QFontMetrics(labelFont).elidedText(text(), Qt::ElideRight, int(labelRect.width()));
    p.drawText(labelRect, labelAlign, label);
}

void NavigationDestination::setSelected(bool selected) {
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

void NavigationDestination::keyPressEvent(QKeyEvent *event) {
    // Space is handled by the button itself; Enter chooses the destination too.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // click() sends the same signals as a mouse click and does nothing while the button is
        // disabled. Returning here keeps the base class from handling the key a second time.
        click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void NavigationDestination::enterEvent(QEnterEvent *event) {
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void NavigationDestination::leaveEvent(QEvent *event) {
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}
