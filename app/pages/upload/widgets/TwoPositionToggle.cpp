/*
 * Keeps a choice between two texts in the checked state of a button: unchecked is position 0,
 * checked is 1. Mouse, keyboard and setPosition() all end in setChecked(), and the toggled signal
 * that follows a real change refreshes the texts and emits positionChanged(). A mouse press first
 * notes the segment under the pointer, which nextCheckState() uses and then clears.
 */
#include "TwoPositionToggle.h"

#include "theme/Theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {
constexpr int kHeight = 34;
constexpr int kPadding = 14;
constexpr int kMinSegment = 72;
} // namespace

TwoPositionToggle::TwoPositionToggle(const QString &first, const QString &second, int position,
                                     QWidget *parent)
    : QAbstractButton(parent)
    , m_first(first)
    , m_second(second) {
    setObjectName(QStringLiteral("twoPositionToggle"));
    setCheckable(true);
    // Set before the connection below, so the starting position is not announced; describe() is
    // therefore called by hand at the end.
    setChecked(position == 1);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFont(Theme::darkThemeData().font(TextStyle::BodyMedium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        describe();
        emit positionChanged(on ? 1 : 0);
    });
    describe();
}

void TwoPositionToggle::setPosition(int position) {
    setChecked(position == 1);
}

void TwoPositionToggle::setTexts(const QString &first, const QString &second) {
    m_first = first;
    m_second = second;
    describe();
    updateGeometry();
    update();
}

void TwoPositionToggle::describe() {
    // The button's own text is what is chosen, so a reader without a name still says it.
    setText(positionText(position()));
    setAccessibleDescription(positionText(position()));
}

// Both segments take the width of the wider text. Texts 20 and 60 wide need 48 and 88, so the hint
// is 176 by 34; two texts of at most 44 get the minimum of 72 each.
QSize TwoPositionToggle::sizeHint() const {
    const QFontMetrics fm(font());
    const int segment = std::max({kMinSegment, fm.horizontalAdvance(m_first) + 2 * kPadding,
                                  fm.horizontalAdvance(m_second) + 2 * kPadding});
    return {2 * segment, kHeight};
}

void TwoPositionToggle::mousePressEvent(QMouseEvent *event) {
    m_pressedSegment = event->position().x() < width() / 2.0 ? 0 : 1;
    QAbstractButton::mousePressEvent(event);
}

// QAbstractButton calls this on a click. A click on the segment already chosen changes nothing, so
// no signal follows.
void TwoPositionToggle::nextCheckState() {
    if (m_pressedSegment >= 0)
        setChecked(m_pressedSegment == 1);
    else
        setChecked(!isChecked());
    m_pressedSegment = -1;
}

void TwoPositionToggle::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Home:
        // Returning without the base class keeps its arrow handling from moving the focus away.
        setPosition(0);
        return;
    case Qt::Key_Right:
    case Qt::Key_End:
        setPosition(1);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A press released outside the button leaves its segment behind without a click. Unless it
        // is cleared, Enter would pick that side instead of flipping.
        m_pressedSegment = -1;
        click();
        return;
    default:
        m_pressedSegment = -1;
        QAbstractButton::keyPressEvent(event);
    }
}

void TwoPositionToggle::paintEvent(QPaintEvent *) {
    const ThemeData &t = Theme::darkThemeData();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by 1, half the focus pen's width of 2, so the outline is not cut at the edge. A widget
    // of 144 by 34 gives a box of 142 by 32 with radius 16.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = box.height() / 2;
    QPainterPath pill;
    pill.addRoundedRect(box, radius, radius);
    const QRectF halves[2] = {QRectF(box.left(), box.top(), box.width() / 2, box.height()),
                              QRectF(box.center().x(), box.top(), box.width() / 2, box.height())};
    const int chosen = position();
    p.save();
    // The clip rounds the outer ends of the fills; it is lifted before the outline, which would
    // otherwise lose its outer half.
    p.setClipPath(pill);
    if (underMouse() && !isDown())
        p.fillRect(halves[1 - chosen], t.toggleHover);
    p.fillRect(halves[chosen], t.selected);
    p.restore();
    p.setPen(QPen(hasFocus() ? t.focusRing : t.selected, hasFocus() ? 2 : 1));
    p.drawPath(pill);
    for (int i = 0; i < 2; ++i) {
        QFont f = font();
        f.setWeight(i == chosen ? QFont::DemiBold : QFont::Normal);
        p.setFont(f);
        p.setPen(i == chosen ? t.onSurface : t.toggleText);
        p.drawText(halves[i], Qt::AlignCenter, positionText(i));
    }
}
