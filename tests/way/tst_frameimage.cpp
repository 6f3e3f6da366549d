// The player's CPU conversion of video frames: each layout of 4:2:0 YUV the decoders
// hand over, both ranges and both colour spaces, and RGB frames as they stand. A frame
// red on its left half and blue on its right tells a swapped or misread chroma plane
// from a right one.

#include "FrameImage.h"
#include "TestMain.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

struct Yuv {
    int y, u, v;
};

// Red and blue in each encoding.
struct Encoding {
    QVideoFrameFormat::ColorSpace space;
    QVideoFrameFormat::ColorRange range;
    Yuv red, blue;
};

const Encoding bt601Video{
    QVideoFrameFormat::ColorSpace_BT601, QVideoFrameFormat::ColorRange_Video, {81, 90, 240}, {41, 240, 110}};
const Encoding bt709Video{
    QVideoFrameFormat::ColorSpace_BT709, QVideoFrameFormat::ColorRange_Video, {63, 102, 240}, {32, 240, 118}};
const Encoding bt601Full{
    QVideoFrameFormat::ColorSpace_BT601, QVideoFrameFormat::ColorRange_Full, {76, 85, 255}, {29, 255, 107}};

constexpr QSize frameSize(6, 4); // left 2×2 blocks red, the rest blue; odd chroma count per row

Yuv sampleAt(const Encoding &e, int x) {
    return x < 2 ? e.red : e.blue;
}

// A frame in the given 4:2:0 layout, written plane by plane with the frame's own strides.
QVideoFrame yuvFrame(QVideoFrameFormat::PixelFormat pixelFormat, const Encoding &e, QSize size = frameSize) {
    QVideoFrameFormat format(size, pixelFormat);
    format.setColorSpace(e.space);
    format.setColorRange(e.range);
    QVideoFrame frame(format);
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            frame.bits(0)[y * frame.bytesPerLine(0) + x] = uchar(sampleAt(e, x).y);
    // An odd last column has a chroma sample of its own; an odd last row has one only when
    // the buffer holds it (Qt's own frames round the chroma height down, decoders up).
    const int chromaRows = std::min((size.height() + 1) / 2, frame.mappedBytes(1) / frame.bytesPerLine(1));
    for (int y = 0; y < chromaRows; ++y) {
        for (int x = 0; x < (size.width() + 1) / 2; ++x) {
            const Yuv s = sampleAt(e, x * 2);
            switch (pixelFormat) {
            case QVideoFrameFormat::Format_YUV420P:
                frame.bits(1)[y * frame.bytesPerLine(1) + x] = uchar(s.u);
                frame.bits(2)[y * frame.bytesPerLine(2) + x] = uchar(s.v);
                break;
            case QVideoFrameFormat::Format_YV12:
                frame.bits(1)[y * frame.bytesPerLine(1) + x] = uchar(s.v);
                frame.bits(2)[y * frame.bytesPerLine(2) + x] = uchar(s.u);
                break;
            case QVideoFrameFormat::Format_NV12:
                frame.bits(1)[y * frame.bytesPerLine(1) + 2 * x] = uchar(s.u);
                frame.bits(1)[y * frame.bytesPerLine(1) + 2 * x + 1] = uchar(s.v);
                break;
            case QVideoFrameFormat::Format_NV21:
                frame.bits(1)[y * frame.bytesPerLine(1) + 2 * x] = uchar(s.v);
                frame.bits(1)[y * frame.bytesPerLine(1) + 2 * x + 1] = uchar(s.u);
                break;
            default:
                break;
            }
        }
    }
    frame.unmap();
    return frame;
}

bool near(QRgb got, QRgb want) {
    return std::abs(qRed(got) - qRed(want)) <= 3 && std::abs(qGreen(got) - qGreen(want)) <= 3 &&
           std::abs(qBlue(got) - qBlue(want)) <= 3;
}

QString text(QRgb c) {
    return QStringLiteral("(%1, %2, %3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

// How far two pictures of one size are apart: peak signal to noise over all channels (dB)
// and the largest mean difference of one channel.
struct Difference {
    double psnr = 0;
    double meanAbs = 0;
};

Difference difference(const QImage &a, const QImage &b) {
    double squares = 0, absolute = 0;
    qint64 samples = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (const int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)}) {
                squares += double(d) * d;
                absolute += std::abs(d);
                ++samples;
            }
        }
    }
    if (samples == 0)
        return {};
    const double mse = std::max(squares / double(samples), 1e-9);
    return {10 * std::log10(255.0 * 255.0 / mse), absolute / double(samples)};
}

// One decoded frame of a VP9 clip of the given size, as a preview's frames look; null when
// ffmpeg could not make it.
QImage decodedFrame(const QTemporaryDir &dir, const QString &size) {
    const QString clip = dir.filePath(size + QStringLiteral(".webm"));
    const QString still = dir.filePath(size + QStringLiteral(".png"));
    const QStringList encode{QStringLiteral("-v"),
                             QStringLiteral("error"),
                             QStringLiteral("-y"),
                             QStringLiteral("-f"),
                             QStringLiteral("lavfi"),
                             QStringLiteral("-i"),
                             QStringLiteral("testsrc2=size=") + size + QStringLiteral(":rate=25"),
                             QStringLiteral("-t"),
                             QStringLiteral("1"),
                             QStringLiteral("-c:v"),
                             QStringLiteral("libvpx-vp9"),
                             QStringLiteral("-deadline"),
                             QStringLiteral("realtime"),
                             QStringLiteral("-cpu-used"),
                             QStringLiteral("8"),
                             QStringLiteral("-pix_fmt"),
                             QStringLiteral("yuv420p"),
                             clip};
    const QStringList decode{QStringLiteral("-v"),
                             QStringLiteral("error"),
                             QStringLiteral("-y"),
                             QStringLiteral("-i"),
                             clip,
                             QStringLiteral("-vf"),
                             QStringLiteral("select=eq(n\\,12)"),
                             QStringLiteral("-frames:v"),
                             QStringLiteral("1"),
                             still};
    for (const QStringList &arguments : {encode, decode}) {
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), arguments);
        if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
            return {};
    }
    return QImage(still).convertToFormat(QImage::Format_RGB32);
}

} // namespace

class FrameImageTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void yuvLayouts_data() {
        QTest::addColumn<int>("pixelFormat");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QSize>("size");
        const std::pair<const char *, QVideoFrameFormat::PixelFormat> layouts[] = {
            {"I420", QVideoFrameFormat::Format_YUV420P},
            {"YV12", QVideoFrameFormat::Format_YV12},
            {"NV12", QVideoFrameFormat::Format_NV12},
            {"NV21", QVideoFrameFormat::Format_NV21}};
        const char *encodings[] = {"BT.601 video range", "BT.709 video range", "BT.601 full range"};
        for (const auto &[name, format] : layouts)
            for (int e = 0; e < 3; ++e)
                QTest::addRow("%s, %s", name, encodings[e]) << int(format) << e << frameSize;
        // Two pixels share a chroma sample: an odd width leaves a last pixel on its own, and
        // an odd height a last row whose chroma the buffer may not hold.
        for (const auto &[name, format] : layouts)
            QTest::addRow("%s, odd size 7x5", name) << int(format) << 0 << QSize(7, 5);
    }
    void yuvLayouts() {
        QFETCH(int, pixelFormat);
        QFETCH(int, encoding);
        QFETCH(QSize, size);
        // A copy: the array is a temporary that ends with the statement.
        const Encoding e = std::array{bt601Video, bt709Video, bt601Full}[size_t(encoding)];
        const QVideoFrame frame = yuvFrame(QVideoFrameFormat::PixelFormat(pixelFormat), e, size);
        QVERIFY(frame.isValid());
        const QImage image = frameImage(frame);
        QCOMPARE(image.size(), size);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const QRgb want = x < 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255);
                QVERIFY2(near(image.pixel(x, y), want),
                         qPrintable(QStringLiteral("pixel %1,%2 is %3, not %4")
                                        .arg(x)
                                        .arg(y)
                                        .arg(text(image.pixel(x, y)), text(want))));
            }
        }
    }

    // Luma alone: black and white at the ends of each range, mid grey kept grey.
    void ranges_data() {
        QTest::addColumn<int>("range");
        QTest::addColumn<int>("luma");
        QTest::addColumn<int>("grey");
        QTest::newRow("video range black") << int(QVideoFrameFormat::ColorRange_Video) << 16 << 0;
        QTest::newRow("video range white") << int(QVideoFrameFormat::ColorRange_Video) << 235 << 255;
        QTest::newRow("video range below black clamps") << int(QVideoFrameFormat::ColorRange_Video) << 4 << 0;
        QTest::newRow("unknown range reads as video")
            << int(QVideoFrameFormat::ColorRange_Unknown) << 235 << 255;
        QTest::newRow("full range white") << int(QVideoFrameFormat::ColorRange_Full) << 255 << 255;
        QTest::newRow("full range mid grey") << int(QVideoFrameFormat::ColorRange_Full) << 128 << 128;
    }
    void ranges() {
        QFETCH(int, range);
        QFETCH(int, luma);
        QFETCH(int, grey);
        const Encoding e{QVideoFrameFormat::ColorSpace_BT601,
                         QVideoFrameFormat::ColorRange(range),
                         {luma, 128, 128},
                         {luma, 128, 128}};
        const QImage image = frameImage(yuvFrame(QVideoFrameFormat::Format_YUV420P, e));
        QVERIFY(!image.isNull());
        QVERIFY2(near(image.pixel(3, 1), qRgb(grey, grey, grey)), qPrintable(text(image.pixel(3, 1))));
    }

    // RGB frames are copied as they are, row padding left out.
    void rgbFrame() {
        QVideoFrame frame(QVideoFrameFormat(frameSize, QVideoFrameFormat::Format_BGRX8888));
        QVERIFY(frame.map(QVideoFrame::WriteOnly));
        QVERIFY(frame.bytesPerLine(0) >= frameSize.width() * 4);
        for (int y = 0; y < frameSize.height(); ++y) {
            for (int x = 0; x < frameSize.width(); ++x) {
                uchar *p = frame.bits(0) + y * frame.bytesPerLine(0) + x * 4;
                p[0] = uchar(x * 40); // B
                p[1] = uchar(y * 60); // G
                p[2] = 200;           // R
                p[3] = 255;
            }
        }
        frame.unmap();
        const QImage image = frameImage(frame);
        QCOMPARE(image.size(), frameSize);
        QCOMPARE(image.pixel(5, 3) & 0xffffff, qRgb(200, 180, 200) & 0xffffff);
        QCOMPARE(image.pixel(0, 0) & 0xffffff, qRgb(200, 0, 0) & 0xffffff);
    }

    void invalidFrameGivesNoImage() { QVERIFY(frameImage(QVideoFrame()).isNull()); }

    // Frames in a row are written into the memory of one converted before, only when it fits
    // and no one else holds it.
    void convertsIntoStorageThatFits() {
        const QVideoFrame frame = yuvFrame(QVideoFrameFormat::Format_YUV420P, bt601Video);
        const QImage want = frameImage(frame);
        QVERIFY(!want.isNull());

        QImage storage(frameSize, QImage::Format_RGB32);
        storage.fill(Qt::green);
        const uchar *memory = storage.constBits();
        const QImage written = frameImage(frame, &storage);
        QCOMPARE(written, want);
        QVERIFY(written.constBits() == memory);
        QVERIFY(storage.isNull()); // taken

        // Held elsewhere (a picture still shown): left as it is, the frame gets new memory.
        QImage shown(frameSize, QImage::Format_RGB32);
        shown.fill(Qt::green);
        QImage held = shown;
        const QImage beside = frameImage(frame, &held);
        QCOMPARE(beside, want);
        QVERIFY(beside.constBits() != shown.constBits());
        QCOMPARE(shown.pixelColor(0, 0), QColor(Qt::green));

        // Another size or format: not used.
        for (QImage other : {QImage(frameSize + QSize(2, 2), QImage::Format_RGB32),
                             QImage(frameSize, QImage::Format_ARGB32)}) {
            const uchar *otherMemory = other.constBits();
            const QImage image = frameImage(frame, &other);
            QCOMPARE(image, want);
            QVERIFY(image.constBits() != otherMemory);
            QVERIFY(!other.isNull());
        }
    }

    // Decoders hand over planes with strides and lengths of their own: a mapping that does
    // not hold the whole picture gives no image instead of a read past its end (found by
    // the frame fuzzer). Each plane is exactly as long as the mapping says.
    void planesThatDoNotHoldThePicture_data() {
        QTest::addColumn<int>("pixelFormat");
        QTest::addColumn<QList<int>>("strides");
        QTest::addColumn<QList<int>>("lengths");
        const int nv12 = QVideoFrameFormat::Format_NV12;
        const int i420 = QVideoFrameFormat::Format_YUV420P;
        const int bgrx = QVideoFrameFormat::Format_BGRX8888;
        // The picture is 6×4: luma 6 a row, chroma 3 samples (6 bytes interleaved) a row, 2 rows.
        QTest::newRow("NV12 without its chroma plane") << nv12 << QList<int>{6} << QList<int>{24};
        QTest::newRow("NV12 luma one row short") << nv12 << QList<int>{6, 6} << QList<int>{18, 12};
        QTest::newRow("NV12 luma stride under the width") << nv12 << QList<int>{4, 6} << QList<int>{24, 12};
        QTest::newRow("NV12 chroma stride under its row") << nv12 << QList<int>{6, 4} << QList<int>{24, 12};
        QTest::newRow("NV12 empty chroma plane") << nv12 << QList<int>{6, 6} << QList<int>{24, 0};
        QTest::newRow("NV12 negative stride") << nv12 << QList<int>{-6, 6} << QList<int>{24, 12};
        QTest::newRow("I420 second chroma plane missing") << i420 << QList<int>{6, 3} << QList<int>{24, 6};
        QTest::newRow("I420 chroma stride under its row")
            << i420 << QList<int>{6, 2, 3} << QList<int>{24, 6, 6};
        QTest::newRow("RGB one row short") << bgrx << QList<int>{24} << QList<int>{72};
        QTest::newRow("RGB stride under the row") << bgrx << QList<int>{20} << QList<int>{96};
        QTest::newRow("RGB without a plane") << bgrx << QList<int>{} << QList<int>{};
    }
    void planesThatDoNotHoldThePicture() {
        QFETCH(int, pixelFormat);
        QFETCH(QList<int>, strides);
        QFETCH(QList<int>, lengths);
        std::vector<QByteArray> buffers;
        FramePlanes planes;
        planes.count = int(strides.size());
        for (int i = 0; i < planes.count; ++i) {
            buffers.emplace_back(lengths[i], char(128));
            planes.data[i] = reinterpret_cast<const uchar *>(buffers.back().constData());
            planes.bytesPerLine[i] = strides[i];
            planes.mappedBytes[i] = lengths[i];
        }
        bool handled = false;
        const QImage image = planesImage(
            planes, QVideoFrameFormat(frameSize, QVideoFrameFormat::PixelFormat(pixelFormat)), &handled);
        QVERIFY(handled);
        QVERIFY(image.isNull());
    }

    // The last row of a mapping may stop at the picture's edge, without the stride's
    // padding: it is read to that edge and no further (QImage's copy took the padding too).
    void lastRowWithoutPadding() {
        constexpr int stride = 32; // 6 pixels of 4 bytes, padded to 32
        QByteArray rgb(stride * (frameSize.height() - 1) + frameSize.width() * 4, char(0));
        for (int y = 0; y < frameSize.height(); ++y)
            for (int x = 0; x < frameSize.width(); ++x)
                std::memcpy(rgb.data() + y * stride + x * 4, "\x10\x20\xc8\xff", 4); // B G R X
        FramePlanes planes;
        planes.count = 1;
        planes.data[0] = reinterpret_cast<const uchar *>(rgb.constData());
        planes.bytesPerLine[0] = stride;
        planes.mappedBytes[0] = int(rgb.size());
        const QImage image =
            planesImage(planes, QVideoFrameFormat(frameSize, QVideoFrameFormat::Format_BGRX8888));
        QCOMPARE(image.size(), frameSize);
        QCOMPARE(image.pixel(5, 3) & 0xffffff, qRgb(200, 32, 16) & 0xffffff);

        // The same for 4:2:0: luma and chroma planes cut at their last row's edge.
        QByteArray luma(6 * 3 + 6, char(235));
        QByteArray chroma(8 + 6, char(128));
        planes.count = 2;
        planes.data[0] = reinterpret_cast<const uchar *>(luma.constData());
        planes.bytesPerLine[0] = 6;
        planes.mappedBytes[0] = int(luma.size());
        planes.data[1] = reinterpret_cast<const uchar *>(chroma.constData());
        planes.bytesPerLine[1] = 8;
        planes.mappedBytes[1] = int(chroma.size());
        const QImage yuv = planesImage(planes, QVideoFrameFormat(frameSize, QVideoFrameFormat::Format_NV12));
        QCOMPARE(yuv.size(), frameSize);
        QVERIFY2(near(yuv.pixel(5, 3), qRgb(255, 255, 255)), qPrintable(text(yuv.pixel(5, 3))));
    }

    // A playing view scales each frame into memory it keeps: the picture must look as Qt's
    // smooth scaling makes it, down (a window smaller than the preview) and up (full screen,
    // the small previews), on a real decoded frame with sharp edges and text.
    void scaledLooksAsQtScales_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QSize>("target");
        QTest::addColumn<double>("minPsnr");
        QTest::newRow("720p to the way page's view") << QStringLiteral("1280x720") << QSize(896, 504) << 40.0;
        QTest::newRow("720p to three quarters") << QStringLiteral("1280x720") << QSize(960, 540) << 40.0;
        QTest::newRow("720p to half") << QStringLiteral("1280x720") << QSize(640, 360) << 40.0;
        QTest::newRow("720p to under half") << QStringLiteral("1280x720") << QSize(400, 225) << 40.0;
        QTest::newRow("720p to full screen") << QStringLiteral("1280x720") << QSize(1920, 1080) << 50.0;
        QTest::newRow("180p to the way page's view") << QStringLiteral("320x180") << QSize(896, 504) << 50.0;
        QTest::newRow("180p to slightly smaller") << QStringLiteral("320x180") << QSize(300, 169) << 40.0;
        // Aspect kept: a view wider than the frame gets the frame's height.
        QTest::newRow("720p into a wide view") << QStringLiteral("1280x720") << QSize(1400, 500) << 40.0;
    }
    void scaledLooksAsQtScales() {
        QFETCH(QString, source);
        QFETCH(QSize, target);
        QFETCH(double, minPsnr);
        QVERIFY(m_dir.isValid());
        const QImage frame = decodedFrame(m_dir, source);
        if (frame.isNull())
            QSKIP("ffmpeg could not make a frame");
        const QImage want = frame.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        const QImage got = scaledFrame(frame, target);
        QCOMPARE(got.size(), want.size());
        const Difference d = difference(got, want);
        QVERIFY2(d.psnr >= minPsnr && d.meanAbs <= 1.0,
                 qPrintable(QStringLiteral("%1 dB, mean difference %2").arg(d.psnr).arg(d.meanAbs)));
    }

    // The scaled frame goes into kept memory when it fits and no one else holds it (the
    // picture a view still paints), as the converted frame does.
    void scalesIntoStorageThatFits() {
        QImage frame(QSize(64, 36), QImage::Format_RGB32);
        frame.fill(Qt::red);
        const QSize target(48, 27);
        QImage storage(target, QImage::Format_RGB32);
        storage.fill(Qt::green);
        storage.setDevicePixelRatio(2); // as a picture that was shown on a high-density screen
        const uchar *memory = storage.constBits();
        const QImage written = scaledFrame(frame, target, &storage);
        QVERIFY(written.constBits() == memory);
        QVERIFY(storage.isNull());
        QCOMPARE(written.size(), target);
        QCOMPARE(written.pixelColor(0, 0), QColor(Qt::red));
        QCOMPARE(written.pixelColor(47, 26), QColor(Qt::red));

        QImage shown(target, QImage::Format_RGB32);
        shown.fill(Qt::green);
        QImage held = shown;
        const QImage beside = scaledFrame(frame, target, &held);
        QVERIFY(beside.constBits() != shown.constBits());
        QCOMPARE(beside.pixelColor(10, 10), QColor(Qt::red));
        QCOMPARE(shown.pixelColor(10, 10), QColor(Qt::green));
        QVERIFY(!held.isNull());

        QVERIFY(scaledFrame(QImage(), target).isNull());
        QVERIFY(scaledFrame(frame, QSize()).isNull());
    }
};

LORVANS_TEST_MAIN(FrameImageTest)
#include "tst_frameimage.moc"
