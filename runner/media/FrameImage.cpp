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
    int rows; // chroma rows the buffer holds: fewer than the picture needs when its height is odd
};

// One output pixel from its luma and the chroma terms its 2×2 block shares.
inline QRgb pixel(int luma, int r, int g, int b) {
    return qRgb(clamp8((luma + r) >> 8), clamp8((luma + g) >> 8), clamp8((luma + b) >> 8));
}

QImage convert420(const uchar *yPlane, int yStride, const Chroma &c, QSize size, const Coefficients &k) {
    QImage image(size, QImage::Format_RGB32);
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
        // Whole chroma rows in both chroma planes, as mapped: never read past them.
        auto rows = [&frame](int a, int b) {
            auto of = [&frame](int plane) {
                return frame.bytesPerLine(plane) > 0 ? frame.mappedBytes(plane) / frame.bytesPerLine(plane)
                                                     : 0;
            };
            return std::min(of(a), of(b));
        };
        switch (format) {
        case QVideoFrameFormat::Format_YUV420P:
            image = convert420(
                frame.bits(0), frame.bytesPerLine(0),
                {frame.bits(1), frame.bits(2), frame.bytesPerLine(1), frame.bytesPerLine(2), 1, rows(1, 2)},
                size, k);
            break;
        case QVideoFrameFormat::Format_YV12:
            image = convert420(
                frame.bits(0), frame.bytesPerLine(0),
                {frame.bits(2), frame.bits(1), frame.bytesPerLine(2), frame.bytesPerLine(1), 1, rows(1, 2)},
                size, k);
            break;
        case QVideoFrameFormat::Format_NV12:
            image = convert420(frame.bits(0), frame.bytesPerLine(0),
                               {frame.bits(1), frame.bits(1) + 1, frame.bytesPerLine(1),
                                frame.bytesPerLine(1), 2, rows(1, 1)},
                               size, k);
            break;
        case QVideoFrameFormat::Format_NV21:
            image = convert420(frame.bits(0), frame.bytesPerLine(0),
                               {frame.bits(1) + 1, frame.bits(1), frame.bytesPerLine(1),
                                frame.bytesPerLine(1), 2, rows(1, 1)},
                               size, k);
            break;
        default:
            handled = false;
        }
    }
    frame.unmap();
    return handled ? image : frame.toImage();
}
