#pragma once
// The chips of one card, in rows aligned to the right: as many to a row as the width
// holds, the rest below, so a narrow window keeps every file reachable.

#include <QList>
#include <QWidget>

class ChipFlow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSpacing = 8;

    explicit ChipFlow(QWidget *parent = nullptr);
    // Takes the chip; chips keep the order they were added in.
    void addChip(QWidget *chip);
    const QList<QWidget *> &chips() const { return m_chips; }

    // The height n chips of this size take in rows of this width (0 for none).
    static int heightFor(int width, int count, int chipWidth, int chipHeight);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int perRow(int width) const;
    void place();

    QList<QWidget *> m_chips;
};
