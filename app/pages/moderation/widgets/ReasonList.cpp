/*
 * Draws the complaint reasons as checkable boxes and keeps at most one of them checked. A press,
 * by mouse or key, ends in the button's clicked signal; the list then sets all the boxes and emits
 * chosen with the position. A box's position in the list is the reason's number throughout.
 */
#include "ReasonList.h"

#include "generated/S.h"
#include "theme/Theme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
constexpr int reasonBoxHeight = 55;
constexpr int reasonBoxRadius = 12;
} // namespace

ReasonBox::ReasonBox(const QString &text, QWidget *parent)
    : QAbstractButton(parent) {
    setText(text);
    setCheckable(true);
    setFixedHeight(reasonBoxHeight);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFont(Theme::darkThemeData().font(TextStyle::BodyLarge));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize ReasonBox::sizeHint() const {
    // The 40 is the text inset of 20 on each side, as in paintEvent.
    return {fontMetrics().horizontalAdvance(text()) + 40, reasonBoxHeight};
}

void ReasonBox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn 1 inside the edge so that the 1.5 wide focus ring, which reaches 0.75 beyond the path,
    // is not cut off. A widget 300 wide gives a box of 298 and leaves 258 for the text before it
    // is elided.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath path;
    path.addRoundedRect(box, reasonBoxRadius, reasonBoxRadius);
    const ThemeData &t = Theme::darkThemeData();
    p.fillPath(path, isChecked() ? QBrush(Theme::btnGradient(box)) : QBrush(t.tertiary));
    if (underMouse() && !isChecked())
        p.fillPath(path, t.hoverTint);
    if (hasFocus()) {
        p.setPen(QPen(t.buttonFocusRing, 1.5));
        p.drawPath(path);
    }
    p.setPen(t.color(TextStyle::BodyLarge));
    p.drawText(box.adjusted(20, 0, -20, 0), Qt::AlignLeft | Qt::AlignVCenter,
               fontMetrics().elidedText(text(), Qt::ElideRight, int(box.width()) - 40));
}

void ReasonBox::keyPressEvent(QKeyEvent *event) {
    // The base class handles Space. Calling click() here sends Return and Enter the same way,
    // through the toggle and the clicked signal.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

ReasonList::ReasonList(int selected, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("reasons"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    const QStringList names = texts();
    for (int i = 0; i < names.size(); ++i) {
        auto *box = new ReasonBox(names[i]);
        box->setObjectName(QStringLiteral("reason%1").arg(i));
        // With -1 no position matches and all the boxes start unchecked.
        box->setChecked(i == selected);
        // A chosen box stays chosen when pressed again: one reason is always meant.
        connect(box, &QAbstractButton::clicked, this, [this, i] {
            // The click has already toggled the box, so pressing the chosen one arrives here
            // unchecked. Setting the list first puts it back before anyone hears of the choice.
            setSelected(i);
            emit chosen(i);
        });
        m_boxes << box;
        layout->addWidget(box);
    }
}

// The number of texts must agree with ComplainPageState::reasonCount: a tenth box would emit 9,
// which select refuses.
QStringList ReasonList::texts() {
    const S &s = S::of(nullptr);
    return {s.dislike(), s.bulling(), s.suicide(),    s.violence(), s.restricted_goods(),
            s.sexual(),  s.spam(),    s.false_info(), s.other()};
}

// Emits no chosen, because setChecked raises toggled and not clicked; the page can call it from a
// change of state without starting a loop. A position outside the list clears all the boxes.
void ReasonList::setSelected(int reason) {
    for (int i = 0; i < m_boxes.size(); ++i)
        m_boxes[i]->setChecked(i == reason);
}
