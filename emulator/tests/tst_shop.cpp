// Adding ways to a project and to the cart, as the way page does.
#include "database.h"
#include "testserver.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Returns the first column of every row in the order the query gives. The list is filled while the
// lock is held, and callers then use it without touching the database. A query without rows gives
// an empty list.
QStringList uuids(Database &db, const char *sql) {
    auto lock = db.lock();
    auto rows = db.prepare(sql);
    QStringList result;
    while (rows.next())
        result << rows.text(0);
    return result;
}

} // namespace

// Sends the requests of the way page and compares each answer with the state that should follow
// from it. initTestCase() reads the ways for sale and those not for sale from the seeded database,
// and the tests pick them by position. Each test uses accounts of its own, so a project or a cart
// filled by one does not show up in another. The two refusal tests create their accounts on the
// first row and keep the tokens in members for the rows that follow.
class TstShop : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        m_server = std::make_unique<TestServer>(seededDataDir());
        QVERIFY(m_server->start());
        Database &db = m_server->emulator().database();
        // Sorting by id makes a position stand for the same way on each run over the same data. A
        // payment_status of 1 is what separates the two lists.
        m_onSale = uuids(db, "SELECT uuid FROM ways WHERE payment_status = 1 ORDER BY id");
        m_notForSale = uuids(db, "SELECT uuid FROM ways WHERE payment_status <> 1 ORDER BY id");
        QVERIFY(m_onSale.size() >= 3);
        QVERIFY(!m_notForSale.isEmpty());
    }

    // Each step runs on the state the one before it left.
    void projectMembership() {
        const QString token = m_server->createUser(u"collector"_s);
        const QString project = makeProject(u"collector"_s, u"Мосты"_s);
        const QString way = m_onSale[0];
        const QJsonObject body{{u"uuid_project"_s, project}, {u"uuid_lorvan"_s, way}};

        struct Step {
            const char *path;
            bool changed;
            bool inProject;
        };
        for (const Step &step :
             {Step{"/api/project/way/append", true, true}, Step{"/api/project/way/append", false, true},
              Step{"/api/project/way/delete", true, false}, Step{"/api/project/way/delete", false, false},
              Step{"/api/project/way/append", true, true}}) {
            const Answer reply = m_server->http().post(step.path, body, Http::token(token));
            QCOMPARE(reply.status, 200);
            // The whole object is compared, so an extra or missing key fails as well. The outer
            // parentheses keep the commas inside the braces from being taken as separate macro
            // arguments.
            QCOMPARE(reply.json, (QJsonObject{{u"log"_s, u""_s},
                                              {u"data"_s, step.changed},
                                              {u"info"_s, u"Мосты"_s},
                                              {u"bAppend"_s, step.inProject}}));
            // The way page tells the same for that project.
            const Answer page = m_server->http().post(
                "/api/way/get", {{u"lorvan_uuid"_s, way}, {u"project_uuid"_s, project}}, Http::token(token));
            // Reads the state back through another path, which shows that the change was stored
            // and not just reported.
            QCOMPARE(page.json.value(u"bAppend"_s), QJsonValue(step.inProject));
        }
        // Without a project in the request, membership is not asked.
        const Answer page = m_server->http().post(
            "/api/way/get", {{u"lorvan_uuid"_s, way}, {u"project_uuid"_s, QJsonValue()}}, Http::token(token));
        // The last step left the way in the project, so false here comes from naming no project
        // and not from the way being absent.
        QCOMPARE(page.json.value(u"bAppend"_s), QJsonValue(false));
    }

    void projectRefusals_data() {
        QTest::addColumn<QString>("project"); // "own", "foreign" or an id
        QTest::addColumn<QString>("way");     // "sale" or an id
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("info");

        // Someone else's project gets the same 404 and word as one that does not exist in the row
        // below, so the answer does not reveal that it is there.
        QTest::newRow("someone else's project")
            << u"foreign"_s << u"sale"_s << true << 404 << u"project_not_found"_s;
        QTest::newRow("unknown project") << u"00000000-0000-4000-8000-000000000000"_s << u"sale"_s << true
                                         << 404 << u"project_not_found"_s;
        QTest::newRow("unknown way") << u"own"_s << u"00000000-0000-4000-8000-000000000000"_s << true << 404
                                     << u"not_found"_s;
        // The empty text makes projectRefusals() leave the key out of the body altogether, so this
        // is a missing field and not an empty one.
        QTest::newRow("no way named") << u"own"_s << QString() << true << 400 << u"data_not_correct"_s;
        QTest::newRow("nobody signed in") << u"own"_s << u"sale"_s << false << 401 << QString();
    }

    void projectRefusals() {
        QFETCH(QString, project);
        QFETCH(QString, way);
        QFETCH(bool, signedIn);
        QFETCH(int, status);
        QFETCH(QString, info);

        // The function runs once for each row, but the accounts and projects must be made once.
        // The token is empty until then, which makes it the sign that the setup is still to be
        // done.
        if (m_projectOwner.isEmpty()) {
            m_projectOwner = m_server->createUser(u"owner"_s);
            m_ownProject = makeProject(u"owner"_s, u"Своё"_s);
            m_server->createUser(u"stranger"_s);
            m_foreignProject = makeProject(u"stranger"_s, u"Чужое"_s);
        }
        QJsonObject body;
        // The words "own" and "foreign" stand for ids that are not known when the rows are built.
        // Other text is passed on as an id.
        body.insert(u"uuid_project"_s, project == u"own"       ? m_ownProject
                                       : project == u"foreign" ? m_foreignProject
                                                               : project);
        if (!way.isEmpty())
            body.insert(u"uuid_lorvan"_s, way == u"sale" ? m_onSale[1] : way);
        // Both paths must refuse for the same reasons, so each row is tried on append and on
        // delete.
        for (const char *path : {"/api/project/way/append", "/api/project/way/delete"}) {
            const Answer reply = m_server->http().post(
                path, body, signedIn ? Http::token(m_projectOwner) : httplib::Headers());
            QCOMPARE(reply.status, status);
            // The row without a session has no word to compare, so its status alone is checked.
            if (!info.isEmpty())
                QCOMPARE(reply.json.value(u"info"_s).toString(), info);
        }
    }

    // Follows one cart through six calls. Here bAdded says whether the way is in the cart
    // afterwards, not whether the call changed anything: adding way 0 twice gives true both times
    // with a count of 1. Way 1 makes it 2, removing way 0 makes it 1, removing it again leaves 1,
    // and way 2 brings it back to 2.
    void cart() {
        const QString token = m_server->createUser(u"shopper"_s);
        struct Step {
            const char *path;
            int way;
            bool added;
            int count;
        };
        for (const Step &step :
             {Step{"/api/shop/cart/add/", 0, true, 1},
              Step{"/api/shop/cart/add/", 0, true, 1}, // twice is still one item
              Step{"/api/shop/cart/add/", 1, true, 2}, Step{"/api/shop/cart/remove/", 0, false, 1},
              Step{"/api/shop/cart/remove/", 0, false, 1}, Step{"/api/shop/cart/add/", 2, true, 2}}) {
            const Answer reply =
                m_server->http().post(step.path, {{u"lorvan_id"_s, m_onSale[step.way]}}, Http::token(token));
            QCOMPARE(reply.status, 200);
            QCOMPARE(reply.json.value(u"bAdded"_s), QJsonValue(step.added));
            QCOMPARE(reply.json.value(u"count"_s), QJsonValue(step.count));
        }
        // The way page shows the cart as it now is.
        for (int way : {0, 1, 2}) {
            const Answer page = m_server->http().post(
                "/api/way/get", {{u"lorvan_uuid"_s, m_onSale[way]}, {u"project_uuid"_s, QJsonValue()}},
                Http::token(token));
            // Ways 1 and 2 are left in the cart, so way 0 is the one that must be reported as
            // absent. The count is for the whole cart and is the same on each page.
            QCOMPARE(page.json.value(u"check_cartItem"_s), QJsonValue(way != 0));
            QCOMPARE(page.json.value(u"count_cart_items"_s), QJsonValue(2));
        }
    }

    void cartRefusals_data() {
        QTest::addColumn<QString>("way"); // "not for sale", "bought", "unknown" or "none"
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("info");
        QTest::newRow("not for sale") << u"not for sale"_s << true << 400 << u"not_for_sale"_s;
        QTest::newRow("already bought") << u"bought"_s << true << 400 << u"already_purchased"_s;
        QTest::newRow("unknown way") << u"unknown"_s << true << 404 << u"not_found"_s;
        QTest::newRow("no way named") << u"none"_s << true << 400 << u"data_not_correct"_s;
        // The way named here is not for sale either, yet the answer is 401: the missing session is
        // reported before the way is judged.
        QTest::newRow("nobody signed in") << u"not for sale"_s << false << 401 << QString();
    }

    void cartRefusals() {
        QFETCH(QString, way);
        QFETCH(bool, signedIn);
        QFETCH(int, status);
        QFETCH(QString, info);

        // Prepared once for all rows, like the owner in projectRefusals(). The purchase is made
        // through the emulator's own path, which takes the user by name and needs no session.
        if (m_buyer.isEmpty()) {
            m_buyer = m_server->createUser(u"buyer"_s);
            const Answer bought = m_server->http().post(
                "/__emulator/purchases", {{u"username"_s, u"buyer"_s}, {u"way"_s, m_onSale[3]}});
            QCOMPARE(bought.status, 200);
        }
        // For "none" no branch applies and the body stays empty, which is the request without a
        // way.
        QJsonObject body;
        if (way == u"not for sale")
            body.insert(u"lorvan_id"_s, m_notForSale[0]);
        else if (way == u"bought")
            body.insert(u"lorvan_id"_s, m_onSale[3]);
        else if (way == u"unknown")
            body.insert(u"lorvan_id"_s, u"00000000-0000-4000-8000-000000000000"_s);
        const Answer reply = m_server->http().post("/api/shop/cart/add/", body,
                                                   signedIn ? Http::token(m_buyer) : httplib::Headers());
        QCOMPARE(reply.status, status);
        if (!info.isEmpty())
            QCOMPARE(reply.json.value(u"info"_s).toString(), info);
        // Refusals about a known way also report the cart, and the request without a way is left
        // out of this check. The count is 0 because each request made for this buyer is refused,
        // so nothing has entered the cart.
        if (status == 400 && way != u"none") {
            QCOMPARE(reply.json.value(u"bAdded"_s), QJsonValue(false));
            QCOMPARE(reply.json.value(u"count"_s), QJsonValue(0));
        }
    }

private:
    // The owner is given by name, so no session is needed. The status is not checked; an answer
    // without "uuid" gives an empty string, and the requests that use it then fail.
    QString makeProject(const QString &username, const QString &name) {
        const Answer reply =
            m_server->http().post("/__emulator/projects", {{u"username"_s, username}, {u"name"_s, name}});
        return reply.json.value(u"uuid"_s).toString();
    }

    std::unique_ptr<TestServer> m_server;
    QStringList m_onSale;
    QStringList m_notForSale;
    // Holds the session token of the owner and not a name. It is passed to Http::token() and also
    // marks whether the projects below have been made.
    QString m_projectOwner;
    QString m_ownProject;
    QString m_foreignProject;
    // A session token as well, empty until the first row of cartRefusals() has run.
    QString m_buyer;
};

static TestRegistration registerTest("shop", [] { return new TstShop; });

#include "tst_shop.moc"
