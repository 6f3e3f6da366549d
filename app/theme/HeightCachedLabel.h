#pragma once
// A word-wrapped label that remembers the heights it gave for the last few widths. QLabel lays
// its text out afresh for every heightForWidth() (rich text twice: at the width asked, then back
// at its own), and a layout asks the same widths many times while a screen is built, shown and
// placed: the rules screen's three labels were laid out some seventy times before its first frame.

#include <QLabel>
#include <QMargins>
#include <QString>
#include <array>

class HeightCachedLabel : public QLabel {
    Q_OBJECT
public:
    explicit HeightCachedLabel(QWidget *parent = nullptr);

    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent *event) override;

private:
    // What the heights depend on besides the font and style (their changes clear it).
    struct Shape {
        QString text;
        Qt::TextFormat format = Qt::AutoText;
        Qt::Alignment alignment;
        bool wrap = false;
        int margin = 0;
        int indent = 0;
        QMargins contents;
        bool operator==(const Shape &) const = default;
    };
    Shape shape() const;

    struct Entry {
        int width = -1;
        int height = 0;
    };
    mutable Shape m_shape;
    mutable std::array<Entry, 4> m_heights{};
    mutable int m_next = 0;
};
