#pragma once
// One choice of a MultiSelectWidget: a rounded chip showing its text, filled with
// the theme's green gradient while chosen. Focusable, toggled by a click, Space
// or Enter, with a ring while it has the focus. A text longer than the room the
// row gives is elided; the tooltip then shows it whole.

#include <QAbstractButton>

class ChoiceChip : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 32;

    ChoiceChip(const QString &text, bool chosen, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};
