/*
 * Paints a named icon or a supplied image at the ratio of the widget being painted. QLabel holds
 * only a transparent placeholder that gives it its size, and paintEvent draws the real picture in
 * place of QLabel's own painting. pictureAt keeps the last picture until the ratio differs or
 * setIcon drops it.
 */
#include "IconLabel.h"

#include "Icons.h"

#include <QPainter>
#include <QStyle>

IconLabel::IconLabel(const QString &name, const QColor &color, int size, QWidget *parent)
    : QLabel(parent)
    , m_name(name)
    , m_color(color)
    , m_size(size, size) {
    updateSizeHint();
}

IconLabel::IconLabel(const QImage &image, const QSize &size, QWidget *parent)
    : QLabel(parent)
    , m_image(image)
    , m_size(size) {
    updateSizeHint();
}

void IconLabel::setIcon(const QString &name, const QColor &color) {
    if (name == m_name && color == m_color)
        return;
    m_name = name;
    m_color = color;
    // pictureAt compares only the ratio, so without this reset the old icon would stay.
    m_picture = QPixmap();
    update();
}

void IconLabel::updateSizeHint() {
    // QLabel sizes itself from a pixmap's logical size; a transparent one of the right size
    // keeps its size hints, alignment and layout as they are for any label with a picture.
    QPixmap placeholder(m_size);
    placeholder.fill(Qt::transparent);
    setPixmap(placeholder);
}

QPixmap IconLabel::pictureAt(qreal devicePixelRatio) const {
    if (!m_picture.isNull() && qFuzzyCompare(m_picture.devicePixelRatio(), devicePixelRatio))
        return m_picture;
    // A name wins over an image, so setIcon with a non-empty name turns an image label into an
    // icon.
    if (!m_name.isEmpty()) {
        m_picture = Icons::pixmap(m_name, m_color, m_size.width(), devicePixelRatio);
    } else if (!m_image.isNull()) {
        // A 24 by 24 label at ratio 1.5 gives a box of 36 by 36 device pixels.
        const QSize device = (QSizeF(m_size) * devicePixelRatio).toSize();
        m_picture = QPixmap::fromImage(m_image.scaled(device, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        m_picture.setDevicePixelRatio(devicePixelRatio);
    } else {
        m_picture = QPixmap();
    }
    return m_picture;
}

void IconLabel::paintEvent(QPaintEvent *) {
    const QPixmap picture = pictureAt(devicePixelRatioF());
    if (picture.isNull())
        return;
    QPainter p(this);
    // An image that kept its aspect ratio can be smaller than m_size, so its own size is aligned.
    const QSizeF logical = picture.deviceIndependentSize();
    const QRect box = QStyle::alignedRect(layoutDirection(), alignment(), logical.toSize(), contentsRect());
    p.drawPixmap(QRectF(box.topLeft(), logical), picture, QRectF(picture.rect()));
}
