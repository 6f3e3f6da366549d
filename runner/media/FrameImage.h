#pragma once
// A video frame as an image, converted on the CPU. QVideoFrame::toImage() converts
// with a GPU context of its own, and on X11 creating one loads the whole GL stack.

#include <QImage>
#include <QVideoFrameFormat>

class QVideoFrame;

// The frame's picture; null when it cannot be read. Planar and semi-planar 4:2:0
// YUV and the RGB formats are converted here, anything else falls back to toImage().
// storage: an image no one else holds that the picture is written into when it has the
// picture's size and format (taken, left null), so frames in a row need no new memory.
QImage frameImage(const QVideoFrame &frame, QImage *storage = nullptr);

// A mapped frame as the decoder hands it over: where each plane starts, its stride and
// how many bytes the mapping holds. Decoders pad rows and planes as they like, so
// nothing of this is assumed to agree with the frame's size.
struct FramePlanes {
    static constexpr int kMaxPlanes = 4;
    int count = 0;
    const uchar *data[kMaxPlanes] = {};
    int bytesPerLine[kMaxPlanes] = {};
    int mappedBytes[kMaxPlanes] = {};
};

// The picture of planes laid out as format says; reads nothing outside the mapped
// bytes. Null when the planes do not hold the picture. *handled is false when the
// layout is not one converted here.
QImage planesImage(const FramePlanes &planes, const QVideoFrameFormat &format, bool *handled = nullptr,
                   QImage *storage = nullptr);

// The picture scaled to fit target, its aspect kept, looking as QImage::scaled with
// Qt::SmoothTransformation does. Written into storage as frameImage() does, so a playing
// view needs no new memory for its scaled frames either; null when either is empty.
QImage scaledFrame(const QImage &picture, QSize target, QImage *storage = nullptr);
