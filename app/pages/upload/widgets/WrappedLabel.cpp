/*
 * Draws plain text that may break inside a word, which suits long paths without spaces. layOut()
 * does both the measuring and the painting, so the height reported to the layout and the lines
 * drawn follow the same rules.
 */
#include "WrappedLabel.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kMinimumWidth = 40;
constexpr int kPreferredWidth = 320;
} // namespace

WrappedLabel::WrappedLabel(QWidget *parent)
    : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

// A null painter only measures. y runs on through all paragraphs, so each layout is drawn at the
// origin. An empty paragraph still takes the height of one line.
int WrappedLabel::layOut(int width, QPainter *painter) const {
    width = std::max(width, 1);
    const QFont f = font();
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    qreal y = 0;
    const QStringList paragraphs = text().split(u'\n');
    for (const QString &paragraph : paragraphs) {
        QTextLayout layout(paragraph, f, painter ? painter->device() : nullptr);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout.endLayout();
        if (painter)
            layout.draw(painter, QPointF(0, 0));
    }
    // Rounded up so the last line is not cut: 49.2 gives 50.
    return int(std::ceil(y));
}

int WrappedLabel::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    return layOut(width - m.left() - m.right(), nullptr) + m.top() + m.bottom();
}

QSize WrappedLabel::sizeHint() const {
    // Measured without wrapping in a huge rectangle. A text 500 wide is hinted at 320 with the
    // height it needs when wrapped there; one of 10 is hinted at 40.
    const int natural = fontMetrics().boundingRect(QRect(0, 0, 100000, 100000), 0, text()).width() + 1;
    const int width = std::clamp(natural, kMinimumWidth, kPreferredWidth);
    return {width, heightForWidth(width)};
}

QSize WrappedLabel::minimumSizeHint() const {
    return {kMinimumWidth, fontMetrics().height()};
}

void WrappedLabel::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setPen(palette().color(foregroundRole()));
    const QRect area = contentsRect();
    // Measured first to find the offset: a text 16 high in an area of 40 starts 12 down, and one
    // taller than the area starts at the top.
    const int height = layOut(area.width(), nullptr);
    // Vertically centred, as the card's button beside it.
    p.translate(area.left(), area.top() + std::max(0, (area.height() - height) / 2));
    layOut(area.width(), &p);
}
