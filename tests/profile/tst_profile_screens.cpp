// The profile module and the screens reached from it, against a scripted server:
// the sign-in gate, the channel page's paging and filters, the profile editor,
// logout and deletion, the information menu and the links a profile may carry.

#include "ApiFixture.h"
#include "ScreenTest.h"
#include "ScriptedServer.h"
#include "TestMain.h"
#include "TestSupport.h"

#include "api/ApiPostBloc.h"
#include "api/HttpClient.h"
#include "api/Urls.h"
#include "controls/SimpleButton.h"
#include "controls/TextFieldWidget.h"
#include "facilities/Facilities.h"
#include "facilities/ShareSheet.h"
#include "facilities/UrlLauncher.h"
#include "generated/S.h"
#include "main/LocaleProvider.h"
#include "main/Main.h"
#include "main/Router.h"
#include "pages/account/Login.h"
#include "pages/common/AccountGate.h"
#include "pages/common/LorvanListModel.h"
#include "pages/common/NameBigWidget.h"
#include "pages/common/NotBuiltPage.h"
#include "pages/common/PostGridView.h"
#include "pages/index/Index.h"
#include "pages/map/MapModule.h"
#include "pages/map/MapModuleState.h"
#include "pages/profile/ChangeProfilePage.h"
#include "pages/profile/ChangeProfilePageState.h"
#include "pages/profile/InfoPage.h"
#include "pages/profile/Profile.h"
#include "pages/profile/ProfileMenu.h"
#include "pages/profile/SelectProfile.h"
#include "pages/profile/SelectProfileState.h"
#include "pages/profile/SettingMenuState.h"
#include "pages/profile/Settings.h"
#include "pages/profile/widgets/ChannelHeader.h"
#include "pages/profile/widgets/ProfileMenuButton.h"
#include "pages/static/StaticPage.h"
#include "theme/SnackBar.h"

#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>

using namespace Qt::StringLiterals;
using TestSupport::ScriptedAnswer;
using TestSupport::ScriptedServer;
using TestSupport::waitUntil;

namespace {

// Builds the tiles of one page. The page number goes into the uuid, so page 9 starts with "w-9-0"
// and a test can tell which answer filled the list. A count of 0 gives an empty array.
QJsonArray tiles(int page, int count) {
    QJsonArray out;
    for (int i = 0; i < count; ++i)
        out.append(
            QJsonObject{{u"uuid"_s, u"w-%1-%2"_s.arg(page).arg(i)}, {u"street"_s, u"Street %1"_s.arg(i)}});
    return out;
}

// The answer carries the number of pages but not its own: "page" just marks the uuids of the
// tiles. Tests that count rows rely on "count", 12 unless given.
QJsonObject profileAnswer(QJsonObject data, int page, int pages, int count = 12) {
    return {{u"data"_s, data}, {u"ways"_s, tiles(page, count)}, {u"pages"_s, pages}};
}

// A profile with the texts the channel header shows. Tests that need another value change their
// own copy of it.
QJsonObject fullData() {
    return {{u"name"_s, u"Anna Petrova"_s},
            {u"username"_s, u"anna"_s},
            {u"public_email"_s, u"anna@example.com"_s},
            {u"site"_s, u"https://anna.example.com"_s},
            {u"about"_s, u"Winter roads of the north."_s}};
}

// Stands in for the system's launcher, so no browser or mail program opens. The address is logged
// before it is judged, so an empty log means that the page refused it earlier and never called
// launch().
class RecordingLauncher final : public UrlLauncher {
public:
    explicit RecordingLauncher(QList<QUrl> *log)
        : m_log(log) {}
    QCoro::Task<bool> launch(QUrl url) override {
        m_log->append(url);
        co_return isLaunchableUrl(url);
    }
    // Borrowed, not owned: the log belongs to the test object, while the launcher itself is handed
    // over to Facilities.
    QList<QUrl> *m_log;
};

// Keeps the shared text in a list in place of opening the system's sheet; like the launcher, it
// writes to a log owned by the test object.
class RecordingShare final : public ShareSheet {
public:
    explicit RecordingShare(QStringList *log)
        : m_log(log) {}
    QCoro::Task<> share(QString text) override {
        m_log->append(text);
        co_return;
    }
    QStringList *m_log;
};

} // namespace

// Each test runs the real main window at a chosen location with chosen stored values. Answers are
// scripted on m_server, start() opens the window, and the checks read the router's current screen,
// the snack bar, the recorded requests and the two logs.
class ProfileScreensTest : public ScreenTest {
    Q_OBJECT

    std::unique_ptr<Main> m_root;
    // Not owned here. start() points it at the store it installs, and the sign-out tests read it
    // to see which values are left.
    TestSupport::RecordingSettingsStore *m_store = nullptr;
    // Filled by the launcher that start() installs. It lives in the test object so that it stays
    // valid while the launcher holds its address.
    QList<QUrl> m_launched;
    QStringList m_shared;

    // Opens the main window at a location with the given stored values. The hash is taken by value
    // because two entries are added to it; insert() replaces, so a test cannot pick another
    // language through "stored".
    void start(const QString &location, QHash<QString, QString> stored = {}) {
        stored.insert(u"read_rules"_s, u"true"_s);
        stored.insert(u"language_code"_s, u"en"_s);
        m_store = TestSupport::installRecordingStore(stored);
        // Both replacements go in before the window is built, so no screen can reach the system's
        // own launcher or share sheet.
        Facilities::setUrlLauncher(std::make_unique<RecordingLauncher>(&m_launched));
        Facilities::setShareSheet(std::make_unique<RecordingShare>(&m_shared));
        m_root = std::make_unique<Main>();
        m_root->resize(1280, 720);
        m_root->show();
        m_root->start(location);
        LocaleProvider::shared().loadLocale(); // as start-up does
        // A failing QVERIFY leaves just this helper, and the calling test would run on. That is
        // why tests check the screen pointer again after start().
        QVERIFY(waitUntil([&] { return m_root->started(); }));
    }
    // Null when another kind of screen is in front, which lets the same call serve as a condition
    // for waitUntil and as a check.
    template <typename T> T *current() const { return qobject_cast<T *>(m_root->router()->currentScreen()); }
    QString snack() const { return m_root->snackBarHost()->currentText(); }

    // The feed's page, so that the main screen stays quiet behind the tests.
    void quietFeed() { ApiFixture::quietFeed(m_server); }

    // Opens the profile as a module of the main screen, at index 4. A token is stored whatever the
    // server will say, so the tests show that the answer, not the token, decides what appears.
    // Null if the main screen or the module is of another type.
    Profile *openProfileModule() {
        start(u"/index"_s, {{u"token"_s, u"tok"_s}});
        auto *index = current<Index>();
        if (!index)
            return nullptr;
        index->select(4);
        return qobject_cast<Profile *>(index->currentModule());
    }

    // Works on the query as it was sent, still percent-encoded. An ampersand inside a value is
    // "%26" there and so does not split the value in two.
    static QUrlQuery query(const TestSupport::RecordedRequest &r) {
        return QUrlQuery(QString::fromLatin1(r.rawQuery));
    }
    // Writes each channel request as page and filter, so page=2 with type=-1 becomes "2/-1".
    // Comparing the whole list checks number, order and filter at once.
    QStringList channelQueries() const {
        QStringList out;
        for (const auto &r : m_server.requests(u"/api/user/profile"_s)) {
            const QUrlQuery q = query(r);
            out << q.queryItemValue(u"page"_s) + u'/' + q.queryItemValue(u"type"_s);
        }
        return out;
    }

public:
    ProfileScreensTest()
        : ScreenTest({.server = Server::Scripted}) {}

private slots:
    void init() {
        // The base class is set up before the feed is scripted on its server. The logs are emptied
        // because one test object serves all tests and data rows, and old entries would be counted
        // again.
        ScreenTest::init();
        quietFeed();
        m_launched.clear();
        m_shared.clear();
    }
    void cleanup() {
        // The window goes before the base class cleans up, so no screen is left running while the
        // fixture is taken down.
        m_root.reset();
        ScreenTest::cleanup();
    }

    void moduleFollowsTheAnswer_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("expected");
        QTest::newRow("signed in") << u"200"_s << u"menu"_s;
        QTest::newRow("nobody signed in") << u"401"_s << u"login"_s;
        // For this row "expected" is not a screen but the end of the error label's text, and the
        // test's last branch compares it that way.
        QTest::newRow("server error") << u"500"_s << u" | 500"_s;
        // The status is 200 but "data" is the number 5 instead of an object. The menu must still
        // open, with an empty name under its title.
        QTest::newRow("wrong shape") << u"shape"_s << u"menu"_s;
    }
    void moduleFollowsTheAnswer() {
        QFETCH(QString, how);
        QFETCH(QString, expected);
        if (how == u"200")
            m_server.enqueue(u"/api/user/my"_s,
                             ScriptedAnswer::json(200, QJsonObject{{u"data"_s, fullData()}}));
        else if (how == u"401")
            m_server.enqueue(
                u"/api/user/my"_s,
                ScriptedAnswer::json(
                    401, QJsonObject{{u"detail"_s, u"Authentication credentials were not provided."_s}}));
        else if (how == u"500")
            m_server.enqueue(u"/api/user/my"_s, ScriptedAnswer::text(500, "<html>oops</html>"));
        else
            m_server.enqueue(u"/api/user/my"_s, ScriptedAnswer::json(200, QJsonObject{{u"data"_s, 5}}));
        Profile *profile = openProfileModule();
        QVERIFY(profile);
        QVERIFY(waitUntil([&] { return !m_server.requests(u"/api/user/my"_s).isEmpty(); }));
        // The id -1 asks for the profile of whoever is signed in.
        QCOMPARE(query(m_server.requests(u"/api/user/my"_s).first()).queryItemValue(u"id"_s), u"-1"_s);
        if (expected == u"menu") {
            ProfileMenu *menu = nullptr;
            QVERIFY(
                waitUntil([&] { return (menu = qobject_cast<ProfileMenu *>(profile->gate()->current())); }));
            auto *header = menu->findChild<NameBigWidget *>(u"profileHeader"_s);
            QCOMPARE(header->title(), u"Profile"_s);
            // The name comes from the answer, so the row with the wrong shape, which has none,
            // leaves the subtitle empty.
            QCOMPARE(header->subtitle(), how == u"200" ? u"Anna Petrova"_s : QString());
            QCOMPARE(menu->findChildren<ProfileMenuButton *>().size(), 7);
            QCOMPARE(menu->findChild<ProfileMenuButton *>(u"uploadRaw"_s)->text(), u"Upload RAW"_s);
        } else if (expected == u"login") {
            QVERIFY(waitUntil([&] { return qobject_cast<Login *>(profile->gate()->current()); }));
        } else {
            QLabel *error = nullptr;
            // Waits for the label itself, since it need not exist before the error has arrived.
            QVERIFY(waitUntil([&] { return (error = profile->findChild<QLabel *>(u"gateError"_s)); }));
            QVERIFY2(error->text().endsWith(expected), qPrintable(error->text()));
        }
    }

    void channelPagesUntilTheLast() {
        // The same answer serves all three pages, so the uuids repeat from page to page. The count
        // of 36 further down therefore also shows that repeated ids are not dropped.
        m_server.always(u"/api/user/profile"_s, ScriptedAnswer::json(200, profileAnswer(fullData(), 1, 3)));
        // A crafted id stays one value.
        start(u"/user/profile?id=u%261%2F..%20%D1%8F"_s);
        SelectProfile *page = current<SelectProfile>();
        QVERIFY(page);
        QVERIFY(waitUntil([&] { return page->state()->ways()->rowCount() == 12; }));
        const QUrlQuery first = query(m_server.requests(u"/api/user/profile"_s).first());
        // FullyDecoded is needed because the default form may leave escapes as they are. Traced:
        // %26 gives the ampersand, %2F the slash, %20 the space and %D1%8F one Cyrillic letter.
        QCOMPARE(first.queryItemValue(u"id"_s, QUrl::FullyDecoded), u"u&1/.. я"_s);
        QCOMPARE(channelQueries().first(), u"1/-1"_s);
        // Scrolling to the end asks for page 2, then page 3, and nothing after that.
        for (int i = 0; i < 6; ++i) {
            // New rows raise the maximum, so going to the end again moves the bar and asks for the
            // next page. Two turns could be enough for pages 2 and 3; the spare ones show that the
            // list stops asking after the last page.
            QScrollBar *bar = page->grid()->verticalScrollBar();
            bar->setValue(bar->maximum());
            QTest::qWait(60);
        }
        // Three pages of 12 tiles make 36.
        QVERIFY(waitUntil([&] { return page->state()->ways()->rowCount() == 36; }));
        TestSupport::expectQuiet(100);
        QCOMPARE(channelQueries(), (QStringList{u"1/-1"_s, u"2/-1"_s, u"3/-1"_s}));
        // The header shows the answer's texts; another user's page has no pencil.
        QVERIFY(
            page->findChild<QLabel *>(u"channelAbout"_s)->text().startsWith(u"Winter roads of the north."_s));
        QVERIFY(!page->findChild<QToolButton *>(u"editProfile"_s)->isVisibleTo(page));
        QTest::mouseClick(page->findChild<QToolButton *>(u"shareButton"_s), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !m_shared.isEmpty(); }));
        // The link has to be encoded again on its way out: the shared text ends exactly as the
        // location that was opened, not with the decoded id.
        QVERIFY2(m_shared.first().endsWith(u"/user/profile?id=u%261%2F..%20%D1%8F"_s),
                 qPrintable(m_shared.first()));
        // The map button opens this user's map, which asks for the user's ways by the same id.
        QTest::mouseClick(page->findChild<QToolButton *>(u"mapButton"_s), Qt::LeftButton);
        MapModule *map = nullptr;
        QVERIFY(waitUntil([&] { return (map = current<MapModule>()); }));
        // The map gets the decoded id. Passing the encoded form on would ask for a user who does
        // not exist.
        QCOMPARE(map->state()->userId(), std::optional<QString>(u"u&1/.. я"_s));
        QVERIFY(waitUntil([&] { return !m_server.requests(u"/api/way/map/"_s).isEmpty(); }));
        QCOMPARE(m_server.requests(u"/api/way/map/"_s).first().json()[u"user"_s].toString(), u"u&1/.. я"_s);
    }

    // "-1" means "me" only to the one signed in: the own channel is shared under the
    // account's id, asked once; no id, or a failed question, shares nothing and says so.
    void ownChannelSharesTheRealId_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("shared"); // empty: nothing shared
        QTest::addColumn<QString>("message");
        QTest::newRow("text id") << u"text"_s << u"/user/profile?id=7f3c-42"_s << QString();
        // The server may send the id as a JSON number; 42 has to become the text "42" in the link.
        QTest::newRow("number id") << u"number"_s << u"/user/profile?id=42"_s << QString();
        QTest::newRow("no id") << u"none"_s << QString() << u"Error"_s;
        QTest::newRow("refused") << u"500"_s << QString()
                                 << u"The server is not available right now. Please try again later."_s;
    }
    void ownChannelSharesTheRealId() {
        QFETCH(QString, how);
        QFETCH(QString, shared);
        QFETCH(QString, message);
        m_server.always(u"/api/user/profile"_s,
                        ScriptedAnswer::json(200, profileAnswer(fullData(), 1, 1, 2)));
        // Starts without an id, and the rows for text and number add one. The "none" row keeps it
        // like this: a successful answer that still leaves nothing to share.
        QJsonObject data{{u"name"_s, u"Anna Petrova"_s}};
        if (how == u"text")
            data.insert(u"id"_s, u"7f3c-42"_s);
        else if (how == u"number")
            data.insert(u"id"_s, 42);
        // The row's word just picks the branch; the status sent is 503. The user must read the
        // general message about the server, not the "Bad gateway" of the answer.
        if (how == u"500")
            m_server.always(u"/api/user/my"_s,
                            ScriptedAnswer::json(503, QJsonObject{{u"detail"_s, u"Bad gateway"_s}}));
        else
            m_server.always(u"/api/user/my"_s, ScriptedAnswer::json(200, QJsonObject{{u"data"_s, data}}));
        start(u"/user/profile?id=-1"_s, {{u"token"_s, u"tok"_s}});
        SelectProfile *page = current<SelectProfile>();
        QVERIFY(page);
        QVERIFY(waitUntil([&] { return page->state()->ways()->rowCount() == 2; }));
        auto *share = page->findChild<QToolButton *>(u"shareButton"_s);
        QTest::mouseClick(share, Qt::LeftButton);
        if (shared.isEmpty()) {
            QVERIFY(waitUntil([&] { return snack() == message; }));
            // Checked after the message has appeared, when the question about the id is settled
            // and a link would have been shared.
            QVERIFY(m_shared.isEmpty());
            return;
        }
        QVERIFY(waitUntil([&] { return !m_shared.isEmpty(); }));
        QVERIFY2(m_shared.first().endsWith(shared), qPrintable(m_shared.first()));
        QVERIFY(!m_shared.first().contains(u"id=-1"_s));
        // A second share asks nothing more.
        QTest::mouseClick(share, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return m_shared.size() == 2; }));
        QCOMPARE(m_shared.at(1), m_shared.at(0));
        QCOMPARE(m_server.requests(u"/api/user/my"_s).size(), 1);
    }

    void filterReplacesTheTiles() {
        // Five tiles come back whatever the filter. A list that added the new ones to the old
        // would show 10, so a count of 5 means that they were replaced.
        m_server.always(u"/api/user/profile"_s,
                        ScriptedAnswer::json(200, profileAnswer(fullData(), 1, 1, 5)));
        start(u"/user/profile?id=-1"_s, {{u"token"_s, u"tok"_s}});
        SelectProfile *page = current<SelectProfile>();
        QVERIFY(page);
        QVERIFY(waitUntil([&] { return page->state()->ways()->rowCount() == 5; }));
        QVERIFY(page->findChild<QToolButton *>(u"editProfile"_s)->isVisibleTo(page));
        // The row shows which filter the list follows: "All" to begin with.
        const auto chosen = [&] {
            // The button names end in the filter value that is sent: filter-1 goes with type -1,
            // filter1 with type 1. Collecting every checked button, not the first one, also
            // catches two being checked together.
            QStringList out;
            for (const QString &name : {u"filter-1"_s, u"filter0"_s, u"filter1"_s})
                if (page->findChild<QAbstractButton *>(name)->isChecked())
                    out << name;
            return out;
        };
        QCOMPARE(chosen(), QStringList{u"filter-1"_s});
        QTest::mouseClick(page->findChild<QAbstractButton *>(u"filter1"_s), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return channelQueries().size() == 2; }));
        // Changing the filter starts again at page 1, now with type 1.
        QCOMPARE(channelQueries().last(), u"1/1"_s);
        QVERIFY(waitUntil([&] { return page->state()->ways()->rowCount() == 5; }));
        // The old list had five rows too, so the wait above may pass before the answer is in. The
        // quiet spell lets it arrive, and the second count would then notice doubled rows.
        TestSupport::expectQuiet(50);
        QCOMPARE(page->state()->ways()->rowCount(), 5);
        QCOMPARE(page->state()->selectData(), 1);
        QCOMPARE(chosen(), QStringList{u"filter1"_s});
        // A second click on the chosen one keeps it chosen; the language change keeps it too.
        QTest::mouseClick(page->findChild<QAbstractButton *>(u"filter1"_s), Qt::LeftButton);
        // A plain checkable button would switch itself off on this click. It is read at once, so
        // not even the time until the answer may show an empty row.
        QCOMPARE(chosen(), QStringList{u"filter1"_s});
        // That click asks for the list again: its answer lands here, not in the next test.
        QVERIFY(waitUntil(
            [&] { return channelQueries().size() == 3 && page->state()->ways()->rowCount() == 5; }));
        page->rebuild();
        // chosen() looks the buttons up by name on each call, so it reads the ones present after
        // the rebuild.
        QCOMPARE(chosen(), QStringList{u"filter1"_s});
    }

    // F5 with the server down keeps the channel's tiles and says the reload failed; once
    // the server answers, the reload's page replaces them.
    void failedReloadKeepsTheTiles() {
        // Three answers are used in turn: the first load, the failed reload and the good one. They
        // differ in count, 5 against 3, and in the page mark of the uuids, so the list shows which
        // one it holds.
        m_server.enqueue(u"/api/user/profile"_s,
                         ScriptedAnswer::json(200, profileAnswer(fullData(), 1, 1, 5)));
        m_server.enqueue(u"/api/user/profile"_s,
                         ScriptedAnswer::json(502, QJsonObject{{u"detail"_s, u"Bad gateway"_s}}));
        m_server.enqueue(u"/api/user/profile"_s,
                         ScriptedAnswer::json(200, profileAnswer(fullData(), 9, 1, 3)));
        start(u"/user/profile?id=7"_s);
        SelectProfile *page = current<SelectProfile>();
        QVERIFY(page);
        QVERIFY(waitUntil([&] { return page->state()->ways()->rowCount() == 5; }));
        QTest::keyClick(page, Qt::Key_F5);
        QVERIFY(waitUntil([&] { return channelQueries().size() == 2; }));
        // The snack joins two texts, that the reload failed and why. The reason is the general
        // wording for an unavailable server, not the detail from the answer.
        QVERIFY(waitUntil([&] {
            return snack() == S::of(nullptr).reload_failed() + u": "_s + S::of(nullptr).server_unavailable();
        }));
        QCOMPARE(page->state()->ways()->rowCount(), 5);
        QTest::keyClick(page, Qt::Key_F5);
        QVERIFY(waitUntil([&] { return page->state()->ways()->rowCount() == 3; }));
        // The 9 marks the third answer, so the first row proves that the old tiles have gone.
        QCOMPARE(page->state()->ways()->at(0).uuid(), u"w-9-0"_s);
        // A reload asks for page 1 with the same filter, also after a failure.
        QCOMPARE(channelQueries(), (QStringList{u"1/-1"_s, u"1/-1"_s, u"1/-1"_s}));
    }

    void missingTextsFadeTheButtons() {
        // The answer has a name and nothing else: the other keys are missing altogether, not
        // empty.
        m_server.always(
            u"/api/user/profile"_s,
            ScriptedAnswer::json(200, profileAnswer(QJsonObject{{u"name"_s, u"Ivan"_s}}, 1, 1, 1)));
        start(u"/user/profile?id=7"_s);
        SelectProfile *page = current<SelectProfile>();
        QVERIFY(page);
        // The buttons may be disabled before the answer as well, so checking them earlier would
        // prove nothing about the missing texts.
        QVERIFY(waitUntil([&] { return page->state()->answered(); }));
        QVERIFY(page->findChild<QLabel *>(u"channelAbout"_s)->text().startsWith(u"Entry"_s));
        auto *email = page->findChild<QToolButton *>(u"emailButton"_s);
        auto *site = page->findChild<QToolButton *>(u"siteButton"_s);
        QVERIFY(!email->isEnabled());
        QVERIFY(!site->isEnabled());
        QTest::mouseClick(email, Qt::LeftButton);
        TestSupport::expectQuiet(50);
        QVERIFY(m_launched.isEmpty());
    }

    void linksOpenOnlyMailAndWeb_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("mailto");  // empty: refused
        QTest::addColumn<QString>("siteUrl"); // empty: refused
        QTest::newRow("plain") << u"anna@example.com"_s << u"https://anna.example.com/x?y=1"_s
                               << u"mailto:anna@example.com"_s << u"https://anna.example.com/x?y=1"_s;
        QTest::newRow("bare host") << u" anna@example.com "_s << u"anna.example.com"_s
                                   << u"mailto:anna@example.com"_s << u"https://anna.example.com"_s;
        // An address with a query would carry extra headers into the mail, so it is refused whole
        // rather than cut at the question mark. Plain http is accepted for the site and not turned
        // into https.
        QTest::newRow("extra mail headers")
            << u"a@b.c?attach=/etc/passwd"_s << u"http://x.org"_s << QString() << u"http://x.org"_s;
        QTest::newRow("scripts and files")
            << u"not an address"_s << u"javascript:alert(1)"_s << QString() << QString();
        // Mail and site are judged apart: the file address is refused while the mail button beside
        // it still works.
        QTest::newRow("file") << u"a@b.c"_s << u"file:///etc/passwd"_s << u"mailto:a@b.c"_s << QString();
        // An address needs no dot after the at sign: "a@b" is accepted.
        QTest::newRow("custom scheme") << u"a@b"_s << u"steam://run/1"_s << u"mailto:a@b"_s << QString();
    }
    void linksOpenOnlyMailAndWeb() {
        QFETCH(QString, email);
        QFETCH(QString, site);
        QFETCH(QString, mailto);
        QFETCH(QString, siteUrl);
        // The conversion is checked directly before the page is opened. A refused value is an
        // empty QUrl, whose text is empty and so equals the empty column.
        QCOMPARE(ChannelHeader::mailtoFor(email).toString(), mailto);
        QCOMPARE(ChannelHeader::siteUrlFor(site).toString(), siteUrl);

        QJsonObject data = fullData();
        data.insert(u"public_email"_s, email);
        data.insert(u"site"_s, site);
        m_server.always(u"/api/user/profile"_s, ScriptedAnswer::json(200, profileAnswer(data, 1, 1, 1)));
        start(u"/user/profile?id=7"_s);
        SelectProfile *page = current<SelectProfile>();
        QVERIFY(page);
        QVERIFY(waitUntil([&] { return page->state()->answered(); }));
        QTest::mouseClick(page->findChild<QToolButton *>(u"emailButton"_s), Qt::LeftButton);
        // A text that is present but unusable leaves the button working and answers with a
        // message; this differs from a missing text, where the button is disabled.
        if (mailto.isEmpty()) {
            QVERIFY(waitUntil([&] { return snack() == u"Error"_s; }));
            QVERIFY(m_launched.isEmpty());
        } else {
            QVERIFY(waitUntil([&] { return m_launched.size() == 1; }));
            QCOMPARE(m_launched.first().toString(), mailto);
        }
        // Emptied so that a size of 1 below counts the site alone and not the mail link before it.
        m_launched.clear();
        QTest::mouseClick(page->findChild<QToolButton *>(u"siteButton"_s), Qt::LeftButton);
        if (siteUrl.isEmpty()) {
            QVERIFY(waitUntil([&] { return snack() == u"Error"_s; }));
            QVERIFY(m_launched.isEmpty());
        } else {
            QVERIFY(waitUntil([&] { return m_launched.size() == 1; }));
            QCOMPARE(m_launched.first().toString(), siteUrl);
        }
    }

    void editorSavesAndTheChannelReloadsOnce() {
        // Two channel answers are queued, the old texts and the new ones, so the about label tells
        // whether the channel was read again after the save.
        m_server.enqueue(u"/api/user/profile"_s,
                         ScriptedAnswer::json(200, profileAnswer(fullData(), 1, 1, 4)));
        QJsonObject changed = fullData();
        changed.insert(u"about"_s, u"New words <b>not bold</b>"_s);
        m_server.enqueue(u"/api/user/profile"_s, ScriptedAnswer::json(200, profileAnswer(changed, 1, 1, 4)));
        // Reading and saving use the same path, so one standing answer serves both.
        m_server.always(u"/api/user/change"_s,
                        ScriptedAnswer::json(
                            200, QJsonObject{{u"log"_s, u""_s},
                                             {u"info"_s, u""_s},
                                             {u"data"_s, QJsonObject{{u"about"_s, u"Winter roads"_s},
                                                                     {u"site"_s, u"a.org"_s},
                                                                     {u"phone_number"_s, u"+7 900"_s},
                                                                     {u"public_email"_s, u"a@a.org"_s},
                                                                     {u"birthday"_s, u"1990-01-01"_s}}}}));
        start(u"/user/profile?id=-1"_s, {{u"token"_s, u"tok"_s}});
        SelectProfile *page = current<SelectProfile>();
        QVERIFY(page);
        QVERIFY(waitUntil([&] { return page->state()->ways()->rowCount() == 4; }));
        QTest::mouseClick(page->findChild<QToolButton *>(u"editProfile"_s), Qt::LeftButton);
        ChangeProfilePage *editor = nullptr;
        // The editor can be in front before its fields exist, so the condition also asks for a
        // text field. The inner parentheses make the pointer, not the result of the whole
        // condition, get assigned.
        QVERIFY(waitUntil([&] {
            return (editor = current<ChangeProfilePage>()) && editor->findChild<TextFieldWidget *>();
        }));
        auto *about = editor->findChild<TextFieldWidget *>(u"aboutField"_s);
        QCOMPARE(about->text(), u"Winter roads"_s);
        about->textEdit()->setPlainText(u"New words <b>not bold</b>"_s);
        // The state follows the field while it is edited, and saving sends what the state holds.
        QCOMPARE(editor->state()->about(), u"New words <b>not bold</b>"_s);
        auto *save = editor->findChild<SimpleButton *>(u"saveButton"_s);
        QTest::mouseClick(save, Qt::LeftButton);
        // The second press comes while the first save is under way and must not send another: the
        // count below would be 3 then.
        QTest::mouseClick(save, Qt::LeftButton);
        // Compared with the old pointer: the editor closes and uncovers the same channel page
        // instead of opening a new one.
        QVERIFY(waitUntil([&] { return current<SelectProfile>() == page; }));
        QCOMPARE(m_server.requests(u"/api/user/change"_s).size(), 2); // the read and one save
        const QJsonObject sent = m_server.requests(u"/api/user/change"_s).last().json().toObject();
        // The names differ between reading and saving: "phone_number" goes back as "phone" and
        // "public_email" as "email". The birthday was read but is not sent.
        QCOMPARE(sent, (QJsonObject{{u"site"_s, u"a.org"_s},
                                    {u"phone"_s, u"+7 900"_s},
                                    {u"about"_s, u"New words <b>not bold</b>"_s},
                                    {u"email"_s, u"a@a.org"_s}}));
        // Back on the channel: page 1 again, the new texts, the tiles once.
        QVERIFY(waitUntil([&] { return m_server.requests(u"/api/user/profile"_s).size() == 2; }));
        QVERIFY(waitUntil([&] {
            return page->findChild<QLabel *>(u"channelAbout"_s)
                ->text()
                .startsWith(u"New words <b>not bold</b>"_s);
        }));
        TestSupport::expectQuiet(50);
        // Four rows, not eight: the reload replaces the tiles.
        QCOMPARE(page->state()->ways()->rowCount(), 4);
        // The text comes from users, so the label must show tags as characters and not interpret
        // them.
        QCOMPARE(page->findChild<QLabel *>(u"channelAbout"_s)->textFormat(), Qt::PlainText);
    }

    void editorRefusalKeepsTheScreen() {
        // The profile to edit is an empty object; the form has to appear even so, with its save
        // button.
        m_server.enqueue(u"/api/user/change"_s,
                         ScriptedAnswer::json(200, QJsonObject{{u"data"_s, QJsonObject{}}}));
        start(u"/index"_s, {{u"token"_s, u"tok"_s}});
        m_root->router()->pushScreen(new ChangeProfilePage, u"ChangeProfilePage"_s);
        ChangeProfilePage *editor = nullptr;
        QVERIFY(waitUntil([&] {
            return (editor = current<ChangeProfilePage>()) &&
                   editor->findChild<SimpleButton *>(u"saveButton"_s);
        }));
        // Queued once the form is up, when the first answer has been used for the read, so this
        // one meets the save.
        m_server.enqueue(u"/api/user/change"_s,
                         ScriptedAnswer::json(400, QJsonObject{{u"info"_s, u"email_not_valid"_s}}));
        editor->save();
        QVERIFY(waitUntil([&] { return editor->state()->saveError() != nullptr; }));
        // The text is compared with the state's own error, which ties the snack to this refusal
        // without fixing its wording here.
        QVERIFY(waitUntil([&] { return snack() == editor->state()->saveError()->message; }));
        QCOMPARE(current<ChangeProfilePage>(), editor);
    }

    void signingOut_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("destructive");
        // Logging out sends an empty object and ends on the main screen; deleting sends data as
        // true and ends at "/". Just the deletion is marked as destructive.
        QTest::newRow("logout") << u"logout"_s << u"/api/user/logout"_s << QJsonObject{}
                                << u"logout is successful"_s << u"/index"_s << false;
        QTest::newRow("delete") << u"removeAccount"_s << u"/api/user/delete"_s
                                << QJsonObject{{u"data"_s, true}} << u"Account is deleted"_s << u"/"_s
                                << true;
    }
    void signingOut() {
        QFETCH(QString, button);
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        QFETCH(QString, message);
        QFETCH(QString, location);
        QFETCH(bool, destructive);
        m_server.always(u"/api/user/profile"_s,
                        ScriptedAnswer::json(200, profileAnswer(fullData(), 1, 1, 0)));
        m_server.always(path, ScriptedAnswer::json(200, QJsonObject{{u"data"_s, true}}));
        // A project id is stored beside the token to show that ending the session removes both.
        start(u"/index"_s, {{u"token"_s, u"tok"_s}, {u"project_id"_s, u"p-1"_s}});
        Settings::open();
        SettingMenu *menu = nullptr;
        QVERIFY(waitUntil([&] { return (menu = m_root->findChild<SettingMenu *>()); }));
        QCOMPARE(query(m_server.requests(u"/api/user/profile"_s).first()).queryItemValue(u"id"_s), u"-1"_s);
        // "No" sends nothing.
        QTest::mouseClick(menu->findChild<ProfileMenuButton *>(button), Qt::LeftButton);
        QDialog *dialog = nullptr;
        QVERIFY(waitUntil([&] { return (dialog = m_root->findChild<QDialog *>(u"confirmDialog"_s)); }));
        // Deleting the account looks like what it is, and so does the "Yes" that confirms it.
        QCOMPARE(menu->findChild<ProfileMenuButton *>(button)->property("destructive").toBool(), destructive);
        QCOMPARE(dialog->findChild<SimpleButton *>(u"yesButton"_s)->property("destructive").toBool(),
                 destructive);
        QTest::mouseClick(dialog->findChild<SimpleButton *>(u"noButton"_s), Qt::LeftButton);
        TestSupport::expectQuiet(50);
        // Checked after the quiet spell, so a request sent in spite of "No" would have been seen.
        QVERIFY(m_server.requests(path).isEmpty());
        // "Yes" sends it, and the session ends on the client too.
        QTest::mouseClick(menu->findChild<ProfileMenuButton *>(button), Qt::LeftButton);
        // The dialog answered with "No" may still be there, hidden, until it is deleted. Finding
        // one by name is not enough, so the test waits for a visible one.
        QVERIFY(waitUntil([&] {
            return (dialog = m_root->findChild<QDialog *>(u"confirmDialog"_s)) && dialog->isVisible();
        }));
        QTest::mouseClick(dialog->findChild<SimpleButton *>(u"yesButton"_s), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return snack() == message; }));
        QCOMPARE(m_root->snackBarHost()->currentKind(), SnackKind::Success);
        QCOMPARE(m_server.requests(path).size(), 1);
        QCOMPARE(m_server.requests(path).first().json().toObject(), body);
        // The request must still carry the token, so the stored session may be cleared only after
        // it has been sent.
        QCOMPARE(m_server.requests(path).first().header("authorization"), QByteArray("Token tok"));
        QVERIFY(!m_store->values.contains(u"token"_s));
        QVERIFY(!m_store->values.contains(u"project_id"_s));
        QCOMPARE(m_root->router()->currentLocation(), location);
        // One screen is left on the stack, so there is no way back to the pages of the ended
        // session.
        QCOMPARE(m_root->router()->depth(), 1);
    }

    void failedLogoutStays() {
        m_server.always(u"/api/user/profile"_s,
                        ScriptedAnswer::json(200, profileAnswer(fullData(), 1, 1, 0)));
        m_server.always(u"/api/user/logout"_s,
                        ScriptedAnswer::json(400, QJsonObject{{u"detail"_s, u"nope"_s}}));
        start(u"/index"_s, {{u"token"_s, u"tok"_s}});
        Settings::open();
        SettingMenu *menu = nullptr;
        QVERIFY(waitUntil([&] { return (menu = m_root->findChild<SettingMenu *>()); }));
        // Called on the state, past the dialog, because the question is what a refused logout
        // does.
        menu->state()->logout();
        QVERIFY(waitUntil([&] { return menu->state()->logoutError() != nullptr; }));
        QVERIFY(waitUntil([&] { return !snack().isEmpty(); }));
        // The server did not end the session, so the token has to stay; dropping it would sign the
        // user out on this side alone.
        QCOMPARE(m_store->values.value(u"token"_s), u"tok"_s);
        QVERIFY(current<Settings>());
    }

    void settingsWithoutSessionShowsSignIn() {
        m_server.always(u"/api/user/profile"_s,
                        ScriptedAnswer::json(401, QJsonObject{{u"detail"_s, u"x"_s}}));
        start(u"/index"_s);
        Settings::open();
        Settings *settings = nullptr;
        // Settings stay the current screen and the sign-in form appears inside their gate, so both
        // conditions are needed.
        QVERIFY(waitUntil([&] {
            return (settings = current<Settings>()) && qobject_cast<Login *>(settings->gate()->current());
        }));
    }

    void infoMenuPageIds_data() {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("en");
        QTest::addColumn<QString>("ru");
        // The entry is stored as an int, which QTest can hold without registering the enum, and is
        // turned back in the test. The same entry can have different page ids by language: the
        // policy is 2 in English and 6 in Russian.
        QTest::newRow("policy") << int(InfoMenu::Entry::Policy) << u"2"_s << u"6"_s;
        QTest::newRow("contacts") << int(InfoMenu::Entry::Contacts) << u"3"_s << u"3"_s;
        QTest::newRow("licence") << int(InfoMenu::Entry::LicenseAgreement) << u"8"_s << u"7"_s;
        QTest::newRow("offer") << int(InfoMenu::Entry::Offer) << u"8"_s << u"9"_s;
        QTest::newRow("terms") << int(InfoMenu::Entry::TermsOfService) << u"11"_s << u"10"_s;
        QTest::newRow("about") << int(InfoMenu::Entry::About) << u"1"_s << u"1"_s;
    }
    void infoMenuPageIds() {
        QFETCH(int, entry);
        QFETCH(QString, en);
        QFETCH(QString, ru);
        const auto e = InfoMenu::Entry(entry);
        QCOMPARE(InfoMenu::pageIdFor(e, u"en"_s), en);
        QCOMPARE(InfoMenu::pageIdFor(e, u"ru"_s), ru);
        // A language other than these two gets the Russian page: for "de" the policy is 6, not 2.
        QCOMPARE(InfoMenu::pageIdFor(e, u"de"_s), ru);
    }

    void infoEntryReadsTheStoredLanguage() {
        // start() stores "en" as the language, which is why the terms below open page 11 and not
        // 10.
        start(u"/index"_s);
        InfoPage::open();
        InfoPage *info = nullptr;
        QVERIFY(waitUntil([&] { return (info = current<InfoPage>()); }));
        // As many buttons as the rows above have entries.
        QCOMPARE(info->findChildren<ProfileMenuButton *>().size(), 6);
        QTest::mouseClick(
            info->findChild<ProfileMenuButton *>(u"info%1"_s.arg(int(InfoMenu::Entry::TermsOfService))),
            Qt::LeftButton);
        // The chosen id is part of the location, so the same number is followed from the location
        // through the page to the request.
        QVERIFY(waitUntil([&] { return m_root->router()->currentLocation() == u"StaticPage?id=11"_s; }));
        auto *page = current<StaticPage>();
        QVERIFY(page);
        QCOMPARE(page->pageId(), u"11"_s);
        QVERIFY(waitUntil([&] { return !m_server.requests(u"/api/stpage/get"_s).isEmpty(); }));
        QCOMPARE(query(m_server.requests(u"/api/stpage/get"_s).first()).queryItemValue(u"id"_s), u"11"_s);
    }
};

LORVANS_TEST_MAIN(ProfileScreensTest)
#include "tst_profile_screens.moc"
