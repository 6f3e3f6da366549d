// The way page's preview as a user sees it: on a real X display (Xvfb), the clip
// comes over HTTP, and the screen itself is read back. The clip shows known colours
// side by side (red | blue for its first half, green | yellow for its second), so
// the test can tell a picture from a black area and a loop from a frozen last frame.

#include "ApiFixture.h"
#include "Emulator.h"
#include "TestMain.h"
#include "way/WayTestSupport.h"

#include "pages/common/NotBuiltPage.h"
#include "pages/way/WayPage.h"
#include "pages/way/WayPageState.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QSlider>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using TestSupport::ScriptedAnswer;
using TestSupport::waitUntil;

namespace {

enum class Hue { Other, Red, Blue, Green, Yellow };

Hue hueOf(const QColor &c) {
    const int r = c.red(), g = c.green(), b = c.blue();
    if (r > 180 && g < 80 && b < 80)
        return Hue::Red;
    if (b > 180 && r < 80 && g < 80)
        return Hue::Blue;
    if (g > 180 && r < 80 && b < 80)
        return Hue::Green;
    if (r > 180 && g > 180 && b < 80)
        return Hue::Yellow;
    return Hue::Other;
}

// One second at 10 frames: 0.5 s red | blue, then 0.5 s green | yellow.
QByteArray makeBarsClip(const QTemporaryDir &dir) {
    const QString path = dir.filePath(u"bars.webm"_s);
    QProcess ffmpeg;
    ffmpeg.start(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-y"_s, u"-filter_complex"_s,
                               u"color=c=red:s=80x90:r=10:d=0.5[a];color=c=blue:s=80x90:r=10:d=0.5[b];"
                               "color=c=lime:s=80x90:r=10:d=0.5[c];color=c=yellow:s=80x90:r=10:d=0.5[d];"
                               "[a][b]hstack[first];[c][d]hstack[second];[first][second]concat=n=2:v=1:a=0"_s,
                               u"-c:v"_s, u"libvpx-vp9"_s, path});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return {};
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class WayPictureTest : public QObject {
    Q_OBJECT

    TestSupport::ScriptedServer m_server;
    QTemporaryDir m_dir;
    QByteArray m_clip;
    std::unique_ptr<WayTest::App> m_app;
    QPointer<WayPage> m_page;

    VideoPlayer *player() const { return m_page->state()->player(); }

    // The area the picture is drawn in, inside the player (the module is loaded at run
    // time, so it is found by name).
    QWidget *videoView() const { return player()->widget()->findChild<QWidget *>(u"videoView"_s); }

    static QImage screen() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); }

    // The hues at a quarter and at three quarters of the picture's width (kept at 16:9
    // and centred in the view), as the screen shows them.
    std::pair<Hue, Hue> pictureHues() const {
        QWidget *view = videoView();
        const QRect area(view->mapToGlobal(QPoint(0, 0)), view->size());
        const int width = std::min(area.width(), area.height() * 16 / 9);
        const QPoint centre = area.center();
        const QImage shot = screen();
        return {hueOf(shot.pixelColor(centre.x() - width / 4, centre.y())),
                hueOf(shot.pixelColor(centre.x() + width / 4, centre.y()))};
    }

    // The clip's first half, then its second, then its first again: a moving, looping picture.
    void verifyPictureLoops() {
        using Pair = std::pair<Hue, Hue>;
        const Pair first{Hue::Red, Hue::Blue}, second{Hue::Green, Hue::Yellow};
        Pair seen;
        QVERIFY2(waitUntil([&] { return (seen = pictureHues()) == first; }, 10000),
                 qPrintable(u"the video area shows hues %1 | %2, not red | blue"_s.arg(int(seen.first))
                                .arg(int(seen.second))));
        QVERIFY(waitUntil([&] { return pictureHues() == second; }, 5000));
        QVERIFY2(waitUntil([&] { return pictureHues() == first; }, 5000), "the picture does not loop");
    }

    // The control bar stands on the screen under the picture, once scrolled into view.
    void verifyControlBarVisible() {
        auto *playPause = player()->widget()->findChild<QToolButton *>(u"playPause"_s);
        auto *position = player()->widget()->findChild<QSlider *>(u"position"_s);
        QVERIFY(playPause && position);
        QVERIFY(playPause->isVisible());
        m_page->findChild<QScrollArea *>(u"wayScroll"_s)->ensureWidgetVisible(position);
        QTest::qWait(200);
        const QRect bar(position->mapToGlobal(QPoint(0, 0)), position->size());
        QVERIFY(m_app->root->geometry().contains(bar));
        // The slider's played part is drawn green: the bar is painted, not covered by the picture.
        QVERIFY(waitUntil(
            [&] {
                const QImage shot = screen().copy(bar);
                for (int x = 0; x < shot.width(); ++x) {
                    const QColor c = shot.pixelColor(x, shot.height() / 2);
                    if (c.green() > 120 && c.red() < 110 && c.blue() < 110)
                        return true;
                }
                return false;
            },
            5000));
        QCOMPARE(videoView()->window(), m_app->root.get());
    }

private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
        ApiFixture::setUpProcess();
        QVERIFY(m_server.listen());
        QVERIFY(m_dir.isValid());
        m_clip = makeBarsClip(m_dir);
        QVERIFY2(!m_clip.isEmpty(), "ffmpeg could not make the clip");
        WayTest::installHostVideo();
        QVERIFY(Facilities::videoPlayerFactory());
    }
    void init() {
        if (QTest::currentTestFunction() == QByteArrayLiteral("demoPreviewShows"))
            return;
        ApiFixture::resetServer(m_server);
        ScriptedAnswer clip;
        clip.headers = {{"Content-Type", "video/webm"}, {"Accept-Ranges", "bytes"}};
        clip.body = m_clip;
        // As from a real server: the pipeline is still starting when the page shows the view.
        clip.delayMs = 500;
        m_server.always(u"/media/bars.webm"_s, clip);
        QJsonObject preview = WayTest::wayAnswer().value(u"data"_s).toObject().value(u"preview"_s).toObject();
        preview.insert(u"file"_s, QString(m_server.origin() + u"/media/bars.webm"_s));
        m_server.always(
            u"/api/way/get"_s,
            ScriptedAnswer::json(200, WayTest::wayAnswer({{u"auth"_s, true}}, {{u"preview"_s, preview}})));
        m_app = std::make_unique<WayTest::App>(QHash<QString, QString>{{u"project_id"_s, u"p"_s}});
        m_app->root->move(0, 0);
        S::load(u"en"_s);
        m_page = m_app->openWay(u"w-1"_s);
        QVERIFY(m_page);
        QVERIFY(player());
        QVERIFY(videoView());
    }
    // The emulator's demo preview, as the demo run shows it: a moving picture, not black.
    void demoPreviewShows() {
        TestSupport::Emulator emulator;
        QString why;
        QVERIFY2(emulator.start(&why), qPrintable(why));
        Urls::overrideServerOrigin(emulator.origin());
        const QString id = emulator.call("GET", u"/api/way/all?page=1&type=1"_s)
                               .body.toObject()
                               .value(u"data"_s)
                               .toArray()
                               .first()
                               .toObject()
                               .value(u"uuid"_s)
                               .toString();
        QVERIFY(!id.isEmpty());
        m_app = std::make_unique<WayTest::App>();
        m_app->root->move(0, 0);
        m_page = m_app->openWay(id, 10000);
        QVERIFY(m_page);
        QVERIFY(videoView());
        // A grid over the middle of the view: lit somewhere, and different a moment later.
        const auto sample = [&] {
            QWidget *view = videoView();
            const QRect area(view->mapToGlobal(QPoint(0, 0)), view->size());
            const QImage shot = screen();
            QList<QRgb> points;
            for (int i = 1; i < 8; ++i)
                for (int j = 1; j < 8; ++j)
                    points << shot.pixel(area.left() + area.width() * i / 8,
                                         area.top() + area.height() * j / 8);
            return points;
        };
        const auto lit = [](const QList<QRgb> &points) {
            return std::any_of(points.begin(), points.end(), [](QRgb p) { return qGray(p) > 40; });
        };
        QList<QRgb> before;
        QVERIFY2(waitUntil([&] { return lit(before = sample()); }, 10000), "the video area stays black");
        QVERIFY2(waitUntil([&] { return sample() != before; }, 5000), "the picture does not move");
    }

    void cleanup() {
        m_app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The preview is opened while its view still waits hidden on the page, as every page does.
    void pictureShowsWhenThePageOpens() {
        verifyPictureLoops();
        verifyControlBarVisible();
    }

    // What moves or hides the view after it has shown a picture.
    void pictureShowsAgain_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("reload: the view moves into new content") << u"reload"_s;
        QTest::newRow("language change: the content is rebuilt") << u"rebuild"_s;
        QTest::newRow("a covering screen closes") << u"cover"_s;
        QTest::newRow("the window is resized") << u"resize"_s;
        QTest::newRow("paused, then the window is resized") << u"paused resize"_s;
    }
    void pictureShowsAgain() {
        QFETCH(QString, what);
        verifyPictureLoops();
        if (what == u"reload") {
            const auto before = m_server.requests(u"/api/way/get"_s).size();
            m_page->reload();
            QVERIFY(waitUntil([&] { return m_server.requests(u"/api/way/get"_s).size() == before + 1; }));
            QVERIFY(waitUntil([&] { return m_page->findChild<QWidget *>(u"wayContent"_s); }));
        } else if (what == u"rebuild") {
            QPointer<QWidget> old = m_page->findChild<QWidget *>(u"wayContent"_s);
            m_page->rebuild();
            QVERIFY(waitUntil([&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return old.isNull();
            }));
        } else if (what == u"resize") {
            m_app->root->resize(900, 640);
        } else if (what == u"paused resize") {
            player()->pause();
            QVERIFY(waitUntil([&] { return !player()->isPlaying(); }));
            const auto still = pictureHues();
            m_app->root->resize(900, 640);
            // The same still picture, drawn to the new size of the view.
            TestSupport::expectQuiet(300);
            QCOMPARE(pictureHues(), still);
            player()->play();
        } else {
            m_page->findChild<QToolButton *>(u"mapButton"_s)->click();
            QVERIFY(waitUntil([&] { return m_app->router()->depth() == 2; }));
            QVERIFY(waitUntil([&] { return !player()->isPlaying(); }));
            QTest::qWait(300);
            m_app->router()->pop();
        }
        QVERIFY(waitUntil([&] { return player()->isPlaying(); }));
        verifyPictureLoops();
        verifyControlBarVisible();
    }
};

LORVANS_TEST_MAIN(WayPictureTest)
#include "tst_waypicture.moc"
