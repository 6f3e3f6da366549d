#include "FrameImage.h"

#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <algorithm>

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

// 4:2:0 chroma: one U and one V sample per 2×2 block; uStep/vStep are the distances between
// neighbouring samples of a row (1 in planar layouts, 2 when U and V are interleaved).
struct Chroma {
    const uchar *u;
    const uchar *v;
    int uStride, vStride, step;
};

QImage convert420(const uchar *yPlane, int yStride, const Chroma &c, QSize size, const Coefficients &k) {
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    for (int row = 0; row < size.height(); ++row) {
        const uchar *y = yPlane + qsizetype(row) * yStride;
        const uchar *u = c.u + qsizetype(row / 2) * c.uStride;
        const uchar *v = c.v + qsizetype(row / 2) * c.vStride;
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(row));
        for (int col = 0; col < size.width(); ++col) {
            const int luma = k.y * (y[col] - k.yOffset) + 128;
            const int cu = u[(col / 2) * c.step] - 128;
            const int cv = v[(col / 2) * c.step] - 128;
            out[col] = qRgb(clamp8((luma + k.rv * cv) >> 8), clamp8((luma - k.gu * cu - k.gv * cv) >> 8),
                            clamp8((luma + k.bu * cu) >> 8));
        }
    }
    return image;
}

} // namespace

QImage frameImage(const QVideoFrame &source) {
    QVideoFrame frame = source;
    if (!frame.isValid() || !frame.map(QVideoFrame::ReadOnly))
        return {};
    const QSize size = frame.size();
    const QVideoFrameFormat::PixelFormat format = frame.pixelFormat();
    QImage image;
    bool handled = true;
    if (const QImage::Format imageFormat = QVideoFrameFormat::imageFormatFromPixelFormat(format);
        imageFormat != QImage::Format_Invalid) {
        image = QImage(frame.bits(0), size.width(), size.height(), frame.bytesPerLine(0), imageFormat).copy();
    } else {
        const Coefficients k = coefficientsFor(frame.surfaceFormat());
        switch (format) {
        case QVideoFrameFormat::Format_YUV420P:
            image = convert420(
                frame.bits(0), frame.bytesPerLine(0),
                {frame.bits(1), frame.bits(2), frame.bytesPerLine(1), frame.bytesPerLine(2), 1}, size, k);
            break;
        case QVideoFrameFormat::Format_YV12:
            image = convert420(
                frame.bits(0), frame.bytesPerLine(0),
                {frame.bits(2), frame.bits(1), frame.bytesPerLine(2), frame.bytesPerLine(1), 1}, size, k);
            break;
        case QVideoFrameFormat::Format_NV12:
            image = convert420(
                frame.bits(0), frame.bytesPerLine(0),
                {frame.bits(1), frame.bits(1) + 1, frame.bytesPerLine(1), frame.bytesPerLine(1), 2}, size, k);
            break;
        case QVideoFrameFormat::Format_NV21:
            image = convert420(
                frame.bits(0), frame.bytesPerLine(0),
                {frame.bits(1) + 1, frame.bits(1), frame.bytesPerLine(1), frame.bytesPerLine(1), 2}, size, k);
            break;
        default:
            handled = false;
        }
    }
    frame.unmap();
    return handled ? image : frame.toImage();
}
