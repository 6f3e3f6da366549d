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

    ChoiceChip(const QString &label, bool chosen, QWidget *parent = nullptr);

    // The chip's text as given; text() is the same with "&" doubled, so none makes a shortcut.
    QString label() const { return m_label; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_label;
};
