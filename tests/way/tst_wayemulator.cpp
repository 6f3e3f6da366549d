// The way page against the real emulator with its demo data: the request it
// sends, the price by the viewer's country, the cart and the project flows, and
// the reload after a saved edit, checked in the emulator's request journal.

#include "ApiFixture.h"
#include "Emulator.h"
#include "ScreenTest.h"
#include "TestMain.h"
#include "WayTestSupport.h"

#include "api/ApiPostBloc.h"
#include "pages/upload/ChangePageState.h"
#include "pages/way/WayPage.h"
#include "pages/way/WayPageState.h"

#include <QAbstractButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using TestSupport::waitUntil;
using WayTest::labelText;

// Tests open the page through open(), use its buttons, and then read back two things: the widgets
// and the journal of requests the emulator kept. Viewers, projects and logins are made first with
// call(), straight on the emulator, so the page meets them as server state. init() empties the
// journal before each test, which is what lets the tests compare exact request counts; what a test
// itself sends to a counted path has to be cleared again first.
class WayEmulatorTest : public ScreenTest {
    Q_OBJECT

    std::unique_ptr<WayTest::App> m_app;
    // Set once in initTestCase() and only read afterwards. It was listed for a request without a
    // token, so a newly made viewer can still put it in the cart.
    QJsonObject m_forSale; // a way on sale, as the feed lists it

    // One request to the emulator, waited for; the answer's JSON (null when none).
    QJsonValue call(const QByteArray &method, const QString &path, const QJsonObject &body = {},
                    const QString &token = {}) {
        // For GET the body is replaced by a null value, whatever the caller passed. Other methods
        // pass their object on, even an empty one.
        return m_emulator.call(method, path, method == "GET" ? QJsonValue() : QJsonValue(body), token).body;
    }

    // Turns journal entries into plain objects, so that a test can chain value() calls: with no
    // request recorded, value(0) gives an empty object and the comparison fails instead of reading
    // past the end.
    QList<QJsonObject> journal(const QString &pathPrefix) {
        QList<QJsonObject> out;
        for (const TestSupport::JournalEntry &e : m_emulator.requests(pathPrefix))
            out << QJsonObject{{u"method"_s, e.method}, {u"target"_s, e.target}, {u"json"_s, e.json}};
        return out;
    }

    struct Viewer {
        QString username;
        QString token;
    };
    // A fresh signed-in viewer.
    Viewer newUser(const QString &country) {
        // Static, so the number goes on rising across tests and data rows (viewer1, viewer2 and so
        // on) and no user name is used twice in one run.
        static int n = 0;
        const QString name = u"viewer%1"_s.arg(++n);
        const QString token =
            call("POST", u"/__emulator/users"_s,
                 {{u"username"_s, name}, {u"password"_s, u"secret123"_s}, {u"country"_s, country}})
                .toObject()
                .value(u"token"_s)
                .toString();
        return {name, token};
    }

    // Returns null when either wait runs out, so callers check the result before using the page. A
    // stored token makes the viewer signed in, a stored project_id names the chosen project.
    WayPage *open(const QString &id, QHash<QString, QString> settings) {
        m_app = std::make_unique<WayTest::App>(settings);
        // The fixture is set up with "ru", while the texts compared in the tests are English, so
        // the strings are switched before the page is built.
        S::load(u"en"_s);
        m_app->router()->go(u"/way/get?id="_s + id);
        if (!waitUntil([&] { return qobject_cast<WayPage *>(m_app->router()->currentScreen()); }))
            return nullptr;
        auto *page = qobject_cast<WayPage *>(m_app->router()->currentScreen());
        // The screen stands before its answer has come, hence the second, longer wait. An error
        // answer builds no wayContent, so it also ends in null here.
        if (!waitUntil([&] { return page->findChild<QWidget *>(u"wayContent"_s); }, 10000))
            return nullptr;
        return page;
    }

public:
    WayEmulatorTest()
        : ScreenTest({.server = Server::Emulator, .language = u"ru"_s}) {}

private slots:
    void initTestCase() {
        WayTest::removeVideo();
        ScreenTest::initTestCase();
        const QJsonArray feed =
            call("GET", u"/api/way/all?page=1&type=1"_s).toObject().value(u"data"_s).toArray();
        for (const QJsonValue &v : feed) {
            // A missing is_purchased reads as false, so such a way is taken too.
            if (!v.toObject().value(u"is_purchased"_s).toBool()) {
                m_forSale = v.toObject();
                break;
            }
        }
        // Qt Test runs no test function when initTestCase() fails, so a feed with nothing to buy
        // is reported here once and not by each test with an empty uuid.
        QVERIFY(!m_forSale.isEmpty());
    }
    // Qt Test calls this before each data row as well, so the RU and DE rows can both expect
    // exactly one add request.
    void init() { m_emulator.clearRequests(); }
    void cleanup() {
        // The application goes before the fixture is cleaned up, so no page is left at work by
        // then.
        m_app.reset();
        ScreenTest::cleanup();
    }

    // Without a token the page shows the rouble price, puts a hint to log in where the cart button
    // would be, and builds no menu button.
    void signedOutViewer() {
        const QString id = m_forSale.value(u"uuid"_s).toString();
        WayPage *page = open(id, {});
        QVERIFY(page);
        const QList<QJsonObject> sent = journal(u"/api/way/get"_s);
        QCOMPARE(sent.size(), 1);
        // The whole object is compared: project_uuid has to be sent as an explicit null, and an
        // extra key would fail as well.
        QCOMPARE(sent[0].value(u"json"_s).toObject(),
                 (QJsonObject{{u"lorvan_uuid"_s, id}, {u"project_uuid"_s, QJsonValue::Null}}));
        const DriveModel way = page->model()->data();
        QCOMPARE(labelText(page, u"price"_s), *way.priceRub() + u"₽"_s);
        QCOMPARE(labelText(page, u"loginForCart"_s), u"To add to cart, you need to log in or register"_s);
        QVERIFY(!page->findChild<QToolButton *>(u"menuButton"_s));
    }

    void priceAndCartForASignedInViewer_data() {
        QTest::addColumn<QString>("country");
        QTest::addColumn<bool>("roubles");
        QTest::newRow("RU") << u"RU"_s << true;
        QTest::newRow("DE") << u"DE"_s << false;
    }
    void priceAndCartForASignedInViewer() {
        QFETCH(QString, country);
        QFETCH(bool, roubles);
        const QString id = m_forSale.value(u"uuid"_s).toString();
        // A new viewer for each row means an empty cart, so the badge reads 1 after one add
        // whichever row ran first.
        WayPage *page = open(id, {{u"token"_s, newUser(country).token}});
        QVERIFY(page);
        const DriveModel way = page->model()->data();
        // The figure shown with € is the one from priceUsd(); only the RU row expects priceRub().
        QCOMPARE(labelText(page, u"price"_s),
                 roubles ? *way.priceRub() + u"₽"_s : *way.priceUsd() + u"€"_s);
        QVERIFY(page->findChild<QToolButton *>(u"menuButton"_s));
        // The badge is found once and the pointer kept, while the cart buttons are looked up after
        // each click, because one takes the other's place.
        auto *badge = page->findChild<QLabel *>(u"cartBadge"_s);
        QVERIFY(!badge->isVisible());

        page->findChild<QAbstractButton *>(u"addToCart"_s)->click();
        QVERIFY(waitUntil([&] { return page->findChild<QAbstractButton *>(u"removeFromCart"_s); }));
        QVERIFY(badge->isVisible());
        QCOMPARE(badge->text(), u"1"_s);
        const QList<QJsonObject> added = journal(u"/api/shop/cart/add/"_s);
        QCOMPARE(added.size(), 1);
        QCOMPARE(added[0].value(u"json"_s).toObject(), (QJsonObject{{u"lorvan_id"_s, id}}));

        page->findChild<QAbstractButton *>(u"removeFromCart"_s)->click();
        QVERIFY(waitUntil([&] { return page->findChild<QAbstractButton *>(u"addToCart"_s); }));
        QVERIFY(!badge->isVisible());
        QCOMPARE(journal(u"/api/shop/cart/remove/"_s).size(), 1);
    }

    void projectAppendThenDelete() {
        const Viewer viewer = newUser(u"RU"_s);
        const QJsonObject project = call("POST", u"/__emulator/projects"_s,
                                         {{u"username"_s, viewer.username}, {u"name"_s, u"Night drives"_s}})
                                        .toObject();
        const QString projectId = project.value(u"uuid"_s).toString();
        QVERIFY(!projectId.isEmpty());
        const QString id = m_forSale.value(u"uuid"_s).toString();
        WayPage *page = open(id, {{u"token"_s, viewer.token}, {u"project_id"_s, projectId}});
        QVERIFY(page);
        QCOMPARE(journal(u"/api/way/get"_s)
                     .value(0)
                     .value(u"json"_s)
                     .toObject()
                     .value(u"project_uuid"_s)
                     .toString(),
                 projectId);
        QVERIFY(!page->state()->inProject());

        // Looked up on each call, because the button gives way to a spinner during a request. It
        // can be null in between, so the waits test button() first.
        const auto button = [&] { return page->findChild<QToolButton *>(u"projectButton"_s); };
        button()->click();
        QVERIFY(waitUntil(
            [&] { return m_app->snack() == u"The lorvan has been added to bookmark \"Night drives\""_s; }));
        QVERIFY(waitUntil([&] { return button() && button()->property("inProject").toBool(); }));
        const QList<QJsonObject> appended = journal(u"/api/project/way/append"_s);
        QCOMPARE(appended.size(), 1);
        QCOMPARE(appended[0].value(u"json"_s).toObject(),
                 (QJsonObject{{u"uuid_project"_s, projectId}, {u"uuid_lorvan"_s, id}}));

        // The server now has it in the project: the next page answer says so too.
        page->reload();
        // open() sent the first request. Waiting for the second one first keeps the old content
        // from passing the next check.
        QVERIFY(waitUntil([&] { return journal(u"/api/way/get"_s).size() == 2; }));
        QVERIFY(waitUntil([&] { return page->findChild<QWidget *>(u"wayContent"_s) && button(); }));
        QVERIFY(button()->property("inProject").toBool());

        button()->click();
        QVERIFY(waitUntil([&] { return journal(u"/api/project/way/delete"_s).size() == 1; }));
        QVERIFY(waitUntil([&] { return button() && !button()->property("inProject").toBool(); }));
        QVERIFY(waitUntil(
            [&] { return m_app->snack() == u"The lorvan has been removed from bookmark \"Night drives\""_s; },
            10000));
    }

    void authorsSavedEditShowsOnThePage() {
        const QString token =
            call("POST", u"/api/user/login"_s, {{u"username"_s, u"demo"_s}, {u"password"_s, u"demo123"_s}})
                .toObject()
                .value(u"auth_token"_s)
                .toString();
        QVERIFY(!token.isEmpty());
        // A way the demo user may edit.
        QString own;
        // The break below leaves only the inner loop; the own.isEmpty() condition is what stops
        // the search through the pages.
        for (int p = 1; p <= 3 && own.isEmpty(); ++p) {
            const QJsonArray feed =
                call("GET", u"/api/way/all?page=%1&type=-1"_s.arg(p)).toObject().value(u"data"_s).toArray();
            for (const QJsonValue &v : feed) {
                const QString uuid = v.toObject().value(u"uuid"_s).toString();
                const QJsonObject answer =
                    call("POST", u"/api/way/get"_s,
                         {{u"lorvan_uuid"_s, uuid}, {u"project_uuid"_s, QJsonValue::Null}}, token)
                        .toObject();
                if (answer.value(u"staff"_s).toBool()) {
                    own = uuid;
                    break;
                }
            }
        }
        QVERIFY(!own.isEmpty());
        // The search above posted to /api/way/get for each way it tried. Without this the counts
        // of 1 and 2 below would include those requests.
        call("DELETE", u"/__emulator/requests"_s);
        WayPage *page = open(own, {{u"token"_s, token}});
        QVERIFY(page);
        // The author sees the raw files' place and the private comment.
        QVERIFY(page->findChild<QWidget *>(u"rawFilesBlock"_s));
        auto *edit = page->findChild<QToolButton *>(u"editButton"_s);
        QVERIFY(edit->isVisible());
        edit->click();
        QVERIFY(waitUntil([&] { return m_app->router()->depth() == 2; }));
        m_app->router()->pop();
        // Closing the edit screen loads nothing: the save has not run yet.
        TestSupport::expectQuiet(200);
        QCOMPARE(journal(u"/api/way/get"_s).size(), 1);

        // The edit screen's state, saving through the run's queue.
        ChangePageState edited(own);
        // Loading has to finish before the edit, since the tags and the position set below are
        // built from the loaded values.
        edited.load();
        QVERIFY(waitUntil([&] { return edited.phase() == ChangePageState::Phase::Loaded; }, 10000));
        QVERIFY(!edited.description().tags(u"sType"_s).isEmpty());
        QVERIFY(edited.description().geo());
        QStringList weather = edited.description().tags(u"weather"_s);
        // Added to the loaded list, so the comparison at the end also covers the tags that were
        // there before.
        weather << u"Fog of my own"_s;
        edited.setTags(u"weather"_s, weather);
        // The address and the position are set together; handing the loaded position back changes
        // the street alone.
        edited.setPlace(u"Changed street, 1"_s, edited.description().geo());
        edited.save();
        // Nothing here calls reload(): the new street can appear only because the page reacted to
        // the saved edit.
        QVERIFY(waitUntil([&] { return labelText(page, u"street"_s) == u"Changed street, 1"_s; }, 10000));
        QCOMPARE(journal(u"/api/way/get"_s).size(), 2);
        const QList<QJsonObject> saves = journal(u"/api/way/change"_s);
        QCOMPARE(saves.size(), 3); // the values for the screen and for the state, then the change
        QCOMPARE(saves.last().value(u"method"_s).toString(), u"POST"_s);
        QCOMPARE(saves.last().value(u"json"_s).toObject().value(u"uuid"_s).toString(), own);

        // Stored as sent: loaded again, the form shows the change.
        ChangePageState again(own);
        again.load();
        QVERIFY(waitUntil([&] { return again.phase() == ChangePageState::Phase::Loaded; }, 10000));
        QCOMPARE(again.description().addressStr(), u"Changed street, 1"_s);
        QCOMPARE(again.description().tags(u"weather"_s), weather);
        QCOMPARE(again.description().geo(), edited.description().geo());
        // The edit did not touch the date, so it has to come back exactly as it was loaded.
        QCOMPARE(again.body().object.value(u"date_record"_s), edited.body().object.value(u"date_record"_s));
        TestSupport::expectQuiet(200);
        // Loading the form again is no edit, so the page stays at two requests.
        QCOMPARE(journal(u"/api/way/get"_s).size(), 2);
    }
};

LORVANS_TEST_MAIN(WayEmulatorTest)
#include "tst_wayemulator.moc"
