#pragma once
// A label that shows a picture at the device pixel ratio of wherever it is painted. A
// pixmap made when the label is built takes the application's largest ratio (or 1 before
// any screen is known), and drawn on a screen of another ratio it is scaled and blurs; this
// one draws the picture afresh for the screen it is on.

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QString>

class IconLabel : public QLabel {
    Q_OBJECT
public:
    // A Material icon `size` logical pixels square.
    IconLabel(const QString &name, const QColor &color, int size, QWidget *parent = nullptr);
    // A picture shown at `size` logical pixels, scaled smoothly from its own pixels.
    IconLabel(const QImage &image, const QSize &size, QWidget *parent = nullptr);

    void setIcon(const QString &name, const QColor &color);
    QString iconName() const { return m_name; }
    QSize pictureSize() const { return m_size; }

    // What a paint at this device pixel ratio draws (device pixels = size × ratio).
    QPixmap pictureAt(qreal devicePixelRatio) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateSizeHint();

    QString m_name;
    QColor m_color;
    QImage m_image;
    QSize m_size;
    // The last picture made, for the ratio it was made at.
    mutable QPixmap m_picture;
};
