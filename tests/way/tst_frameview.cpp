// The player's picture: frames handed to its video sink are converted and scaled on the
// thread pool into memory the view keeps. A picture the view shows must never be written
// while it may be painted: each frame is delivered while the one before is on the screen,
// and every picture painted meanwhile is wholly the one before or wholly the new one.

#include "TestMain.h"
#include "WayTestSupport.h"

#include <QTest>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>

#include <memory>

using TestSupport::waitUntil;

namespace {

// A frame of one colour; RGB, as some decoders hand them over.
QVideoFrame solidFrame(QSize size, QRgb colour) {
    QVideoFrame frame(QVideoFrameFormat(size, QVideoFrameFormat::Format_BGRX8888));
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<quint32 *>(frame.bits(0) + qsizetype(y) * frame.bytesPerLine(0));
        std::fill(row, row + size.width(), colour | 0xff000000u);
    }
    frame.unmap();
    return frame;
}

// The colour of the whole picture, or 0 when its samples differ (a picture half written).
QRgb uniformColour(const QImage &grabbed) {
    // Samples well inside the picture: the bars beside it are black, its edges smoothed.
    const QRect inner = grabbed.rect().adjusted(grabbed.width() / 4, grabbed.height() / 4,
                                                -grabbed.width() / 4, -grabbed.height() / 4);
    const QRgb first = grabbed.pixel(inner.topLeft()) | 0xff000000u;
    for (int y = inner.top(); y <= inner.bottom(); y += 7)
        for (int x = inner.left(); x <= inner.right(); x += 7)
            if ((grabbed.pixel(x, y) | 0xff000000u) != first)
                return 0;
    return first;
}

} // namespace

class FrameViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> m_host;
    std::unique_ptr<VideoPlayer> m_player;
    QWidget *m_view = nullptr;
    QVideoSink *m_sink = nullptr;

private slots:
    void initTestCase() {
        WayTest::installHostVideo();
        QVERIFY(Facilities::videoPlayerFactory());
    }
    void init() {
        m_host = std::make_unique<QWidget>();
        m_player = Facilities::videoPlayerFactory()->create(m_host.get());
        auto *layout = new QVBoxLayout(m_host.get());
        layout->addWidget(m_player->widget());
        m_host->resize(640, 420);
        m_host->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
        m_view = m_player->widget()->findChild<QWidget *>(QStringLiteral("videoView"));
        QVERIFY(m_view);
        m_sink = m_view->findChild<QVideoSink *>();
        QVERIFY(m_sink);
    }
    void cleanup() {
        m_player.reset();
        m_host.reset();
    }

    // Frame sizes in a row: larger than the view (scaled down), the view's own (shown as
    // converted), smaller (scaled up), so the kept memory changes roles between them.
    void aFrameDeliveredWhileOneIsShownLeavesItWhole_data() {
        QTest::addColumn<QList<int>>("kinds"); // 0 larger, 1 the view's size, 2 smaller
        QTest::newRow("scaled down, in a row") << QList<int>{0, 0, 0, 0, 0, 0};
        QTest::newRow("the view's size, in a row") << QList<int>{1, 1, 1, 1, 1};
        QTest::newRow("sizes mixed") << QList<int>{0, 1, 0, 2, 1, 1, 0, 2, 2, 0};
    }
    void aFrameDeliveredWhileOneIsShownLeavesItWhole() {
        QFETCH(QList<int>, kinds);
        const QSize viewSize = m_view->size() * m_view->devicePixelRatio();
        QVERIFY(!viewSize.isEmpty());
        const QSize sizes[] = {QSize(1280, 720), viewSize, QSize(160, 90)};
        const QRgb colours[] = {qRgb(220, 30, 30), qRgb(30, 200, 40), qRgb(40, 60, 230)};

        QRgb shown = qRgb(0, 0, 0); // nothing yet: the view is black
        for (int i = 0; i < kinds.size(); ++i) {
            const QRgb colour = colours[i % 3];
            const QVideoFrame frame = solidFrame(sizes[kinds[i]], colour);
            QVERIFY(frame.isValid());
            const int before = m_player->framesShown();
            m_sink->setVideoFrame(frame);
            // Painted again and again while the frame is converted beside it: the picture is
            // the one shown before until the new one takes its place, never a mix of them.
            QRgb wrong = 0;
            bool replaced = false;
            int grabs = 0;
            QVERIFY(waitUntil(
                [&] {
                    const QRgb painted = uniformColour(m_view->grab().toImage());
                    ++grabs;
                    if (painted != colour && (replaced || painted != shown)) {
                        wrong = painted ? painted : 1;
                        return true;
                    }
                    replaced = painted == colour;
                    return replaced && m_player->framesShown() > before;
                },
                10000));
            QVERIFY2(!wrong,
                     qPrintable(QStringLiteral("frame %1 (after %2 grabs): painted %3 (0 or 1: mixed), "
                                               "not %4 or %5")
                                    .arg(i)
                                    .arg(grabs)
                                    .arg(wrong, 8, 16)
                                    .arg(shown, 8, 16)
                                    .arg(colour, 8, 16)));
            shown = colour;
        }
        QCOMPARE(m_player->framesShown(), int(kinds.size()));
    }
};

LORVANS_TEST_MAIN(FrameViewTest)
#include "tst_frameview.moc"
