// Static pages from the emulator: the pages the application links to, in both
// languages, with their dates; their links reach the launcher; an unknown id shows
// the error text.

#include "Emulator.h"
#include "ScreenTest.h"
#include "StaticTestSupport.h"
#include "TestMain.h"

#include "api/HttpClient.h"
#include "generated/S.h"
#include "theme/AppBar.h"

#include <QLabel>

using namespace Qt::StringLiterals;
using StaticTest::App;
using TestSupport::waitUntil;

// Opens static pages by id in the real application root, with the emulator as the server, and
// compares title, text, date, requests and launched links with what it should serve. Cases go
// through open(), which builds an App for one language and waits until the page has left its
// loading phase, whether it succeeded or failed. Launched URLs gather in m_launched and requests
// in m_emulator, and init empties both so that counts belong to a single data row. cleanup takes
// the App down before it restores the shared locale.
class StaticEmulatorTest : public ScreenTest {
    Q_OBJECT

    QList<QUrl> m_launched;
    // The launcher that App installs writes to m_launched through a plain pointer, so the list is
    // a member that outlives each App.
    std::unique_ptr<App> m_app;

    // Gives nullptr when the screen does not appear or is still loading at the time limit. A
    // failed page is returned like a good one, so callers look at browser() or the phase. The page
    // lives no longer than m_app.
    StaticPage *open(const QString &id, const QString &language) {
        m_app = std::make_unique<App>(language, &m_launched);
        // Loaded before the page opens, so that the page is built with the texts of the wanted
        // language.
        S::load(language);
        StaticPage *page = m_app->open(id);
        if (!page || !m_app->waitShown(page))
            return nullptr;
        return page;
    }

public:
    StaticEmulatorTest()
        : ScreenTest({.server = Server::Emulator, .language = {}}) {}

private slots:
    void initTestCase() {
        // The emulator's dates carry a zone; a reader in UTC reads them as they stand.
        qputenv("TZ", "UTC");
        // Called after the zone is set, so everything the base class starts already runs in UTC.
        ScreenTest::initTestCase();
    }
    void init() {
        ScreenTest::init();
        // A URL left from the row before would end the wait in linksReachTheLauncher at once.
        m_launched.clear();
        m_emulator.clearRequests();
    }
    void cleanup() {
        // The screens go before the locale changes and before the base class cleans up what they
        // were using.
        m_app.reset();
        QCoro::waitFor(LocaleProvider::shared().setLocale(u"ru"_s));
        ScreenTest::cleanup();
    }

    // Ids 2 and 6 are the same policy in two languages. The date follows the language too: 9:00 AM
    // in English is 09:00 in Russian.
    void pages_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("date");
        QTest::newRow("policy en") << u"2"_s << u"en"_s << u"Privacy Policy"_s << u"1. Who we are"_s
                                   << u"Monday, April 15, 2024 9:00 AM"_s;
        QTest::newRow("policy ru") << u"6"_s << u"ru"_s << u"Политика конфиденциальности"_s << u"1. Кто мы"_s
                                   << u"понедельник, 15 апреля 2024 г. 09:00"_s;
        QTest::newRow("offer en") << u"8"_s << u"en"_s << u"Public Offer and License Agreement"_s
                                  << u"Part A. Public offer"_s << u"Saturday, April 20, 2024 12:00 PM"_s;
        QTest::newRow("terms ru") << u"10"_s << u"ru"_s << u"Пользовательское соглашение"_s << u"1. Термины"_s
                                  << u"понедельник, 15 апреля 2024 г. 09:00"_s;
        QTest::newRow("about, both") << u"1"_s << u"en"_s << u"О приложении / About"_s << u"Lorvans"_s
                                     << u"Wednesday, May 1, 2024 8:30 AM"_s;
    }
    void pages() {
        QFETCH(QString, id);
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QString, heading);
        QFETCH(QString, date);
        StaticPage *page = open(id, language);
        QVERIFY(page);
        // A failed page has no browser; its error text then becomes the message of the test.
        QVERIFY2(page->browser(), qPrintable(page->errorText()));
        QCOMPARE(page->findChild<AppBar *>()->titleLabel()->text(), title);
        const QString text = StaticTest::pageText(page->browser());
        // The heading must be the very first text of the document; 80 characters are enough to
        // show what stood there instead.
        QVERIFY2(text.startsWith(heading), qPrintable(text.left(80)));
        QCOMPARE(StaticTest::lastLine(page->browser()), date);
        const auto requests = m_emulator.requests(u"/api/stpage/get"_s);
        // Exactly one request: opening a page must not fetch it twice.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().target, u"/api/stpage/get?id="_s + id);
    }

    // The visible text and the target differ: the mail link shows a bare address, while its URL
    // carries mailto:.
    void linksReachTheLauncher_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QUrl>("url");
        QTest::newRow("mail") << u"privacy@lorvans.example"_s << QUrl(u"mailto:privacy@lorvans.example"_s);
        QTest::newRow("web") << u"lorvans.example"_s << QUrl(u"https://lorvans.example"_s);
    }
    void linksReachTheLauncher() {
        QFETCH(QString, link);
        QFETCH(QUrl, url);
        StaticPage *page = open(u"2"_s, u"en"_s);
        QVERIFY(page && page->browser());
        QVERIFY(StaticTest::clickLink(page->browser(), link));
        QVERIFY(waitUntil([&] { return !m_launched.isEmpty(); }));
        QCOMPARE(m_launched, QList<QUrl>{url});
        // The launcher answers true here, so no failure message may appear.
        QVERIFY(m_app->snack().isEmpty());
    }

    // One id is a well-formed number without a page, the other is no number; both must end in the
    // same failed state.
    void unknownIdShowsTheErrorText_data() {
        QTest::addColumn<QString>("id");
        QTest::newRow("no such page") << u"999"_s;
        QTest::newRow("not a number") << u"abc"_s;
    }
    void unknownIdShowsTheErrorText() {
        QFETCH(QString, id);
        StaticPage *page = open(id, u"en"_s);
        QVERIFY(page);
        QCOMPARE(page->state()->phase(), StaticPageState::Phase::Failed);
        QVERIFY(!page->errorText().isEmpty());
        QVERIFY(page->findChild<QLabel *>(u"pageError"_s)->isVisible());
        // The error label stands in place of the document, not beside an empty one.
        QVERIFY(!page->browser());
    }
};

LORVANS_TEST_MAIN(StaticEmulatorTest)
#include "tst_static_emulator.moc"
