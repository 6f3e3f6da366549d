#include "FrameImage.h"

#include <utility>

#include <QPainter>
#include <QVideoFrame>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// YUV to RGB in 8.8 fixed point: r = y·Y' + rv·V', g = y·Y' − gu·U' − gv·V', b = y·Y' + bu·U',
// with Y' = Y − yOffset and U', V' centred on 128.
struct Coefficients {
    int y, rv, gu, gv, bu, yOffset;
};

Coefficients coefficientsFor(const QVideoFrameFormat &format) {
    const bool full = format.colorRange() == QVideoFrameFormat::ColorRange_Full;
    // Streams that say nothing are taken as BT.601, as decoders do for standard definition.
    const bool bt709 = format.colorSpace() == QVideoFrameFormat::ColorSpace_BT709;
    if (full)
        return bt709 ? Coefficients{256, 403, 48, 120, 475, 0} : Coefficients{256, 359, 88, 183, 454, 0};
    return bt709 ? Coefficients{298, 459, 55, 136, 541, 16} : Coefficients{298, 409, 100, 208, 516, 16};
}

inline uchar clamp8(int v) {
    return uchar(std::clamp(v, 0, 255));
}

// Whole rows of rowBytes the plane holds at its stride (the last one may lack the padding).
qsizetype rowsHeld(const FramePlanes &p, int plane, qsizetype rowBytes) {
    if (plane >= p.count || !p.data[plane] || rowBytes <= 0 || p.bytesPerLine[plane] < rowBytes ||
        p.mappedBytes[plane] < rowBytes)
        return 0;
    return (qsizetype(p.mappedBytes[plane]) - rowBytes) / p.bytesPerLine[plane] + 1;
}

// 4:2:0 chroma: one U and one V sample per 2×2 block; step is the distance between
// neighbouring samples of a row (1 in planar layouts, 2 when U and V are interleaved).
struct Chroma {
    const uchar *u;
    const uchar *v;
    int uStride, vStride, step;
    int rows; // chroma rows the buffer holds: fewer than the picture needs when its height is odd
};

// One output pixel from its luma and the chroma terms its 2×2 block shares.
inline QRgb pixel(int luma, int r, int g, int b) {
    return qRgb(clamp8((luma + r) >> 8), clamp8((luma + g) >> 8), clamp8((luma + b) >> 8));
}

// The image to write a picture of this size and format into: the storage when it fits and no
// one else holds it, else a new one.
QImage outputImage(QSize size, QImage::Format format, QImage *storage) {
    if (storage && storage->size() == size && storage->format() == format && storage->isDetached())
        return std::exchange(*storage, QImage());
    return QImage(size, format);
}

QImage convert420(const uchar *yPlane, int yStride, const Chroma &c, QSize size, const Coefficients &k,
                  QImage *storage) {
    QImage image = outputImage(size, QImage::Format_RGB32, storage);
    if (image.isNull() || c.rows < 1)
        return {};
    const int width = size.width();
    for (int row = 0; row < size.height(); ++row) {
        const uchar *y = yPlane + qsizetype(row) * yStride;
        const int chromaRow = std::min(row / 2, c.rows - 1);
        const uchar *u = c.u + qsizetype(chromaRow) * c.uStride;
        const uchar *v = c.v + qsizetype(chromaRow) * c.vStride;
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(row));
        // Two pixels a step share one chroma sample: its terms are worked out once.
        for (int col = 0; col < width; col += 2, u += c.step, v += c.step) {
            const int cu = *u - 128;
            const int cv = *v - 128;
            const int r = k.rv * cv;
            const int g = -k.gu * cu - k.gv * cv;
            const int b = k.bu * cu;
            out[col] = pixel(k.y * (y[col] - k.yOffset) + 128, r, g, b);
            if (col + 1 < width)
                out[col + 1] = pixel(k.y * (y[col + 1] - k.yOffset) + 128, r, g, b);
        }
    }
    return image;
}

// 4:2:0 in planes (first, second chroma plane) or interleaved in plane 1 (uFirst: U before V).
QImage convertYuv(const FramePlanes &p, const QVideoFrameFormat &format, int uPlane, int vPlane,
                  bool interleaved, bool uFirst, QImage *storage) {
    const QSize size = format.frameSize();
    if (size.isEmpty())
        return {};
    // Every row of luma, and at least one row of chroma, whole, or the frame is not read.
    if (rowsHeld(p, 0, size.width()) < size.height())
        return {};
    const qsizetype chromaWidth = (qsizetype(size.width()) + 1) / 2;
    const int step = interleaved ? 2 : 1;
    const qsizetype rows = interleaved
                               ? rowsHeld(p, 1, chromaWidth * 2)
                               : std::min(rowsHeld(p, uPlane, chromaWidth), rowsHeld(p, vPlane, chromaWidth));
    // No plane pointer is offset before the plane is known to be there.
    if (rows < 1)
        return {};
    Chroma c{};
    c.step = step;
    c.rows = int(std::min<qsizetype>(rows, (size.height() + 1) / 2));
    if (interleaved) {
        c.u = p.data[1] + (uFirst ? 0 : 1);
        c.v = p.data[1] + (uFirst ? 1 : 0);
        c.uStride = c.vStride = p.bytesPerLine[1];
    } else {
        c.u = p.data[uPlane];
        c.v = p.data[vPlane];
        c.uStride = p.bytesPerLine[uPlane];
        c.vStride = p.bytesPerLine[vPlane];
    }
    return convert420(p.data[0], p.bytesPerLine[0], c, size, coefficientsFor(format), storage);
}

} // namespace

QImage planesImage(const FramePlanes &p, const QVideoFrameFormat &format, bool *handled, QImage *storage) {
    if (handled)
        *handled = true;
    const QSize size = format.frameSize();
    if (const QImage::Format imageFormat =
            QVideoFrameFormat::imageFormatFromPixelFormat(format.pixelFormat());
        imageFormat != QImage::Format_Invalid) {
        // QImage reads height rows of bytesPerLine from the first plane: all of them must be there.
        const qsizetype rowBytes =
            (qsizetype(size.width()) * QImage::toPixelFormat(imageFormat).bitsPerPixel() + 7) / 8;
        if (size.isEmpty() || rowsHeld(p, 0, rowBytes) < size.height())
            return {};
        // Row by row: QImage's own copy takes whole strides, the last row's padding included,
        // which a mapping need not hold.
        QImage image = outputImage(size, imageFormat, storage);
        if (image.isNull())
            return {};
        for (int row = 0; row < size.height(); ++row)
            std::memcpy(image.scanLine(row), p.data[0] + qsizetype(row) * p.bytesPerLine[0],
                        size_t(rowBytes));
        return image;
    }
    switch (format.pixelFormat()) {
    case QVideoFrameFormat::Format_YUV420P:
        return convertYuv(p, format, 1, 2, false, true, storage);
    case QVideoFrameFormat::Format_YV12:
        return convertYuv(p, format, 2, 1, false, true, storage);
    case QVideoFrameFormat::Format_NV12:
        return convertYuv(p, format, 1, 1, true, true, storage);
    case QVideoFrameFormat::Format_NV21:
        return convertYuv(p, format, 1, 1, true, false, storage);
    default:
        if (handled)
            *handled = false;
        return {};
    }
}

QImage frameImage(const QVideoFrame &source, QImage *storage) {
    QVideoFrame frame = source;
    if (!frame.isValid() || !frame.map(QVideoFrame::ReadOnly))
        return {};
    FramePlanes planes;
    planes.count = std::clamp(frame.planeCount(), 0, FramePlanes::kMaxPlanes);
    for (int i = 0; i < planes.count; ++i) {
        planes.data[i] = frame.bits(i);
        planes.bytesPerLine[i] = frame.bytesPerLine(i);
        planes.mappedBytes[i] = frame.mappedBytes(i);
    }
    bool handled = true;
    QImage image = planesImage(planes, frame.surfaceFormat(), &handled, storage);
    frame.unmap();
    return handled ? image : frame.toImage();
}

QImage scaledFrame(const QImage &picture, QSize target, QImage *storage) {
    const QSize size = picture.size().scaled(target, Qt::KeepAspectRatio);
    if (picture.isNull() || size.isEmpty())
        return {};
    // Below half the size the painter's bilinear filter skips source pixels and edges alias;
    // Qt's own scaler averages them (in new memory, which a window that small can afford).
    if (size.width() * 2 < picture.width() || size.height() * 2 < picture.height())
        return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Up to half the size the painter's smooth transform matches Qt's scaler (a few levels
    // apart on sharp edges at most) and draws into memory that is kept.
    QImage image = outputImage(
        size, picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32,
        storage);
    if (image.isNull())
        return {};
    image.setDevicePixelRatio(1);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(), size), picture);
    return image;
}
