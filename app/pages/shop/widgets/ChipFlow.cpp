/*
 * Lays the chips out by hand, without a QLayout. The size of the first chip stands for all, in the
 * hints as well as in place(), so chips are expected to be equally large and to have their size
 * before addChip(). The parent's layout asks heightForWidth() for the room, and place() runs after
 * every resize and every added chip.
 */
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
    // setParent() hides a widget, so the chip must be shown again.
    chip->show();
    updateGeometry();
    // The new hint need not lead to a resize, so the chips are placed here as well.
    place();
}

namespace {
int chipsPerRow(int width, int chipWidth) {
    // The last chip needs no gap after it, hence the spacing added to the width: with chips of
    // 100, a width of 320 gives 328 / 108 = 3. At least 1, so callers can divide by it.
    return std::max(1, (width + ChipFlow::kSpacing) / (chipWidth + ChipFlow::kSpacing));
}
} // namespace

int ChipFlow::heightFor(int width, int count, int chipWidth, int chipHeight) {
    if (count <= 0)
        return 0;
    const int columns = chipsPerRow(width, chipWidth);
    // Rounds up: 7 chips in 3 columns make (7 + 2) / 3 = 3 rows.
    const int rows = (count + columns - 1) / columns;
    return rows * chipHeight + (rows - 1) * kSpacing;
}

int ChipFlow::perRow(int width) const {
    return m_chips.isEmpty() ? 1 : chipsPerRow(width, m_chips.first()->width());
}

int ChipFlow::heightForWidth(int width) const {
    if (m_chips.isEmpty())
        return 0;
    return heightFor(width, int(m_chips.size()), m_chips.first()->width(), m_chips.first()->height());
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
    // As narrow as one chip, and so as high as all chips in a single column.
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
        // The last row may be short: for 7 chips of 100 in a width of 320 it holds one, at x =
        // 220, while full rows start at x = 4.
        const int inRow = std::min(columns, n - row * columns);
        const int column = i % columns;
        // Each row ends at the right edge.
        const int x = width() - inRow * chipWidth - (inRow - 1) * kSpacing + column * (chipWidth + kSpacing);
        // In a widget narrower than one chip x would be negative; 0 keeps the chip's left edge in
        // view.
        m_chips[i]->move(std::max(0, x), row * (chipHeight + kSpacing));
    }
}
