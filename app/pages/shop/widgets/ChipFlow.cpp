#include "ChipFlow.h"

#include <algorithm>

ChipFlow::ChipFlow(QWidget *parent)
    : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ChipFlow::addChip(QWidget *chip) {
    chip->setParent(this);
    m_chips.append(chip);
    chip->show();
    updateGeometry();
    place();
}

int ChipFlow::perRow(int width) const {
    if (m_chips.isEmpty())
        return 1;
    const int chipWidth = m_chips.first()->width();
    return std::max(1, (width + kSpacing) / (chipWidth + kSpacing));
}

int ChipFlow::heightForWidth(int width) const {
    if (m_chips.isEmpty())
        return 0;
    const int rows = int((m_chips.size() + perRow(width) - 1) / perRow(width));
    const int chipHeight = m_chips.first()->height();
    return rows * chipHeight + (rows - 1) * kSpacing;
}

QSize ChipFlow::sizeHint() const {
    if (m_chips.isEmpty())
        return {0, 0};
    const int n = int(m_chips.size());
    const int width = n * m_chips.first()->width() + (n - 1) * kSpacing;
    return {width, m_chips.first()->height()};
}

QSize ChipFlow::minimumSizeHint() const {
    if (m_chips.isEmpty())
        return {0, 0};
    return {m_chips.first()->width(), heightForWidth(m_chips.first()->width())};
}

void ChipFlow::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    place();
}

void ChipFlow::place() {
    if (m_chips.isEmpty())
        return;
    const int n = int(m_chips.size());
    const int columns = perRow(width());
    const int chipWidth = m_chips.first()->width();
    const int chipHeight = m_chips.first()->height();
    for (int i = 0; i < n; ++i) {
        const int row = i / columns;
        const int inRow = std::min(columns, n - row * columns);
        const int column = i % columns;
        // Each row ends at the right edge.
        const int x = width() - inRow * chipWidth - (inRow - 1) * kSpacing + column * (chipWidth + kSpacing);
        m_chips[i]->move(std::max(0, x), row * (chipHeight + kSpacing));
    }
}
