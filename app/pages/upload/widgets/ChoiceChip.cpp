/*
 * Sizes and paints a checkable button by hand. QAbstractButton keeps the checked, pressed and
 * focus state, and each paint reads it afresh. Measuring, eliding and the tooltip work from the
 * label as given, not from text(), whose doubled "&" would make them too wide. sizeHint() is the
 * common measure from which the minimum width and the need for a tooltip follow.
 */
#include "ChoiceChip.h"

#include "theme/Theme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {
constexpr int kPadX = 12;
constexpr int kMinWidth = 60;
} // namespace

ChoiceChip::ChoiceChip(const QString &label, bool chosen, QWidget *parent)
    : QAbstractButton(parent)
    , m_label(label) {
    setObjectName(QStringLiteral("choiceChip"));
    setText(QString(label).replace(u'&', QStringLiteral("&&")));
    setAccessibleName(label);
    setCheckable(true);
    setChecked(chosen);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFont(Theme::darkThemeData().font(TextStyle::BodyMedium));
    // May shrink below its text (elided), never grow past it.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::toggled, this, [this] { update(); });
}

QSize ChoiceChip::sizeHint() const {
    // Padding on both sides plus 2 for the one-pixel inset in paintEvent: a label 50 wide asks for
    // 50 + 24 + 2 = 76.
    return {fontMetrics().horizontalAdvance(m_label) + 2 * kPadX + 2, kHeight};
}

QSize ChoiceChip::minimumSizeHint() const {
    // A short chip is not forced up to kMinWidth: a hint of 46 gives a minimum of 46, a hint of
    // 126 gives 60.
    return {std::min(kMinWidth, sizeHint().width()), kHeight};
}

void ChoiceChip::resizeEvent(QResizeEvent *event) {
    QAbstractButton::resizeEvent(event);
    // Checked at each resize, so the tooltip goes away again once the whole label fits.
    setToolTip(width() < sizeHint().width() ? m_label : QString());
}

void ChoiceChip::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // click() toggles the chip and emits the same signals as the mouse; returning keeps Enter
        // from travelling on to a surrounding dialog.
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void ChoiceChip::paintEvent(QPaintEvent *) {
    const ThemeData &t = Theme::darkThemeData();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The focus ring is 2 wide and centred on this outline, so it needs one pixel of room outside
    // it.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath path;
    path.addRoundedRect(box, 8, 8);
    if (isChecked())
        p.fillPath(path, Theme::mainGradient(box));
    else
        p.fillPath(path, t.unselected);
    // The tint lies over the fill, so the chosen state still shows through, and pressed wins over
    // hovered.
    if (isDown())
        p.fillPath(path, t.pressTint);
    else if (underMouse())
        p.fillPath(path, t.hoverTint);
    if (hasFocus())
        p.setPen(QPen(t.focusRing, 2));
    else
        p.setPen(QPen(isChecked() ? t.selected : t.secondary, 1));
    p.drawPath(path);
    p.setPen(t.onSurface);
    // The box is already inset by 1, so kPadX - 1 puts the text kPadX from the chip's edge.
    const QRectF textBox = box.adjusted(kPadX - 1, 0, -(kPadX - 1), 0);
    p.drawText(textBox, Qt::AlignCenter,
               fontMetrics().elidedText(m_label, Qt::ElideRight, int(textBox.width())));
}
