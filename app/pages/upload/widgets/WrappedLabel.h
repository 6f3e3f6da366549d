#pragma once
// A label that wraps at word boundaries and, where a word is longer than the
// line (a file path), anywhere inside it, so a long choice never widens the
// window. Line breaks in the text start new lines.

#include <QLabel>

class WrappedLabel : public QLabel {
    Q_OBJECT
public:
    explicit WrappedLabel(QWidget *parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Lays the text out in lines of this width; paints them when painter is given.
    int layOut(int width, QPainter *painter) const;
};
