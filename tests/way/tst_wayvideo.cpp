// The way page's preview with the host's real player (QtMultimedia): muted
// start, pause while covered or minimized, resume only after the map of the
// surroundings and the hiding page.

#include "ApiFixture.h"
#include "ScreenTest.h"
#include "TestMain.h"
#include "WayTestSupport.h"

#include "classes/ShareLink.h"
#include "pages/common/NotBuiltPage.h"
#include "pages/upload/PostProvider.h"
#include "pages/way/WayPage.h"
#include "pages/way/WayPageState.h"

#include <QAbstractButton>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using TestSupport::ScriptedAnswer;
using TestSupport::waitUntil;

// Drives a real way page in a real window and checks when its preview plays. init() scripts the
// server's answer around a locally made clip, opens the page and returns only once the player is
// playing, so the test functions start from that state. Tests that put a screen over the page
// share coverAndReturn(); the others act on the window, the controls or the page's lifetime
// directly. m_page is a guarded pointer, so the tests that leave the page can wait for it to turn
// null. The clip is made once for the run, while the application is rebuilt around every test.
class WayVideoTest : public ScreenTest {
    Q_OBJECT

    QTemporaryDir m_dir;
    // A file: address of the clip inside m_dir; the directory is a member, so the clip outlives
    // the separate tests.
    QString m_clipUrl;
    std::unique_ptr<WayTest::App> m_app;
    QPointer<WayPage> m_page;

    // Copies the stock preview and replaces only its "file" entry, so the remaining preview fields
    // keep the values other way tests use.
    QJsonObject answer() const {
        QJsonObject preview = WayTest::wayAnswer().value(u"data"_s).toObject().value(u"preview"_s).toObject();
        preview.insert(u"file"_s, m_clipUrl);
        return WayTest::wayAnswer({{u"auth"_s, true}, {u"staff"_s, true}}, {{u"preview"_s, preview}});
    }

    // Asks the page's state anew on each call instead of keeping a pointer, so a check made after
    // a reload looks at the current player. m_page must not be null here.
    VideoPlayer *player() const { return m_page->state()->player(); }

    // Opens the page, waits until it plays, then runs open() and checks the player is
    // paused while the pushed screen stands and playing (or not) after it closes.
    void coverAndReturn(const std::function<void()> &open, const QString &screen, bool resumes) {
        // The click only starts the navigation; depth 2, the way page plus one screen above it,
        // tells that the push has happened.
        open();
        QVERIFY(waitUntil([&] { return m_app->router()->depth() == 2; }));
        if (!screen.isEmpty()) {
            // A placeholder by the screen it stands for, a built screen by its class.
            QWidget *top = m_app->router()->currentScreen();
            const auto *placeholder = qobject_cast<NotBuiltPage *>(top);
            QCOMPARE(placeholder ? placeholder->screenName()
                                 : QString::fromUtf8(top->metaObject()->className()),
                     screen);
        }
        // Pausing may come a little after the push, hence the wait. The second look after the
        // quiet spell catches a player that stops and then starts again.
        QVERIFY(waitUntil([&] { return !player()->isPlaying(); }));
        TestSupport::expectQuiet(300);
        QVERIFY(!player()->isPlaying());
        m_app->router()->pop();
        if (resumes) {
            // A resume can be polled for, but its absence cannot: straight after pop() the player
            // is still paused in both cases. The other branch therefore lets time pass before it
            // looks.
            QVERIFY(waitUntil([&] { return player()->isPlaying(); }));
        } else {
            TestSupport::expectQuiet(300);
            QVERIFY(!player()->isPlaying());
        }
    }

public:
    WayVideoTest()
        : ScreenTest({.server = Server::Scripted, .language = u"ru"_s}) {}

private slots:
    // A skip here skips the whole run, so a machine without a usable ffmpeg reports no failures.
    // The factory check makes sure that the pages opened later get the host's player.
    void initTestCase() {
        ScreenTest::initTestCase();
        QVERIFY(m_dir.isValid());
        const QString clip = WayTest::makeClip(m_dir);
        if (clip.isEmpty())
            QSKIP("ffmpeg could not make a clip");
        m_clipUrl = QUrl::fromLocalFile(clip).toString();
        WayTest::installHostVideo();
        QVERIFY(Facilities::videoPlayerFactory());
    }
    void init() {
        ScreenTest::init();
        // Has to be scripted before openWay(), because opening the page is what requests this
        // address.
        m_server.always(u"/api/way/get"_s, ScriptedAnswer::json(200, answer()));
        m_app = std::make_unique<WayTest::App>(QHash<QString, QString>{{u"project_id"_s, u"p"_s}});
        S::load(u"en"_s);
        m_page = m_app->openWay(u"w-1"_s);
        QVERIFY(m_page);
        QVERIFY(player());
        // Ten seconds are allowed because the player has to load the clip first. Without this
        // wait, a later "not playing" check could pass on a player that had never started.
        QVERIFY(waitUntil([&] { return player()->isPlaying(); }, 10000));
    }
    // The application goes first, while the fixture's server and settings that its pages may use
    // still stand.
    void cleanup() {
        m_app.reset();
        ScreenTest::cleanup();
    }

    void startsMutedInThePage() {
        QVERIFY(player()->isMuted());
        QWidget *box = m_page->findChild<QWidget *>(u"playerBox"_s);
        QVERIFY(box);
        // The video has to be embedded in the page's own box, not shown in a window of its own.
        QVERIFY(box->isAncestorOf(player()->widget()));
        QVERIFY(box->height() <= int(playerHeightForWidth(m_app->root->width())));
    }

    // The player's control bar stands in the visible part of the page, above the sale panel,
    // without scrolling; where the room allows, the player keeps playerHeight's height.
    void controlsAreReachableWithoutScrolling_data() {
        // The sizes mix wide, low and narrow windows, since the wanted height depends on the width
        // while the room for it depends on the height.
        QTest::addColumn<QSize>("window");
        QTest::newRow("1280x720") << QSize(1280, 720);
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("1000x600") << QSize(1000, 600);
        QTest::newRow("500x900") << QSize(500, 900);
    }
    void controlsAreReachableWithoutScrolling() {
        QFETCH(QSize, window);
        m_app->root->resize(window);
        // The resize reaches the page through the layout, so measuring earlier could still see the
        // old geometry.
        QVERIFY(waitUntil(
            [&] { return m_page->width() == window.width() && m_page->height() == window.height(); }));
        auto *scroll = m_page->findChild<QScrollArea *>(u"wayScroll"_s);
        QVERIFY(scroll);
        QVERIFY(m_page->findChild<QWidget *>(u"salePanel"_s)); // the way is on sale
        QWidget *box = m_page->findChild<QWidget *>(u"playerBox"_s);
        auto *controls = player()->widget()->findChild<QToolButton *>(u"playPause"_s);
        QVERIFY(controls);
        // Gives the button's rectangle in viewport coordinates, where being contained in the
        // viewport's rectangle means being wholly in view. It is a function because the layout may
        // still move between two polls.
        const auto bar = [&] {
            return QRect(controls->mapTo(scroll->viewport(), QPoint(0, 0)), controls->size());
        };
        const bool reachable =
            waitUntil([&] { return controls->isVisible() && scroll->viewport()->rect().contains(bar()); });
        QVERIFY2(reachable,
                 qPrintable(u"control bar %1,%2 %3x%4 in a viewport %5 high, player %6"_s.arg(bar().x())
                                .arg(bar().y())
                                .arg(bar().width())
                                .arg(bar().height())
                                .arg(scroll->viewport()->height())
                                .arg(box->height())));
        const QRect viewport = scroll->viewport()->rect();
        // A value of 0 shows that the button was in view at the top of the page, not because
        // something had scrolled to it.
        QCOMPARE(scroll->verticalScrollBar()->value(), 0);
        const int wanted = int(playerHeightForWidth(window.width()));
        // The box takes the wanted height unless the viewport is lower. If 560 were wanted in a
        // viewport 430 high, the box would have to be 430; in one 700 high it would stay 560.
        QCOMPARE(box->height(), std::min(wanted, viewport.height()));
        // It can be reached: a click on it pauses.
        QVERIFY(player()->isPlaying());
        QTest::mouseClick(controls, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !player()->isPlaying(); }));
    }

    void mapResumes() {
        coverAndReturn([&] { m_page->findChild<QToolButton *>(u"mapButton"_s)->click(); }, u"MapModule"_s,
                       true);
    }

    void hidingPageResumes() {
        coverAndReturn([&] { m_page->findChild<QToolButton *>(u"menuButton"_s)->click(); },
                       u"HiddenDataPage"_s, true);
    }

    void channelDoesNotResume() {
        // The empty name leaves out the check of which screen was pushed; only the depth is
        // checked.
        coverAndReturn([&] { m_page->findChild<QAbstractButton *>(u"userWidget"_s)->click(); }, QString(),
                       false);
    }

    void editDoesNotResumeAndReloadsWhenSaved() {
        // Counted before the edit page opens, so the later comparison also proves that opening and
        // closing it requested nothing. If this is 1, the count after the save has to be exactly
        // 2.
        const int before = int(m_server.requests(u"/api/way/get"_s).size());
        coverAndReturn([&] { m_page->findChild<QToolButton *>(u"editButton"_s)->click(); }, u"ChangePage"_s,
                       false);
        // The queue tells when the server took the edit.
        QVERIFY(PostProvider::instance());
        // Emitting the signal by hand stands for a finished upload; it carries this page's way id.
        emit PostProvider::instance()->contentChanged(m_page->state()->wayId());
        QVERIFY(waitUntil([&] { return m_server.requests(u"/api/way/get"_s).size() == before + 1; }));
        QVERIFY(waitUntil([&] { return m_page->findChild<QWidget *>(u"wayContent"_s); }));
        // The same address is not opened again, so the paused video stays paused in the new content.
        TestSupport::expectQuiet(300);
        QVERIFY(!player()->isPlaying());
        // After the reload the player's view has to sit in the box the page has now.
        QVERIFY(m_page->findChild<QWidget *>(u"playerBox"_s)->isAncestorOf(player()->widget()));
    }

    void cartPausesWhileOpen() {
        coverAndReturn([&] { m_page->findChild<QToolButton *>(u"cartButton"_s)->click(); }, u"CartPage"_s,
                       false);
    }

    void minimizedPauses() {
        // No screen is pushed here, so coverAndReturn() does not fit: the window state alone has
        // to pause the player, and restoring it must leave the player paused.
        m_app->root->setWindowState(Qt::WindowMinimized);
        QVERIFY(waitUntil([&] { return !player()->isPlaying(); }));
        m_app->root->setWindowState(Qt::WindowNoState);
        TestSupport::expectQuiet(300);
        QVERIFY(!player()->isPlaying());
    }

    // Over HTTP the preview is downloaded once for the run: the loops play it from its
    // file, and the page opened again finds it there.
    void previewDownloadedOncePerRun() {
        // Turns the address back into a path, so the same clip can be served as the body of an
        // HTTP answer.
        QFile clipFile(QUrl(m_clipUrl).toLocalFile());
        QVERIFY(clipFile.open(QIODevice::ReadOnly));
        ScriptedAnswer clip;
        clip.headers = {{"Content-Type", "video/webm"}, {"Accept-Ranges", "bytes"}};
        clip.body = clipFile.readAll();
        m_server.always(u"/media/loop.webm"_s, clip);
        QJsonObject preview = WayTest::wayAnswer().value(u"data"_s).toObject().value(u"preview"_s).toObject();
        preview.insert(u"file"_s, QString(m_server.origin() + u"/media/loop.webm"_s));
        // Takes the place of the answer from init(), whose preview points at the local file and
        // would never ask the server for media.
        m_server.always(u"/api/way/get"_s,
                        ScriptedAnswer::json(200, WayTest::wayAnswer({}, {{u"preview"_s, preview}})));
        // Counts each request for the clip, so a player fetching it again for a loop or a seek
        // would raise the number.
        const auto gets = [&] { return m_server.requests(u"/media/loop.webm"_s).size(); };

        m_page = m_app->openWay(u"w-http"_s);
        QVERIFY(m_page);
        QVERIFY(waitUntil([&] { return player()->isPlaying(); }, 10000));
        // Two loops of the two-second clip: the position falls back to the start twice.
        int loops = 0;
        qint64 last = 0;
        QVERIFY(waitUntil(
            [&] {
                const qint64 now = player()->position();
                // Only a fall of more than 500 ms counts as a loop. From 1900 to 40, 540 is below
                // 1900 and counts; from 1000 to 990, 1490 is not below 1000, so small jitter is
                // ignored.
                if (now + 500 < last)
                    ++loops;
                last = now;
                return loops >= 2;
            },
            20000));
        QCOMPARE(gets(), 1);

        m_app->router()->go(u"/"_s);
        // Objects given to deleteLater() wait for an event loop to take them, so their deletion is
        // delivered by hand on each poll. Once m_page is null, the next openWay() cannot be
        // answered by the old page.
        QVERIFY(waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return m_page.isNull();
        }));
        m_page = m_app->openWay(u"w-http"_s);
        QVERIFY(m_page);
        QVERIFY(waitUntil([&] { return player()->isPlaying(); }, 10000));
        // A moving position shows that the clip really runs the second time, not just that the
        // player says so.
        QVERIFY(waitUntil([&] { return player()->position() > 500; }, 10000));
        QCOMPARE(gets(), 1);
    }

    void closingThePageReleasesThePlayer() {
        // Taken before leaving, because player() goes through m_page, which is null by the time
        // the view is checked.
        QPointer<QWidget> view = player()->widget();
        m_app->router()->go(u"/"_s);
        QVERIFY(waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return m_page.isNull();
        }));
        QVERIFY(view.isNull());
    }
};

LORVANS_TEST_MAIN(WayVideoTest)
#include "tst_wayvideo.moc"
