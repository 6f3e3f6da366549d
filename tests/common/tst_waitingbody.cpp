// Where a screen waits for a server that does not answer: after the delay the body says
// the server is slow and offers Retry and Back; Retry sends the request again, Back leaves
// the screen, and an answer that comes late replaces the message. The same on every
// screen that waits for its content.

#include "ApiFixture.h"
#include "ScreenTest.h"
#include "TestMain.h"

#include "main/LocaleProvider.h"
#include "main/Main.h"
#include "main/Router.h"
#include "main/Routes.h"
#include "pages/common/StaticPages.h"
#include "pages/common/WaitingBody.h"
#include "pages/index/Index.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;
using TestSupport::ScriptedAnswer;
using TestSupport::waitUntil;

namespace {

// The tests start the whole Main window against a scripted server, open one screen and look for
// the WaitingBody that is visible at that moment. Whether an answer is held back, never sent or
// given at once decides if the slow message is due. The delay is a static setting of WaitingBody:
// init() shortens it and cleanup() puts the standard value back. Answers have to be scripted
// before startApp(), because the index screen is already loaded during the start.
QJsonObject staticPageAnswer() {
    return QJsonObject{{u"log"_s, QString()},
                       {u"info"_s, u"ok"_s},
                       {u"data"_s, QJsonObject{{u"id"_s, 5},
                                               {u"title"_s, u"Rules"_s},
                                               {u"text"_s, u"<p>Be kind</p>"_s},
                                               {u"dt"_s, u"2024-05-01T08:30:00Z"_s},
                                               {u"type"_s, u"terms"_s}}}};
}

// An empty list is enough for the feed: the tests only ask whether the waiting ends, not what is
// listed.
QJsonObject feedAnswer() {
    return QJsonObject{{u"data"_s, QJsonArray{}}, {u"log"_s, QString()}, {u"pages"_s, 1}};
}

// The answer is complete but stays with the server until releaseHeld(), so the test decides how
// long the screen waits. Used with always(), it holds back the answer to a retry as well.
ScriptedAnswer held(const QJsonObject &body) {
    ScriptedAnswer a = ScriptedAnswer::json(200, body);
    a.held = true;
    return a;
}

} // namespace

// The base class brings m_server and an init() and cleanup() of its own. The slots of the same
// names below hide these and therefore have to call them.
class WaitingBodyTest : public ScreenTest {
    Q_OBJECT

    std::unique_ptr<Main> m_root;

    void startApp(const QString &language = u"en"_s) {
        // Installed before Main is built, so that the start already finds the language and the
        // token in the store.
        TestSupport::installRecordingStore(
            {{u"read_rules"_s, u"true"_s}, {u"language_code"_s, language}, {u"token"_s, u"t"_s}});
        m_root = std::make_unique<Main>();
        m_root->resize(1280, 720);
        m_root->show();
        m_root->start(u"/index"_s);
        QVERIFY(waitUntil([&] { return m_root->started(); }));
        LocaleProvider::shared().loadLocale();
    }
    Router *router() const { return m_root->router(); }
    // The waiting body the user sees, if any.
    WaitingBody *shownBody() const {
        // Searches the whole tree, which can also contain bodies on covered screens or bodies
        // already hidden; isVisible() leaves these out. Tests call this again in each wait because
        // bodies come and go with their screens.
        for (WaitingBody *body : m_root->findChildren<WaitingBody *>())
            if (body->isVisible())
                return body;
        return nullptr;
    }
    // Other names do nothing here: the feed is on screen after the start, and the projects are
    // selected inside Index by the test itself.
    void open(const QString &screen) {
        if (screen == u"static page"_s)
            openStaticPage(u"5"_s);
        else if (screen == u"way page"_s)
            router()->push(Locations::wayPage(u"w-1"_s));
    }

public:
    WaitingBodyTest()
        : ScreenTest({.server = Server::Scripted, .language = u"ru"_s}) {}

private slots:
    void init() {
        ScreenTest::init();
        // Set after the base init() and before any screen exists. The 150 ms keep the tests short.
        WaitingBody::setSlowAfterMs(150);
    }
    void cleanup() {
        // The window goes first, while what the base class provides is still there. The delay is
        // restored because it would otherwise carry over to whatever runs next in the process.
        m_root.reset();
        WaitingBody::setSlowAfterMs(WaitingBody::kSlowAfterMs);
        ScreenTest::cleanup();
    }

    void slowServerSaysSoAndRetries_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<bool>("canGoBack");
        // canGoBack is false for the feed and the projects, since both belong to the index screen
        // at the bottom of the stack, where Back has nowhere to go. The other two screens are
        // pushed on top of it.
        QTest::newRow("feed") << u"feed"_s << u"/api/way/all"_s << feedAnswer() << false;
        QTest::newRow("static page") << u"static page"_s << u"/api/stpage/get"_s << staticPageAnswer()
                                     << true;
        QTest::newRow("way page") << u"way page"_s << u"/api/way/get"_s << QJsonObject{{u"data"_s, 1}}
                                  << true;
        QTest::newRow("projects") << u"projects"_s << u"/api/project/all"_s
                                  << QJsonObject{{u"data"_s, QJsonArray{}},
                                                 {u"log"_s, QString()},
                                                 {u"info"_s, u"ok"_s}}
                                  << false;
    }
    void slowServerSaysSoAndRetries() {
        QFETCH(QString, screen);
        QFETCH(QString, path);
        QFETCH(QJsonObject, answer);
        QFETCH(bool, canGoBack);
        // On the other screens the feed must not be waiting as well, or shownBody() could return
        // the feed's body instead of the one under test.
        if (screen != u"feed"_s)
            ApiFixture::quietFeed(m_server);
        m_server.always(path, held(answer));
        startApp();
        if (screen == u"projects"_s) {
            // The projects are a part of the index screen and not a location of their own, so they
            // are reached through select() and not through the router.
            auto *index = qobject_cast<Index *>(router()->currentScreen());
            QVERIFY(index);
            index->select(1);
        } else {
            open(screen);
        }
        QVERIFY(waitUntil([&] { return m_server.requests(path).size() == 1; }));
        WaitingBody *body = nullptr;
        // The assignment inside the condition is intended: it keeps the body that ended the wait
        // for the checks that follow.
        QVERIFY(waitUntil([&] { return (body = shownBody()); }));
        QVERIFY(waitUntil([&] { return body->slowShown(); }));
        auto *text = body->findChild<QLabel *>(u"serverSlowText"_s);
        QVERIFY(text && text->isVisible());
        QCOMPARE(text->text(), u"The server is slow to answer"_s);
        QVERIFY(body->retryButton()->isVisible());
        QCOMPARE(body->retryButton()->text(), u"Retry"_s);
        QCOMPARE(body->backButton()->isVisible(), canGoBack);

        // Retry: the request goes again and the spinner stands alone until the delay passes anew.
        body->retryButton()->click();
        // Checked right after the click, before events run again, so Retry itself has to take the
        // message away. The same body object is then expected to show it a second time.
        QVERIFY(!body->slowShown());
        QVERIFY(waitUntil([&] { return m_server.requests(path).size() == 2; }));
        QVERIFY(waitUntil([&] { return body->slowShown(); }));

        // The answers come after all: what they bring replaces the message.
        m_server.releaseHeld();
        QVERIFY(waitUntil([&] { return !shownBody(); }));
    }

    void aPromptAnswerNeverShowsTheMessage() {
        ApiFixture::quietFeed(m_server);
        m_server.always(u"/api/stpage/get"_s, ScriptedAnswer::json(200, staticPageAnswer()));
        // Longer than the 150 ms from init(), so that a prompt answer has ample time to arrive
        // before the delay is over.
        WaitingBody::setSlowAfterMs(400);
        startApp();
        open(u"static page"_s);
        QVERIFY(waitUntil([&] { return m_server.requests(u"/api/stpage/get"_s).size() == 1; }));
        QVERIFY(waitUntil([&] { return !shownBody(); }));
        // Longer than the delay of 400 ms, so a timer that was not stopped by the answer would
        // fire within this time.
        TestSupport::expectQuiet(600);
        // A body may still exist after the answer, but then it must not be visible with the
        // message on it.
        for (WaitingBody *body : m_root->findChildren<WaitingBody *>())
            QVERIFY(!body->slowShown() || !body->isVisible());
        QCOMPARE(m_server.requests(u"/api/stpage/get"_s).size(), 1);
    }

    void backLeavesTheScreen() {
        ApiFixture::quietFeed(m_server);
        m_server.always(u"/api/way/get"_s, ScriptedAnswer::never());
        startApp();
        open(u"way page"_s);
        // Depth 2 is the index screen with the way page on top, so Back has a screen to return to.
        QVERIFY(waitUntil([&] { return router()->depth() == 2; }));
        WaitingBody *body = nullptr;
        // The body is looked up again on each try, and a null result is caught before slowShown()
        // is called.
        QVERIFY(waitUntil([&] { return (body = shownBody()) && body->slowShown(); }));
        QVERIFY(body->backButton()->isVisible());
        QCOMPARE(body->backButton()->text(), u"Back"_s);
        body->backButton()->click();
        QVERIFY(waitUntil([&] { return router()->depth() == 1; }));
        QCOMPARE(router()->currentLocation(), u"/index"_s);
    }

    void russianTexts() {
        ApiFixture::quietFeed(m_server);
        m_server.always(u"/api/stpage/get"_s, ScriptedAnswer::never());
        // The language comes from the store this call installs; the other tests use the default,
        // English.
        startApp(u"ru"_s);
        open(u"static page"_s);
        WaitingBody *body = nullptr;
        QVERIFY(waitUntil([&] { return (body = shownBody()) && body->slowShown(); }));
        QCOMPARE(body->findChild<QLabel *>(u"serverSlowText"_s)->text(), u"Сервер долго не отвечает"_s);
        QCOMPARE(body->retryButton()->text(), u"Повторить"_s);
        QCOMPARE(body->backButton()->text(), u"Назад"_s);
    }
};

LORVANS_TEST_MAIN(WaitingBodyTest)
#include "tst_waitingbody.moc"
