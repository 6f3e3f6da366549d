// Feeds the frame converter planes of arbitrary sizes, strides and lengths, as a decoder
// may hand them over. Each plane sits in an allocation of exactly its mapped length, so
// AddressSanitizer stops any read outside the buffer the converter was given.
//
// Input: format (1 byte), colour space and range (1), width and height (2 + 2, little
// endian), plane count (1), then per plane stride (2, signed) and length (2); the rest of
// the bytes fill the planes in turn (zeros past the end).

#include "FrameImage.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

void require(bool condition) {
    if (!condition)
        __builtin_trap();
}

struct Reader {
    const std::uint8_t *data;
    std::size_t size;
    std::size_t at = 0;
    unsigned byte() { return at < size ? data[at++] : 0; }
    unsigned word() {
        const unsigned low = byte();
        return low | byte() << 8;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    Reader in{data, size};
    const auto pixelFormat = QVideoFrameFormat::PixelFormat(in.byte() % QVideoFrameFormat::NPixelFormats);
    const unsigned colour = in.byte();
    // Up to 4095 a side: large enough for every layout's corner cases, small enough that a
    // frame the planes do hold stays a small image.
    const QSize frameSize(int(in.word() & 0xfff), int(in.word() & 0xfff));
    QVideoFrameFormat format(frameSize, pixelFormat);
    format.setColorSpace(QVideoFrameFormat::ColorSpace(colour & 0x7));
    format.setColorRange(QVideoFrameFormat::ColorRange((colour >> 4) % 3));

    FramePlanes planes;
    planes.count = int(in.byte() % (FramePlanes::kMaxPlanes + 1));
    std::vector<std::unique_ptr<uchar[]>> buffers;
    for (int i = 0; i < planes.count; ++i) {
        planes.bytesPerLine[i] = int(std::int16_t(in.word()));
        planes.mappedBytes[i] = int(in.word());
    }
    for (int i = 0; i < planes.count; ++i) {
        const std::size_t length = std::size_t(planes.mappedBytes[i]);
        auto buffer = std::make_unique<uchar[]>(length);
        const std::size_t left = in.at < size ? size - in.at : 0;
        const std::size_t copied = std::min(length, left);
        if (copied > 0)
            std::memcpy(buffer.get(), data + in.at, copied);
        in.at += copied;
        planes.data[i] = buffer.get();
        buffers.push_back(std::move(buffer));
    }

    bool handled = false;
    const QImage image = planesImage(planes, format, &handled);
    if (!image.isNull()) {
        require(handled);
        require(image.size() == frameSize);
    }
    return 0;
}
