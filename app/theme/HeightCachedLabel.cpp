/*
 * Answers heightForWidth from a ring of four recent results and asks QLabel only on a miss; a
 * changed Shape or a font, style or contents-rect event empties the ring.
 */
#include "HeightCachedLabel.h"

#include <QEvent>

HeightCachedLabel::HeightCachedLabel(QWidget *parent)
    : QLabel(parent) {
    setWordWrap(true);
}

HeightCachedLabel::Shape HeightCachedLabel::shape() const {
    return {text(), textFormat(), alignment(), wordWrap(), margin(), indent(), contentsMargins()};
}

int HeightCachedLabel::heightForWidth(int width) const {
    Shape now = shape();
    if (!(now == m_shape)) {
        m_shape = std::move(now);
        m_heights.fill(Entry{});
    }
    // Empty entries have width -1, so without the sign test a query for -1 would match one and
    // return 0.
    for (const Entry &e : m_heights)
        if (e.width == width && width >= 0)
            return e.height;
    const int height = QLabel::heightForWidth(width);
    m_heights[m_next] = {width, height};
    m_next = (m_next + 1) % int(m_heights.size());
    return height;
}

void HeightCachedLabel::changeEvent(QEvent *event) {
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::ContentsRectChange:
        m_heights.fill(Entry{});
        break;
    default:
        break;
    }
    QLabel::changeEvent(event);
}
