// Buying as the client does: the cart, an order, a payment paid on the emulator's own payment
// page, the capture, the library, and the single-use download addresses of the bought raw files.
#include "database.h"
#include "shopstore.h"
#include "testserver.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// Returns the first column of each row. The lock is held until the last row is read, because the
// emulator works on the same database.
QStringList column(Database &db, const char *sql) {
    auto lock = db.lock();
    auto rows = db.prepare(sql);
    QStringList result;
    while (rows.next())
        result << rows.text(0);
    return result;
}

// Reads one integer. A null value means the statement has no parameter, while an empty but
// non-null string is still bound. The result of next() is not looked at, so the query must yield a
// row, as COUNT(*) does even with no matches.
std::int64_t number(Database &db, const char *sql, const QString &value = QString()) {
    auto lock = db.lock();
    auto row = db.prepare(sql);
    if (!value.isNull())
        row.with(value);
    row.next();
    return row.integer(0);
}

// The path and query of an address the emulator handed out, which must be on its own origin.
std::string localPath(const QString &address, const QString &origin) {
    // The slash belongs to the comparison: without it an origin ending in port 80 would also match
    // port 8080. A foreign address gives an empty path, which the callers' checks then reject.
    if (!address.startsWith(origin + u'/'))
        return {};
    return QUrl(address).path(QUrl::FullyEncoded).toStdString();
}

// A digest in hex, so comparing large files takes and prints 64 characters instead of their
// contents.
QByteArray sha256(const QByteArray &bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

} // namespace

// All tests share one server on a writable copy of the demo folder, and Qt Test runs the slots in
// the order they are declared. They stay apart by using their own usernames and mostly their own
// ways, picked by index from m_withRaw and m_withoutRaw. A new test should do the same, and must
// restore what it changes on a way that another test may use.
class TstCheckout : public QObject {
    Q_OBJECT

private slots:
    // Runs before the tests, and a failed check here keeps them from running. The folder must be
    // filled before the server starts on it, and the origin is read after the start, when the port
    // is known.
    void initTestCase() {
        QVERIFY(copySeededDataDir(m_folder.path()));
        m_server = std::make_unique<TestServer>(m_folder.path());
        QVERIFY(m_server->start());
        m_origin = m_server->emulator().origin();
        Database &db = db_();
        // Ways by the demo authors that are for sale and have raw files.
        m_withRaw = column(db, "SELECT w.uuid FROM ways w WHERE w.payment_status = 1 AND EXISTS "
                               "(SELECT 1 FROM raw_files r WHERE r.way_id = w.id) ORDER BY w.id");
        // Ordering by id keeps the indexes stable, so a given index means the same way on each
        // run.
        m_withoutRaw = column(db, "SELECT w.uuid FROM ways w WHERE w.payment_status = 1 AND NOT EXISTS "
                                  "(SELECT 1 FROM raw_files r WHERE r.way_id = w.id) ORDER BY w.id");
        // Tests use indexes 0 to 3 directly. Indexes 4 and 5 are taken modulo the size, so with
        // only four ways they fall back to 0 and 1.
        QVERIFY(m_withRaw.size() >= 4);
        QVERIFY(m_withoutRaw.size() >= 4);
    }

    // Rows for moneyIsExact: a text and the amount expected from it in hundredths. "5.5" must
    // become 550, the single decimal counting as tenths, not 505.
    void moneyIsExact_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("minor"); // -1: refused
        QTest::newRow("two decimals") << u"490.00"_s << qint64(49000);
        QTest::newRow("one decimal") << u"5.5"_s << qint64(550);
        QTest::newRow("whole") << u"12"_s << qint64(1200);
        QTest::newRow("ten kopecks") << u"0.10"_s << qint64(10);
        QTest::newRow("decimal comma") << u"0,20"_s << qint64(20);
        QTest::newRow("negative") << u"-1.00"_s << qint64(-1);
        QTest::newRow("three decimals") << u"1.234"_s << qint64(-1);
        QTest::newRow("words") << u"free"_s << qint64(-1);
        QTest::newRow("empty") << QString() << qint64(-1);
    }

    // Runs once per row. A negative minor means that parse must return nothing.
    void moneyIsExact() {
        QFETCH(QString, text);
        QFETCH(qint64, minor);
        const auto parsed = money::parse(text);
        QCOMPARE(parsed.has_value(), minor >= 0);
        if (parsed) {
            QCOMPARE(qint64(*parsed), minor);
            // The round trip compares amounts and not texts, because an input such as "5.5" or
            // "0,20" need not be written back the same way.
            QCOMPARE(money::parse(money::text(*parsed)), parsed);
        }
        // In whole hundredths 10 + 20 is exactly 30. The same sum in doubles, 0.1 + 0.2, gives
        // 0.30000000000000004.
        QCOMPARE(money::text(10 + 20), u"0.30"_s);
        // Checks that the part after the point is padded to two digits: 5 is "0.05", not "0.5".
        QCOMPARE(money::text(5), u"0.05"_s);
    }

    // The whole way from the cart to the file on disk, step by step on one user's state.
    void buyAndDownload() {
        const QString token = m_server->createUser(u"buyer"_s);
        const QString first = m_withRaw[0];
        const QString second = m_withRaw[1];
        // These two prices are chosen because their sum goes wrong in floating point, which the
        // total_price check below would show.
        setPrice(first, u"0.10"_s);
        setPrice(second, u"0.20"_s);
        for (const QString &way : {first, second})
            QCOMPARE(post("/api/shop/cart/add/", {{u"lorvan_id"_s, way}}, token).status, 200);

        // The cart, with and without the platform asked.
        for (const char *path : {"/api/shop/cart/get?platform=WIN", "/api/shop/cart/get"}) {
            const Answer cart = m_server->http().get(path, Http::token(token));
            QCOMPARE(cart.status, 200);
            const QJsonObject data = cart.json.value(u"data"_s).toObject();
            QCOMPARE(data.value(u"currency"_s).toString(), u"RUB"_s);
            QCOMPARE(data.value(u"platformOS"_s).toString(), u"WIN"_s);
            QCOMPARE(data.value(u"platform30P"_s), QJsonValue(false));
            // Searches the raw JSON text because QCOMPARE on doubles is approximate and would
            // accept 0.30000000000000004. The comma or brace after 0.3 makes sure the number ends
            // there, wherever the field stands in the object.
            QVERIFY2(cart.body.find("\"total_price\":0.3,") != std::string::npos ||
                         cart.body.find("\"total_price\":0.3}") != std::string::npos,
                     cart.body.c_str());
            const QJsonArray items = data.value(u"items"_s).toArray();
            QCOMPARE(items.size(), 2);
            // The items are expected in the order in which they were added.
            QCOMPARE(items[0][u"lorvan"_s][u"uuid"_s].toString(), first);
            QCOMPARE(items[0][u"price"_s].toDouble(), 0.1);
            QCOMPARE(items[1][u"price"_s].toDouble(), 0.2);
            QCOMPARE(items[1][u"currency"_s].toString(), u"RUB"_s);
            QCOMPARE(items[1][u"quantity"_s], QJsonValue(1));
            // The tags as the way page writes them, and the frame rate the client requires.
            const QJsonObject page = wayPage(first, token);
            const QJsonObject lorvan = items[0][u"lorvan"_s].toObject();
            QCOMPARE(lorvan.value(u"tags"_s), page.value(u"tags"_s));
            QCOMPARE(lorvan.value(u"street"_s), page.value(u"street"_s));
            QCOMPARE(lorvan.value(u"framerate"_s), page.value(u"framerate"_s));
            // Its poster, served where the listing says.
            const QJsonObject poster = lorvan.value(u"poster"_s).toObject();
            for (const QString size : {u"poster_250"_s, u"poster_32"_s}) {
                // Only the path is kept, because the client is already bound to the server's host
                // and port.
                const QString path = QUrl(poster.value(size).toString()).path();
                QVERIFY2(path.startsWith(u"/media/"_s), qPrintable(path));
                QCOMPARE(m_server->http().get(path.toStdString()).status, 200);
            }
        }

        // The order.
        const Answer ordered = post("/api/shop/order/get", {{u"platform"_s, u"WIN"_s}}, token);
        QCOMPARE(ordered.status, 200);
        const QJsonObject order = ordered.json.value(u"data"_s).toObject();
        const QString orderId = order.value(u"uuid"_s).toString();
        // The text form of a UUID without braces: 32 hex digits and 4 hyphens.
        QCOMPARE(orderId.size(), 36);
        // Compares the whole object, so an extra field fails as well as a missing one. The
        // parentheses keep the commas inside the braces from splitting the macro's arguments.
        QCOMPARE(
            order.value(u"user"_s).toObject(),
            (QJsonObject{{u"id"_s, userUuid(u"buyer"_s)}, {u"name"_s, u"buyer"_s}, {u"country"_s, u"RU"_s}}));
        QCOMPARE(order.value(u"currency"_s).toString(), u"RUB"_s);
        QCOMPARE(order.value(u"total_amount"_s).toDouble(), 0.3);
        const QJsonObject orderCart = order.value(u"cart"_s).toObject();
        QVERIFY(orderCart.value(u"id"_s).isDouble());
        QCOMPARE(orderCart.value(u"total_price"_s).toDouble(), 0.3);
        const QJsonArray orderItems = orderCart.value(u"items"_s).toArray();
        QCOMPARE(orderItems.size(), 2);
        QVERIFY(orderItems[0][u"id"_s].isDouble());
        QCOMPARE(orderItems[1][u"lorvan"_s][u"uuid"_s].toString(), second);
        QCOMPARE(orderItems[1][u"price"_s].toDouble(), 0.2);
        QCOMPARE(orderItems[1][u"quantity"_s], QJsonValue(1));

        // The payment, its page, and its capture before and after "Pay".
        const QJsonObject payment = addPayment(orderId, token);
        // A payment carries its amount as text with two decimals, whereas the order and cart carry
        // JSON numbers.
        QCOMPARE(payment.value(u"amount"_s).toString(), u"0.30"_s);
        QCOMPARE(payment.value(u"currency"_s).toString(), u"RUB"_s);
        QCOMPARE(payment.value(u"order"_s).toString(), orderId);
        QCOMPARE(payment.value(u"provider"_s).toString(), u"TOCH"_s);
        QCOMPARE(payment.value(u"status"_s).toString(), u"pending"_s);
        // isNull() is false for an absent key, so this also requires payment_method to be present
        // in the answer.
        QVERIFY(payment.value(u"payment_method"_s).isNull());
        QVERIFY(!payment.value(u"transaction_id"_s).toString().isEmpty());
        QVERIFY(payment.value(u"id"_s).isDouble());
        QVERIFY(!payment.value(u"created_at"_s).toString().isEmpty());
        const std::string page = localPath(payment.value(u"payment_url"_s).toString(), m_origin);
        // rfind with position 0 tests the start of the string. An address on another origin has
        // become empty in localPath and fails here too.
        QVERIFY2(page.rfind("/pay/", 0) == 0, qPrintable(payment.value(u"payment_url"_s).toString()));
        // Capturing before anyone paid must report the state and leave it as it was.
        QCOMPARE(capture(orderId, token), u"pending"_s);

        const Answer shown = m_server->http().get(page);
        QCOMPARE(shown.status, 200);
        QCOMPARE(shown.header("Content-Type"), std::string("text/html; charset=utf-8"));
        const QString html = QString::fromStdString(shown.body);
        QVERIFY(html.contains(orderId));
        QVERIFY(html.contains(u"0.30 ₽"_s));
        // One form pays and the other cancels; once the payment is paid, the page must have
        // neither.
        QCOMPARE(html.count(u"<form method=\"post\""_s), 2);
        QVERIFY(!html.contains(u"<script"_s, Qt::CaseInsensitive));
        QCOMPARE(shown.header("X-Frame-Options"), std::string("DENY"));

        const Answer paid = m_server->http().postRaw(page + "/pay", "", "application/x-www-form-urlencoded");
        // The client does not follow redirects by default, so the 303 itself and its Location can
        // be checked.
        QCOMPARE(paid.status, 303);
        QCOMPARE(paid.header("Location"), page);
        const QString after = QString::fromStdString(m_server->http().get(page).body);
        QVERIFY(after.contains(u"Paid"_s));
        QVERIFY(!after.contains(u"<form"_s));

        QCOMPARE(capture(orderId, token), u"succeeded"_s);
        // Bought: out of the cart, on the way page, and not to be added again.
        QCOMPARE(cartItems(token).size(), 0);
        QCOMPARE(wayPage(first, token).value(u"is_purchased"_s), QJsonValue(true));
        QCOMPARE(post("/api/shop/cart/add/", {{u"lorvan_id"_s, first}}, token).json.value(u"info"_s),
                 QJsonValue(u"already_purchased"_s));
        // Capturing again says the same and changes nothing.
        const auto purchasesOf = [this] {
            // Counts in the database instead of through the API, so a duplicate row would show
            // even if a listing hid it.
            return number(db_(),
                          "SELECT COUNT(*) FROM purchases p JOIN users u ON u.id = p.user_id "
                          "WHERE u.username = ?1",
                          u"buyer"_s);
        };
        // One purchase row for each of the two ways. The same count after the second capture shows
        // that capturing is repeatable.
        QCOMPARE(purchasesOf(), std::int64_t(2));
        QCOMPARE(capture(orderId, token), u"succeeded"_s);
        QCOMPARE(purchasesOf(), std::int64_t(2));
        QCOMPARE(controlPayments(u"buyer"_s).size(), 1);
        QCOMPARE(controlPayments(u"buyer"_s)[0][u"status"_s].toString(), u"succeeded"_s);

        // The library.
        const Answer library = m_server->http().get("/api/shop/purchased", Http::token(token));
        QCOMPARE(library.status, 200);
        const QJsonArray bought = library.json.value(u"data"_s).toArray();
        QCOMPARE(bought.size(), 2);
        // The library's order is not assumed: the prices are collected, sorted as text and then
        // compared as a pair.
        QStringList prices;
        for (const auto &value : bought) {
            const QJsonObject item = value.toObject();
            QCOMPARE(item[u"order"_s][u"uuid"_s].toString(), orderId);
            QCOMPARE(item[u"order"_s][u"total_amount"_s].toDouble(), 0.3);
            QCOMPARE(item[u"order"_s][u"cart"_s][u"items"_s].toArray().size(), 2);
            QCOMPARE(item[u"currency"_s].toString(), u"RUB"_s);
            QVERIFY(!item[u"purchased_at"_s].toString().isEmpty());
            prices << item[u"price"_s].toString();
            const QJsonObject way = item[u"lorvan"_s].toObject();
            QVERIFY(way[u"poster"_s][u"poster_250"_s].toString().startsWith(m_origin + u"/media/"_s));
            QVERIFY(way[u"poster"_s][u"poster_32"_s].isString());
            QVERIFY(way[u"street"_s].isString());
            QVERIFY(way[u"time"_s].isString());
            const QJsonArray raws = way[u"raw"_s].toArray();
            QVERIFY(!raws.isEmpty());
            for (const auto &raw : raws) {
                QVERIFY(raw[u"uuid"_s].isString());
                // The size reported to the client must match the file on disk under the data
                // folder, which is also what the download below is compared with.
                QCOMPARE(std::int64_t(raw[u"size"_s].toDouble()),
                         QFileInfo(rawFile(raw[u"uuid"_s].toString())).size());
                QVERIFY(raw[u"info"_s].isString() || raw[u"info"_s].isNull());
            }
        }
        prices.sort();
        QCOMPARE(prices, (QStringList{u"0.10"_s, u"0.20"_s}));

        // A download address gives the file's exact bytes, in ranges too, once.
        const QJsonObject way = bought[0][u"lorvan"_s].toObject();
        const QString rawId = way[u"raw"_s][0][u"uuid"_s].toString();
        const QByteArray content = fileBytes(rawFile(rawId));
        // Shows that the file could be read, since fileBytes returns nothing on failure, and that
        // a 100-byte range is only a small part of it.
        QVERIFY(content.size() > 100 * 1024);
        const std::string address = downloadPath(rawId, way[u"uuid"_s].toString(), token);
        QVERIFY(!address.empty());

        // Both ends of a range are included, so 0-99 is 100 bytes. It does not reach the last
        // byte, so the address stays good for the requests that follow.
        const Answer head = m_server->http().get(address, {{"Range", "bytes=0-99"}});
        QCOMPARE(head.status, 206);
        QCOMPARE(head.bytes(), content.left(100));
        QCOMPARE(head.header("Content-Range"), "bytes 0-99/" + std::to_string(content.size()));
        QCOMPARE(head.header("Content-Length"), std::string("100"));
        QCOMPARE(head.header("Accept-Ranges"), std::string("bytes"));
        QVERIFY(head.header("Content-Disposition").rfind("attachment; filename=\"", 0) == 0);

        // Offsets end at size - 1, so a range starting at size is the first that cannot be met.
        // The 416 must not use up the address either, as the full download after it shows.
        const std::string pastEnd = "bytes=" + std::to_string(content.size()) + "-";
        const Answer refused = m_server->http().get(address, {{"Range", pastEnd}});
        QCOMPARE(refused.status, 416);
        QCOMPARE(refused.header("Content-Range"), "bytes */" + std::to_string(content.size()));

        const Answer whole = m_server->http().get(address);
        QCOMPARE(whole.status, 200);
        QCOMPARE(sha256(whole.bytes()), sha256(content));
        // The full download delivered the last byte, so whole and partial requests alike now get
        // 410.
        QCOMPARE(m_server->http().get(address).status, 410);
        QCOMPARE(m_server->http().get(address, {{"Range", "bytes=0-0"}}).status, 410);
    }

    // Ranges up to the last byte are served, so a browser resumes; the one that delivers the
    // last byte uses the address up.
    void resumedDownloadUsesTheAddressUp() {
        const QString token = buyerOf(m_withRaw[2], u"resumer"_s);
        const QString rawId = rawsOf(m_withRaw[2]).first();
        const QByteArray content = fileBytes(rawFile(rawId));
        const std::string address = downloadPath(rawId, m_withRaw[2], token);
        // Splits the file without gap or overlap: for 101 bytes half is 50, giving 0-49 and then
        // 50-100.
        const qsizetype half = content.size() / 2;
        const Answer start =
            m_server->http().get(address, {{"Range", "bytes=0-" + std::to_string(half - 1)}});
        QCOMPARE(start.status, 206);
        // A range inside what was already sent is served again, so requests need not move forward
        // through the file.
        QCOMPARE(m_server->http().get(address, {{"Range", "bytes=10-19"}}).bytes(), content.mid(10, 10));
        // The open end runs to the last byte, which is what finishes the address.
        const Answer rest = m_server->http().get(address, {{"Range", "bytes=" + std::to_string(half) + "-"}});
        QCOMPARE(rest.status, 206);
        QCOMPARE(sha256(start.bytes() + rest.bytes()), sha256(content));
        QCOMPARE(m_server->http().get(address, {{"Range", "bytes=0-9"}}).status, 410);
        // Another address for the same file works as the first did.
        QCOMPARE(sha256(m_server->http().get(downloadPath(rawId, m_withRaw[2], token)).bytes()),
                 sha256(content));
        // The control surface lists the addresses, without their tokens.
        const Answer listed = m_server->http().get("/__emulator/downloads");
        // Without this check an empty answer would pass the next line, which only looks for
        // something absent.
        QVERIFY(!listed.body.empty());
        QVERIFY(listed.body.find(address.substr(std::string("/download/").size())) == std::string::npos);
    }

    // The words in the first three columns are turned into tokens and ids by downloadRefusals. An
    // empty info means that only the status is compared.
    void downloadRefusals_data() {
        QTest::addColumn<QString>("who");  // "buyer", "other" (signed in, bought nothing) or "nobody"
        QTest::addColumn<QString>("way");  // "bought", "not bought", "unknown" or "none"
        QTest::addColumn<QString>("file"); // "own", "of another way", "unknown" or "none"
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("info");
        QTest::newRow("another user") << u"other"_s << u"bought"_s << u"own"_s << 400 << u"not_purchased"_s;
        QTest::newRow("raw file of another way")
            << u"buyer"_s << u"bought"_s << u"of another way"_s << 404 << u"not_found"_s;
        QTest::newRow("unknown raw file")
            << u"buyer"_s << u"bought"_s << u"unknown"_s << 404 << u"not_found"_s;
        // For this row "of another way" picks a raw file of m_withRaw[0], which is also the way
        // asked for. The pair therefore matches, and the missing purchase is the only ground for
        // refusal.
        QTest::newRow("way not bought")
            << u"buyer"_s << u"not bought"_s << u"of another way"_s << 400 << u"not_purchased"_s;
        QTest::newRow("unknown way") << u"buyer"_s << u"unknown"_s << u"own"_s << 404 << u"not_found"_s;
        QTest::newRow("no way named") << u"buyer"_s << u"none"_s << u"own"_s << 400 << u"data_not_correct"_s;
        QTest::newRow("no file named")
            << u"buyer"_s << u"bought"_s << u"none"_s << 400 << u"data_not_correct"_s;
        QTest::newRow("nobody signed in") << u"nobody"_s << u"bought"_s << u"own"_s << 401 << QString();
    }

    void downloadRefusals() {
        QFETCH(QString, who);
        QFETCH(QString, way);
        QFETCH(QString, file);
        QFETCH(int, status);
        QFETCH(QString, info);
        // The slot runs once per row, so both users are made on the first row and kept in members.
        // This also works when a single row is run on its own.
        if (m_refusalBuyer.isEmpty()) {
            m_refusalBuyer = buyerOf(m_withRaw[3], u"owner_of_one"_s);
            m_refusalOther = m_server->createUser(u"owner_of_none"_s);
        }
        // Has the shape of a UUID, so the lookup is tested and not the parsing.
        const QString unknown = u"00000000-0000-4000-8000-000000000000"_s;
        QJsonObject body;
        // "none" leaves the key out entirely, which is a different case from naming an id that is
        // not found.
        if (file != u"none")
            body.insert(u"uuid_content"_s, file == u"own"              ? rawsOf(m_withRaw[3]).first()
                                           : file == u"of another way" ? rawsOf(m_withRaw[0]).first()
                                                                       : unknown);
        if (way != u"none")
            body.insert(u"uuid_lorvan"_s, way == u"bought"       ? m_withRaw[3]
                                          : way == u"not bought" ? m_withRaw[0]
                                                                 : unknown);
        // "nobody" gives an empty token, and post then sends no Authorization header at all.
        const QString token = who == u"buyer" ? m_refusalBuyer : who == u"other" ? m_refusalOther : QString();
        const Answer reply = post("/api/shop/purchased/download", body, token);
        QCOMPARE(reply.status, status);
        if (!info.isEmpty())
            QCOMPARE(reply.json.value(u"info"_s).toString(), info);
        // A refusal must not carry a download address anywhere in its body, whatever the status
        // says.
        QVERIFY(reply.body.find("/download/") == std::string::npos);
    }

    // Addresses that were never handed out, and raw files asked for by their media path.
    void unknownAddressesServeNothing() {
        const Http http = m_server->http();
        QCOMPARE(http.get("/download/" + std::string(64, 'a')).status, 404);
        // Dots in the path must not lead out of the download route to a file that exists in the
        // media folder.
        QCOMPARE(http.get("/download/../media/posters/poster-01-500.webp").status, 404);
        // Knowing a raw file's id is not enough: a download needs an address that was handed out.
        QCOMPARE(http.get("/download/" + rawsOf(m_withRaw[0]).first().toStdString()).status, 404);
        // Posters are served under /media/, but raw files stored in the same folder tree must not
        // be.
        QCOMPARE(http.get("/media/raw/" + rawsOf(m_withRaw[0]).first().toStdString()).status, 404);
        QCOMPARE(http.get("/pay/" + std::string(64, 'b')).status, 404);
    }

    void emptyCartIsNoOrder() {
        const QString token = m_server->createUser(u"window_shopper"_s);
        const Answer empty = post("/api/shop/order/get", {{u"platform"_s, u"WIN"_s}}, token);
        QCOMPARE(empty.status, 400);
        QCOMPARE(empty.json.value(u"info"_s).toString(), u"cart_empty"_s);
        QVERIFY(empty.json.value(u"data"_s).isNull());
        // The cart is still empty here, so this answer also shows that a missing platform is
        // reported before the empty cart.
        QCOMPARE(post("/api/shop/order/get", {}, token).json.value(u"info"_s).toString(),
                 u"data_not_correct"_s);
        // The refused requests must not have left an order behind in the database.
        QCOMPARE(number(db_(),
                        "SELECT COUNT(*) FROM orders o JOIN users u ON u.id = o.user_id "
                        "WHERE u.username = ?1",
                        u"window_shopper"_s),
                 std::int64_t(0));
        // A cart whose only way left the sale is empty too.
        QCOMPARE(post("/api/shop/cart/add/", {{u"lorvan_id"_s, m_withoutRaw[0]}}, token).status, 200);
        // Takes the way off sale after it was put in the cart, so the cart has to check the sale
        // status when it is read.
        setSale(m_withoutRaw[0], 0);
        QCOMPARE(cartItems(token).size(), 0);
        QCOMPARE(post("/api/shop/order/get", {{u"platform"_s, u"WIN"_s}}, token).status, 400);
        // Put back because the server is shared: with only four ways without raw files,
        // ordersAreTheirBuyersOwn falls back to index 0 and needs it on sale.
        setSale(m_withoutRaw[0], 1);
    }

    // Prices follow the buyer's country: roubles in Russia, dollars elsewhere.
    void currencyFollowsTheCountry() {
        // The third argument is the country; the helper's default is RU, which gives roubles.
        const QString token = m_server->createUser(u"abroad"_s, true, u"OT"_s);
        // The two prices differ clearly, so an amount taken from the wrong column cannot pass.
        // 16.50 is exact in binary, so comparing it as a number is sound.
        setPrice(m_withoutRaw[1], u"1490.00"_s, u"16.50"_s);
        QCOMPARE(post("/api/shop/cart/add/", {{u"lorvan_id"_s, m_withoutRaw[1]}}, token).status, 200);
        const Answer cart = m_server->http().get("/api/shop/cart/get", Http::token(token));
        QCOMPARE(cart.json[u"data"_s][u"currency"_s].toString(), u"USD"_s);
        QCOMPARE(cart.json[u"data"_s][u"total_price"_s].toDouble(), 16.5);
        const Answer ordered = post("/api/shop/order/get", {{u"platform"_s, u"WIN"_s}}, token);
        QCOMPARE(ordered.json[u"data"_s][u"currency"_s].toString(), u"USD"_s);
        const QJsonObject payment = addPayment(ordered.json[u"data"_s][u"uuid"_s].toString(), token);
        QCOMPARE(payment.value(u"amount"_s).toString(), u"16.50"_s);
        const QString html = QString::fromStdString(
            m_server->http().get(localPath(payment.value(u"payment_url"_s).toString(), m_origin)).body);
        QVERIFY(html.contains(u"16.50 $"_s));
    }

    // Once a payment of the order is paid (captured or not), a new one is refused with the body
    // the client answers by capturing at once.
    void paidOrderRefusesAnotherPayment() {
        const QString token = m_server->createUser(u"twice"_s);
        QCOMPARE(post("/api/shop/cart/add/", {{u"lorvan_id"_s, m_withoutRaw[2]}}, token).status, 200);
        const QString orderId = post("/api/shop/order/get", {{u"platform"_s, u"WIN"_s}}, token)
                                    .json[u"data"_s][u"uuid"_s]
                                    .toString();
        addPayment(orderId, token);
        // Pays through the control surface instead of the page, which leaves the payment paid but
        // not yet captured.
        const Answer confirmed =
            m_server->http().post("/__emulator/payments/confirm", {{u"order_id"_s, orderId}});
        QCOMPARE(confirmed.status, 200);
        QCOMPARE(confirmed.json.value(u"status"_s).toString(), u"waiting_for_capture"_s);
        // The first round meets a payment that is paid but uncaptured, and its capture at the end
        // makes the second round meet a captured one. Both must refuse in the same way.
        for (int round = 0; round < 2; ++round) {
            const Answer again =
                post("/api/shop/payment/add", {{u"order_id"_s, orderId}, {u"provider"_s, u"TOCH"_s}}, token);
            QCOMPARE(again.status, 400);
            // Compares the exact bytes, because the client reacts to this very body.
            QCOMPARE(again.bytes(), R"({"error":"'confirmation'"})"_ba);
            QCOMPARE(capture(orderId, token), u"succeeded"_s);
        }
        // Still one payment: the two refused attempts must not have stored anything.
        QCOMPARE(controlPayments(u"twice"_s).size(), 1);
        // Confirming twice is refused: it is no longer pending.
        QCOMPARE(m_server->http().post("/__emulator/payments/confirm", {{u"order_id"_s, orderId}}).status,
                 409);
    }

    // Cancel on the page; a later Pay on that page changes nothing; a new payment works. A newer
    // payment also cancels an older pending one, so one order is never paid twice.
    void cancelledAndReplacedPayments() {
        const QString token = m_server->createUser(u"hesitant"_s);
        QCOMPARE(post("/api/shop/cart/add/", {{u"lorvan_id"_s, m_withoutRaw[3]}}, token).status, 200);
        const QString orderId = post("/api/shop/order/get", {{u"platform"_s, u"WIN"_s}}, token)
                                    .json[u"data"_s][u"uuid"_s]
                                    .toString();
        const std::string firstPage =
            localPath(addPayment(orderId, token).value(u"payment_url"_s).toString(), m_origin);
        // Cancelling answers with the same 303 as paying, so the status does not tell the outcome;
        // the capture after it does.
        QCOMPARE(
            m_server->http().postRaw(firstPage + "/cancel", "", "application/x-www-form-urlencoded").status,
            303);
        QCOMPARE(capture(orderId, token), u"canceled"_s);
        // Paying a cancelled payment also redirects, and only the unchanged capture result shows
        // that nothing happened.
        QCOMPARE(m_server->http().postRaw(firstPage + "/pay", "", "application/x-www-form-urlencoded").status,
                 303);
        QCOMPARE(capture(orderId, token), u"canceled"_s);
        QVERIFY(
            QString::fromStdString(m_server->http().get(firstPage).body).contains(u"Payment cancelled"_s));
        QVERIFY(QString::fromStdString(
                    m_server->http().get(firstPage, {{"Accept-Language", "ru-RU,ru;q=0.9"}}).body)
                    .contains(u"Оплата отменена"_s));

        // The cancelled payment does not block the order. The third payment is then made while the
        // second is pending, which must cancel the second.
        const std::string secondPage =
            localPath(addPayment(orderId, token).value(u"payment_url"_s).toString(), m_origin);
        const std::string thirdPage =
            localPath(addPayment(orderId, token).value(u"payment_url"_s).toString(), m_origin);
        QVERIFY(secondPage != thirdPage);
        // Pays on the page that was replaced. The capture still says pending because it reports
        // the third payment, which nobody has paid yet.
        QCOMPARE(
            m_server->http().postRaw(secondPage + "/pay", "", "application/x-www-form-urlencoded").status,
            303);
        QCOMPARE(capture(orderId, token), u"pending"_s);
        QCOMPARE(m_server->http().postRaw(thirdPage + "/pay", "", "application/x-www-form-urlencoded").status,
                 303);
        QCOMPARE(capture(orderId, token), u"succeeded"_s);
        QStringList states;
        for (const auto &payment : controlPayments(u"hesitant"_s))
            states << payment[u"status"_s].toString();
        // In order of creation: cancelled on the page, replaced by a newer payment, and paid.
        QCOMPARE(states, (QStringList{u"canceled"_s, u"canceled"_s, u"succeeded"_s}));
    }

    void ordersAreTheirBuyersOwn() {
        const QString owner = m_server->createUser(u"order_owner"_s);
        const QString stranger = m_server->createUser(u"order_stranger"_s);
        // With only four such ways the modulo gives index 0, which emptyCartIsNoOrder has put back
        // on sale.
        QCOMPARE(post("/api/shop/cart/add/", {{u"lorvan_id"_s, m_withoutRaw[4 % m_withoutRaw.size()]}}, owner)
                     .status,
                 200);
        const QString orderId = post("/api/shop/order/get", {{u"platform"_s, u"WIN"_s}}, owner)
                                    .json[u"data"_s][u"uuid"_s]
                                    .toString();
        // A stranger gets 404, as for an order that does not exist, so the answer does not reveal
        // that the order is real.
        for (const char *path : {"/api/shop/payment/add", "/api/shop/payment/capture"}) {
            const Answer reply = post(path, {{u"order_id"_s, orderId}, {u"provider"_s, u"TOCH"_s}}, stranger);
            QCOMPARE(reply.status, 404);
            QCOMPARE(reply.json.value(u"info"_s).toString(), u"not_found"_s);
        }
        // The stranger's attempts must not have added a payment to the owner's order.
        QCOMPARE(controlPayments(u"order_owner"_s).size(), 0);
        const Answer otherProvider =
            post("/api/shop/payment/add", {{u"order_id"_s, orderId}, {u"provider"_s, u"CARD"_s}}, owner);
        QCOMPARE(otherProvider.json.value(u"info"_s).toString(), u"provider_not_supported"_s);
        QCOMPARE(post("/api/shop/payment/capture", {{u"order_id"_s, orderId}}, QString()).status, 401);
    }

    // Whatever a way's texts hold reaches the page as text.
    void pageEscapesWhatItShows() {
        const QString token = m_server->createUser(u"markup"_s);
        // Falls back to the first way when there are only four. The street changed below is not
        // restored, so later tests must not rely on this way's street.
        const QString way = m_withRaw[4 % m_withRaw.size()];
        {
            // The block ends the lock before the requests below, which the emulator answers in
            // this same process from the same database.
            Database &db = db_();
            auto lock = db.lock();
            db.prepare("UPDATE ways SET street = ?2 WHERE uuid = ?1")
                .with(way, u"<script>alert(1)</script> & \"quotes\" 'too'"_s)
                .run();
        }
        QCOMPARE(post("/api/shop/cart/add/", {{u"lorvan_id"_s, way}}, token).status, 200);
        const QString orderId = post("/api/shop/order/get", {{u"platform"_s, u"WIN"_s}}, token)
                                    .json[u"data"_s][u"uuid"_s]
                                    .toString();
        const QString html = QString::fromStdString(
            m_server->http()
                .get(localPath(addPayment(orderId, token).value(u"payment_url"_s).toString(), m_origin))
                .body);
        // The payment page has no script of its own, as buyAndDownload checks, so any match would
        // come from the street.
        QVERIFY(!html.contains(u"<script"_s));
        // Covers the five special characters in one text, each escaped once: & becomes &amp; while
        // the & of &lt; is not escaped again.
        QVERIFY(
            html.contains(u"&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;quotes&quot; &#39;too&#39;"_s));
    }

    // The demo account's purchase from the seed is in its library, with its order.
    void demoPurchaseIsListed() {
        // Logs in with the seeded password, since this account comes from the demo data and not
        // from createUser.
        const Answer login = m_server->http().post(
            "/api/user/login", {{u"username"_s, u"demo"_s}, {u"password"_s, u"demo123"_s}});
        const QString token = login.json.value(u"auth_token"_s).toString();
        const QJsonArray bought =
            m_server->http().get("/api/shop/purchased", Http::token(token)).json.value(u"data"_s).toArray();
        QCOMPARE(bought.size(), 1);
        const QJsonObject item = bought[0].toObject();
        QCOMPARE(item[u"order"_s][u"cart"_s][u"items"_s].toArray().size(), 1);
        QCOMPARE(item[u"order"_s][u"currency"_s].toString(), u"RUB"_s);
        // A price that does not parse counts as 0 and fails here together with a price of zero.
        QVERIFY(money::parse(item[u"price"_s].toString()).value_or(0) > 0);
        QVERIFY(item[u"price"_s].toString().endsWith(u".00"_s));
        QVERIFY(!item[u"lorvan"_s][u"raw"_s].toArray().isEmpty());
    }

    // Scripted faults reach the new endpoints and the pages like any other path.
    void faultsReachTheShop() {
        const QString token = m_server->createUser(u"unlucky"_s);
        QCOMPARE(m_server->http()
                     .post("/__emulator/faults", {{u"path_prefix"_s, u"/api/shop/payment/capture"_s},
                                                  {u"status"_s, 503},
                                                  {u"body"_s, u"busy"_s}})
                     .status,
                 200);
        // The fault is used up by one request: the first capture gets 503, and the second reaches
        // the shop and gets 404 for the unknown order. Nothing is left over for later tests.
        QCOMPARE(post("/api/shop/payment/capture", {{u"order_id"_s, u"x"_s}}, token).status, 503);
        QCOMPARE(post("/api/shop/payment/capture", {{u"order_id"_s, u"x"_s}}, token).status, 404);
        QCOMPARE(m_server->http()
                     .post("/__emulator/faults", {{u"path_prefix"_s, u"/pay/"_s}, {u"status"_s, 500}})
                     .status,
                 200);
        // The same for a page outside /api/, with an address that was never handed out: 500 from
        // the fault, then the usual 404.
        QCOMPARE(m_server->http().get("/pay/" + std::string(64, 'c')).status, 500);
        QCOMPARE(m_server->http().get("/pay/" + std::string(64, 'c')).status, 404);
    }

    // Behind another name, the addresses handed out carry that origin.
    void addressesUseThePublicOrigin() {
        QTemporaryDir folder;
        QVERIFY(copySeededDataDir(folder.path()));
        // Sets up its own Emulator because TestServer offers no way to set publicOrigin. The
        // folder is declared first, so it is removed only after the emulator is gone, even when a
        // check returns early.
        Options options;
        options.dataDir = folder.path();
        options.testControl = true;
        options.publicOrigin = u"https://shop.lorvans.example:8443"_s;
        Emulator emulator(options);
        QString error;
        QVERIFY2(emulator.start(&error), qPrintable(error));
        const Http http(emulator.port());
        const QString token =
            http.post("/__emulator/users", {{u"username"_s, u"behind"_s}, {u"password"_s, u"p"_s}})
                .json.value(u"token"_s)
                .toString();
        // The ids in m_withRaw come from the other server, but both folders are copies of the same
        // seeded one, so they name the same ways here.
        QCOMPARE(http.post("/__emulator/purchases", {{u"username"_s, u"behind"_s}, {u"way"_s, m_withRaw[0]}})
                     .status,
                 200);
        QCOMPARE(
            http.post("/api/shop/cart/add/", {{u"lorvan_id"_s, m_withoutRaw[0]}}, Http::token(token)).status,
            200);
        const QString orderId =
            http.post("/api/shop/order/get", {{u"platform"_s, u"WIN"_s}}, Http::token(token))
                .json[u"data"_s][u"uuid"_s]
                .toString();
        const QString page =
            http.post("/api/shop/payment/add", {{u"order_id"_s, orderId}, {u"provider"_s, u"TOCH"_s}},
                      Http::token(token))
                .json[u"data"_s][u"payment_url"_s]
                .toString();
        QVERIFY2(page.startsWith(u"https://shop.lorvans.example:8443/pay/"_s), qPrintable(page));
        // rawsOf asks the shared server's database, which works because this folder holds the same
        // demo raw files.
        const QString download =
            http.post("/api/shop/purchased/download",
                      {{u"uuid_content"_s, rawsOf(m_withRaw[0]).first()}, {u"uuid_lorvan"_s, m_withRaw[0]}},
                      Http::token(token))
                .json.value(u"data"_s)
                .toString();
        QVERIFY2(download.startsWith(u"https://shop.lorvans.example:8443/download/"_s), qPrintable(download));
        // The path part works on the address actually listened on.
        QCOMPARE(http.get(QUrl(download).path().toStdString(), {{"Range", "bytes=0-0"}}).status, 206);
        // The public name is not reachable from the test, so only the path is used, with the
        // client on the local port.
        QCOMPARE(http.get(QUrl(page).path().toStdString()).status, 200);
        emulator.stop();
    }

    // Last: it moves the emulator's clock.
    void downloadAddressesExpire() {
        const QString token = buyerOf(m_withRaw[5 % m_withRaw.size()], u"late"_s);
        const QString way = m_withRaw[5 % m_withRaw.size()];
        const QString rawId = rawsOf(way).first();
        // Both addresses are issued at the same clock time. One is used in part and the other not
        // at all, so the test covers both.
        const std::string early = downloadPath(rawId, way, token);
        const std::string late = downloadPath(rawId, way, token);
        m_server->advanceClock(14 * 60);
        // After 840 seconds the address still works. The small range does not use it up, so a
        // later 410 can only come from its age.
        QCOMPARE(m_server->http().get(early, {{"Range", "bytes=0-9"}}).status, 206);
        // Brings the total to 901 seconds, just past a quarter of an hour.
        m_server->advanceClock(61);
        QCOMPARE(m_server->http().get(early, {{"Range", "bytes=0-9"}}).status, 410);
        // The address that was never used expires too, and using the other one did not prolong it.
        QCOMPARE(m_server->http().get(late).status, 410);
        // A fresh address is good again.
        QCOMPARE(m_server->http().get(downloadPath(rawId, way, token), {{"Range", "bytes=0-9"}}).status, 206);
    }

private:
    // The running emulator's own database. Callers take its lock before preparing a statement.
    Database &db_() { return m_server->emulator().database(); }

    // An empty token sends no Authorization header, which is how tests act as somebody not signed
    // in.
    Answer post(const char *path, const QJsonObject &body, const QString &token) {
        return m_server->http().post(path, body, token.isEmpty() ? httplib::Headers() : Http::token(token));
    }

    // Writes the prices straight into the table as text. In the statement ?1 is the way, so the
    // arguments follow the numbers and not the order in which they appear.
    void setPrice(const QString &way, const QString &rub, const QString &usd = u"1.00"_s) {
        Database &db = db_();
        auto lock = db.lock();
        db.prepare("UPDATE ways SET price_rub = ?2, price_usd = ?3 WHERE uuid = ?1")
            .with(way, rub, usd)
            .run();
    }

    // 1 means for sale, the value initTestCase selects by, and 0 takes the way off sale.
    void setSale(const QString &way, int status) {
        Database &db = db_();
        auto lock = db.lock();
        db.prepare("UPDATE ways SET payment_status = ?2 WHERE uuid = ?1").with(way, status).run();
    }

    // Gives an empty string when there is no such user.
    QString userUuid(const QString &username) {
        Database &db = db_();
        auto lock = db.lock();
        auto row = db.prepare("SELECT uuid FROM users WHERE username = ?1");
        row.with(username);
        return row.next() ? row.text(0) : QString();
    }

    // Ordered by id, so first() picks the same file each time. The list is empty for a way without
    // raw files, and first() must not be called on it then.
    QStringList rawsOf(const QString &way) {
        Database &db = db_();
        auto lock = db.lock();
        auto rows =
            db.prepare("SELECT r.uuid FROM raw_files r JOIN ways w ON w.id = r.way_id WHERE w.uuid = ?1 "
                       "ORDER BY r.id");
        rows.with(way);
        QStringList result;
        while (rows.next())
            result << rows.text(0);
        return result;
    }

    // Raw files are stored under their UUID alone, without an extension.
    QString rawFile(const QString &uuid) const { return m_folder.path() + u"/media/raw/"_s + uuid; }

    // A file that cannot be opened reads as empty, so callers comparing contents should also check
    // the size.
    static QByteArray fileBytes(const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QJsonObject wayPage(const QString &way, const QString &token) {
        return post("/api/way/get", {{u"lorvan_uuid"_s, way}, {u"project_uuid"_s, QJsonValue()}}, token)
            .json.value(u"data"_s)
            .toObject();
    }

    // An answer without data or items gives an empty array.
    QJsonArray cartItems(const QString &token) {
        return m_server->http()
            .get("/api/shop/cart/get", Http::token(token))
            .json[u"data"_s][u"items"_s]
            .toArray();
    }

    // Opens a payment with the provider the shop accepts. On failure the test is marked failed but
    // goes on, with whatever data the answer had.
    QJsonObject addPayment(const QString &orderId, const QString &token) {
        const Answer reply =
            post("/api/shop/payment/add", {{u"order_id"_s, orderId}, {u"provider"_s, u"TOCH"_s}}, token);
        // A status of 200 is not enough: info must be present and null, since an absent key is
        // undefined and not null.
        if (reply.status != 200 || !reply.json.value(u"info"_s).isNull())
            QTest::qFail(reply.body.c_str(), __FILE__, __LINE__);
        return reply.json.value(u"data"_s).toObject();
    }

    // Returns the payment's state, or the HTTP status as text such as "404", so a failed
    // comparison shows what came back.
    QString capture(const QString &orderId, const QString &token) {
        const Answer reply = post("/api/shop/payment/capture", {{u"order_id"_s, orderId}}, token);
        return reply.status == 200 ? reply.json.value(u"data"_s).toString() : QString::number(reply.status);
    }

    // The name goes into the query unencoded, so it should consist of plain letters, digits and
    // underscores.
    QJsonArray controlPayments(const QString &username) {
        return m_server->http()
            .get("/__emulator/payments?username=" + username.toStdString())
            .json.value(u"payments"_s)
            .toArray();
    }

    // A new user who bought the way through the control surface.
    QString buyerOf(const QString &way, const QString &username) {
        // Skips cart, order and payment page, for tests that only need the purchase to exist.
        const QString token = m_server->createUser(username);
        const Answer bought =
            m_server->http().post("/__emulator/purchases", {{u"username"_s, username}, {u"way"_s, way}});
        if (bought.status != 200)
            QTest::qFail("cannot buy through the control surface", __FILE__, __LINE__);
        return token;
    }

    // Each call asks for a new address, so one that was used up or has expired is replaced by
    // calling again. The result is the path only, or empty when the address is not on the server's
    // origin.
    std::string downloadPath(const QString &rawId, const QString &way, const QString &token) {
        const Answer reply = post("/api/shop/purchased/download",
                                  {{u"uuid_content"_s, rawId}, {u"uuid_lorvan"_s, way}}, token);
        if (reply.status != 200)
            QTest::qFail(reply.body.c_str(), __FILE__, __LINE__);
        return localPath(reply.json.value(u"data"_s).toString(), m_origin);
    }

    // Declared before m_server so that it is destroyed after it: the emulator stops before its
    // folder is deleted.
    QTemporaryDir m_folder;
    std::unique_ptr<TestServer> m_server;
    // Known only once the server has started; localPath compares handed-out addresses with it.
    QString m_origin;
    QStringList m_withRaw;
    QStringList m_withoutRaw;
    // Tokens of the two users in downloadRefusals, filled on its first row and empty until then.
    QString m_refusalBuyer;
    QString m_refusalOther;
};

// Constructed before main(), which adds the class to the registry. The function makes a new object
// per call, and whoever calls it owns the result.
static TestRegistration registerTest("checkout", [] { return new TstCheckout; });

#include "tst_checkout.moc"
