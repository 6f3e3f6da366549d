#pragma once
// A video frame as an image, converted on the CPU. QVideoFrame::toImage() converts
// with a GPU context of its own, and on X11 creating one loads the whole GL stack.

#include <QImage>

class QVideoFrame;

// The frame's picture; null when it cannot be read. Planar and semi-planar 4:2:0
// YUV and the RGB formats are converted here, anything else falls back to toImage().
QImage frameImage(const QVideoFrame &frame);
