// The test control surface under /__emulator/: what was received, scripted faults, and shortcuts
// that set up accounts and purchases and settle payments without going through the client.
#include "clock.h"
#include "crypto.h"
#include "database.h"
#include "faultplan.h"
#include "mediafiles.h"
#include "modules.h"
#include "onetimecodes.h"
#include "requestjournal.h"
#include "router.h"
#include "shopstore.h"
#include "wayrecords.h"

#include <QCryptographicHash>
#include <QFile>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Parses the body for the POST handlers below. On failure the 400 is already written to response,
// so a caller that gets nullopt just returns. An empty body, an array or broken JSON all end up
// here, since none of them gives an object.
std::optional<QJsonObject> jsonBody(const httplib::Request &request, httplib::Response &response) {
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(request.body));
    if (!document.isObject()) {
        sendReply(response, Reply::detail(400, u"the body must be a JSON object"_s));
        return std::nullopt;
    }
    return document.object();
}

// Both filters are optional. Matching entries are picked by the journal itself, and no database
// lock is taken because nothing here touches the database.
void listRequests(EmulatorContext &context, const httplib::Request &request, httplib::Response &response) {
    const std::string prefix = request.get_param_value("path_prefix");
    // get_param_value gives an empty string for a missing parameter and atoll turns that, like any
    // text that is not a number, into 0.
    const std::int64_t after = std::atoll(request.get_param_value("since").c_str());
    sendReply(response, Reply::ok({{u"requests"_s, context.journal.entries(prefix, after)}}));
}

// The fault is checked in full by FaultPlan::fromJson before anything is added, so a rejected one
// leaves the plan unchanged. Its message goes to the client as the detail of the 400, and the id
// in a good answer is the one add() returned.
void addFault(EmulatorContext &context, const httplib::Request &request, httplib::Response &response) {
    const auto json = jsonBody(request, response);
    if (!json)
        return;
    QString error;
    const auto fault = FaultPlan::fromJson(*json, &error);
    if (!fault) {
        sendReply(response, Reply::detail(400, error));
        return;
    }
    sendReply(response, Reply::ok({{u"id"_s, context.faults.add(*fault)}}));
}

// Creates the account, its profile texts and a token in one transaction, so a test can act as the
// new user straight from the answer without signing in first.
void createUser(EmulatorContext &context, const httplib::Request &request, httplib::Response &response) {
    const auto json = jsonBody(request, response);
    if (!json)
        return;
    NewUser user;
    user.username = json->value(u"username"_s).toString();
    user.password = json->value(u"password"_s).toString();
    user.email = json->value(u"email"_s).toString(user.username + u"@example.com"_s);
    user.name = json->value(u"name"_s).toString(user.username);
    user.country = json->value(u"country"_s).toString(u"RU"_s);
    user.verifyEmail = json->value(u"verify_email"_s).toBool(true);
    if (user.username.isEmpty() || user.password.isEmpty()) {
        sendReply(response, Reply::detail(400, u"username and password are required"_s));
        return;
    }
    // The lock must be declared before the transaction. Locals are destroyed in reverse order, so
    // on an early return the rollback runs while the lock is still held and no other handler sees
    // half an account.
    auto lock = context.db.lock();
    Database::Transaction transaction(context.db);
    UserStore::CreateError error = UserStore::CreateError::None;
    const auto created = context.users.create(user, &error);
    if (!created) {
        // Every failure other than a taken user name is reported as email_exist, so a new
        // CreateError value would need a case of its own here. Returning without commit() rolls
        // the transaction back.
        sendReply(response,
                  Reply::detail(400, error == UserStore::CreateError::UsernameTaken ? u"username_exist"_s
                                                                                    : u"email_exist"_s));
        return;
    }
    // Keys missing from the body give empty texts, so updateProfile is called for each new
    // account, whether or not it has a profile to show.
    ProfileTexts texts;
    texts.about = json->value(u"about"_s).toString();
    texts.site = json->value(u"site"_s).toString();
    texts.publicEmail = json->value(u"public_email"_s).toString();
    context.users.updateProfile(created->id, texts);
    // Issued before the commit, so the account and its token become visible together or not at
    // all.
    const QString token = context.users.issueToken(created->id);
    transaction.commit();
    // Row ids go out as doubles, which JSON numbers are in Qt; they stay exact up to 2^53.
    sendReply(response, Reply::ok({{u"id"_s, double(created->id)},
                                   {u"uuid"_s, created->uuid},
                                   {u"username"_s, created->username},
                                   {u"token"_s, token}}));
}

// Gives a user a way without a cart or a payment page. The user is named by user name and the way
// by its uuid.
void addPurchase(EmulatorContext &context, const httplib::Request &request, httplib::Response &response) {
    const auto json = jsonBody(request, response);
    if (!json)
        return;
    auto lock = context.db.lock();
    const auto user = context.users.byUsername(json->value(u"username"_s).toString());
    const auto wayId = WayRecords(context.db, context.media).idOf(json->value(u"way"_s).toString());
    // Both lookups are made before either is judged, and one 404 covers both, so the answer does
    // not tell which of the two was missing.
    if (!user || !wayId) {
        sendReply(response, Reply::detail(404, u"no such user or way"_s));
        return;
    }
    // A paid order of the one way, so the library lists it like any other purchase.
    const bool added =
        ShopStore(context.db, context.media).purchaseDirectly(*user, *wayId, context.clock.now());
    // "purchased" is true whenever this point is reached; "added" passes on what purchaseDirectly
    // returned, so a test that cares about the difference should read that one.
    sendReply(response, Reply::ok({{u"purchased"_s, true}, {u"added"_s, added}}));
}

// Does on the payment page's behalf what its buttons do, for the order's latest payment.
void settlePayment(EmulatorContext &context, const httplib::Request &request, httplib::Response &response,
                   bool pay) {
    const auto json = jsonBody(request, response);
    if (!json)
        return;
    // Held from the lookup of the order to the last read of the payment, so no other handler that
    // takes the lock can settle the same payment in between.
    auto lock = context.db.lock();
    // This statement stays on its row until the function ends, because order.integer(0) is read
    // again for the answer. Don't reset or reuse it for another query on the way.
    auto order = context.db.prepare("SELECT id FROM orders WHERE uuid = ?1");
    order.with(json->value(u"order_id"_s).toString());
    if (!order.next()) {
        sendReply(response, Reply::detail(404, u"no such order"_s));
        return;
    }
    // An order may have several payments and the client names only the order, so the latest one is
    // taken. An order that has none yet gets a 404 of its own, told apart from an unknown order by
    // the detail text.
    ShopStore store(context.db, context.media);
    const auto payment = store.latestPayment(order.integer(0));
    if (!payment) {
        sendReply(response, Reply::detail(404, u"the order has no payment"_s));
        return;
    }
    // Both calls report by their result whether they changed anything. A false becomes a 409 that
    // names the status read above, before the attempt.
    const bool changed = pay ? store.markPaid(payment->id, context.clock.now())
                             : store.cancel(payment->id, context.clock.now());
    if (!changed) {
        sendReply(response, Reply::detail(409, u"the payment is "_s + payment->status + u", not pending"_s));
        return;
    }
    // The status is read afresh, since payment still holds the values from before the change. The
    // result can be used without a check because the lock is still held and a payment was found
    // above.
    sendReply(response, Reply::ok({{u"id"_s, double(payment->id)},
                                   {u"status"_s, store.latestPayment(order.integer(0))->status}}));
}

// Lists payments oldest first, optionally narrowed to one user, one order or both. An unknown user
// or order gives an empty list, not an error.
void listPayments(EmulatorContext &context, const httplib::Request &request, httplib::Response &response) {
    const QString username = QString::fromStdString(request.get_param_value("username"));
    const QString orderUuid = QString::fromStdString(request.get_param_value("order_id"));
    auto lock = context.db.lock();
    // A filter left empty makes its half of the WHERE true for every row, so the one statement
    // serves all four combinations. The column numbers used below follow the order of this SELECT;
    // a column added in the middle shifts them all.
    auto rows =
        context.db.prepare("SELECT p.id, o.uuid, u.username, p.provider, p.amount_minor, p.currency, "
                           "p.status, p.transaction_id, "
                           "p.created_at, p.paid_at, p.captured_at, p.canceled_at FROM payments p "
                           "JOIN orders o ON o.id = p.order_id JOIN users u ON u.id = o.user_id "
                           "WHERE (?1 = '' OR u.username = ?1) AND (?2 = '' OR o.uuid = ?2) ORDER BY p.id");
    rows.with(username, orderUuid);
    // Turns an SQL NULL into a JSON null instead of an empty string, so a test can tell "not paid
    // yet" from a blank value. It holds rows by reference and so reads whichever row is current
    // when it is called.
    auto optional = [&rows](int column) {
        return rows.isNull(column) ? QJsonValue() : QJsonValue(rows.text(column));
    };
    QJsonArray payments;
    while (rows.next()) {
        // The amount is stored in minor units and goes out as text, which keeps it free of
        // floating-point rounding. The times that may still be open go through optional().
        payments.append(QJsonObject{
            {u"id"_s, double(rows.integer(0))},
            {u"order"_s, rows.text(1)},
            {u"username"_s, rows.text(2)},
            {u"provider"_s, rows.text(3)},
            {u"amount"_s, money::text(rows.integer(4))},
            {u"currency"_s, rows.text(5)},
            {u"status"_s, rows.text(6)},
            {u"transaction_id"_s, rows.text(7)},
            {u"created_at"_s, rows.text(8)},
            {u"paid_at"_s, optional(9)},
            {u"captured_at"_s, optional(10)},
            {u"canceled_at"_s, optional(11)},
        });
    }
    sendReply(response, Reply::ok({{u"payments"_s, payments}}));
}

// Works in two passes: the first collects the orders, the second runs one query per order for its
// items. The lock covers both, so the items belong to the orders as they were listed.
void listOrders(EmulatorContext &context, const httplib::Request &request, httplib::Response &response) {
    const QString username = QString::fromStdString(request.get_param_value("username"));
    auto lock = context.db.lock();
    // orders and ids run in parallel: ids[i] is the row id of orders[i]. The id is kept apart
    // because it is needed for the item query but is not part of the answer.
    std::vector<QJsonObject> orders;
    std::vector<std::int64_t> ids;
    {
        // The enclosing block ends this statement before the item queries start, so no cursor on
        // orders stays open through the second pass.
        auto rows = context.db.prepare(
            "SELECT o.id, o.uuid, u.username, o.status, o.currency, o.platform, o.total_minor, o.created_at, "
            "o.paid_at FROM orders o JOIN users u ON u.id = o.user_id WHERE (?1 = '' OR u.username = ?1) "
            "ORDER BY o.id");
        rows.with(username);
        while (rows.next()) {
            ids.push_back(rows.integer(0));
            orders.push_back(QJsonObject{
                {u"uuid"_s, rows.text(1)},
                {u"username"_s, rows.text(2)},
                {u"status"_s, rows.text(3)},
                {u"currency"_s, rows.text(4)},
                {u"platform"_s, rows.text(5)},
                {u"total"_s, money::text(rows.integer(6))},
                {u"created_at"_s, rows.text(7)},
                {u"paid_at"_s, rows.isNull(8) ? QJsonValue() : QJsonValue(rows.text(8))},
            });
        }
    }
    QJsonArray list;
    for (std::size_t i = 0; i < orders.size(); ++i) {
        // Prepared anew for each order, so no binding or position is carried over from the one
        // before. An order without items still appears, with an empty "items" array.
        auto items = context.db.prepare("SELECT w.uuid, i.price_minor FROM order_items i "
                                        "JOIN ways w ON w.id = i.way_id WHERE i.order_id = ?1 ORDER BY i.id");
        items.with(ids[i]);
        QJsonArray ways;
        while (items.next())
            ways.append(QJsonObject{{u"way"_s, items.text(0)}, {u"price"_s, money::text(items.integer(1))}});
        QJsonObject order = orders[i];
        order.insert(u"items"_s, ways);
        list.append(order);
    }
    sendReply(response, Reply::ok({{u"orders"_s, list}}));
}

// The download addresses handed out (never their tokens).
void listDownloads(EmulatorContext &context, httplib::Response &response) {
    // The joins are inner ones, so a link is listed only while its user, raw file and way all
    // exist. "used_at" is null as long as the column is NULL.
    auto lock = context.db.lock();
    auto rows = context.db.prepare("SELECT l.id, u.username, r.uuid, w.uuid, l.created_at, l.expires_at, "
                                   "l.used_at FROM download_links l "
                                   "JOIN users u ON u.id = l.user_id JOIN raw_files r ON r.id = "
                                   "l.raw_file_id JOIN ways w ON w.id = r.way_id "
                                   "ORDER BY l.id");
    QJsonArray downloads;
    while (rows.next()) {
        downloads.append(QJsonObject{
            {u"id"_s, double(rows.integer(0))},
            {u"username"_s, rows.text(1)},
            {u"raw"_s, rows.text(2)},
            {u"way"_s, rows.text(3)},
            {u"created_at"_s, rows.text(4)},
            {u"expires_at"_s, rows.text(5)},
            {u"used_at"_s, rows.isNull(6) ? QJsonValue() : QJsonValue(rows.text(6))},
        });
    }
    sendReply(response, Reply::ok({{u"downloads"_s, downloads}}));
}

// A project for any user, without signing in as them.
void createProject(EmulatorContext &context, const httplib::Request &request, httplib::Response &response) {
    // The new project starts empty; only its row is written here.
    const auto json = jsonBody(request, response);
    if (!json)
        return;
    auto lock = context.db.lock();
    const auto user = context.users.byUsername(json->value(u"username"_s).toString());
    const QString name = json->value(u"name"_s).toString();
    // One 400 covers an unknown user, a missing name and a name that is not a string, since
    // toString() gives an empty text for the last two.
    if (!user || name.isEmpty()) {
        sendReply(response, Reply::detail(400, u"username of an existing user and name are required"_s));
        return;
    }
    const QString uuid = crypto::randomUuid();
    // A single statement is atomic in SQLite by itself, so no Transaction is needed. The stamp is
    // the system's time, not context.clock, and so does not follow a clock moved by advanceClock.
    context.db.prepare("INSERT INTO projects(uuid, user_id, name, created_at) VALUES(?1, ?2, ?3, ?4)")
        .with(uuid, user->id, name, QDateTime::currentDateTimeUtc().toString(Qt::ISODate))
        .run();
    sendReply(response, Reply::ok({{u"uuid"_s, uuid}, {u"name"_s, name}}));
}

// Moves the count earliest published ways (the copies --extra-ways adds, where there are any) onto
// points spread evenly over a disc around lat/lng, so one map view holds that many markers. The
// points follow a sunflower spiral: the same call always gives the same points.
void scatterWays(EmulatorContext &context, const httplib::Request &request, httplib::Response &response) {
    // Everything is validated before the lock is taken, so a bad request changes nothing and holds
    // nobody up.
    const auto json = jsonBody(request, response);
    if (!json)
        return;
    const QJsonValue count = json->value(u"count"_s);
    const QJsonValue lat = json->value(u"lat"_s);
    const QJsonValue lng = json->value(u"lng"_s);
    const QJsonValue radius = json->value(u"radius_km"_s);
    const bool numbers = count.isDouble() && lat.isDouble() && lng.isDouble() && radius.isDouble();
    // A count of 2.5 fails the floor test, and a whole number too big for int makes toInt() give
    // 0, which fails the lower bound. The latitude stops at 85 because the east offset is divided
    // by its cosine, which goes to zero at the poles; at 85 degrees it is still about 0.087.
    if (!numbers || count.toDouble() != std::floor(count.toDouble()) || count.toInt() < 1 ||
        count.toInt() > 10000 || std::abs(lat.toDouble()) > 85 || std::abs(lng.toDouble()) > 180 ||
        !(radius.toDouble() > 0) || radius.toDouble() > 1000) {
        sendReply(response,
                  Reply::detail(400, u"count (1 to 10000), lat, lng and radius_km (above 0, at most "
                                     u"1000) are required"_s));
        return;
    }
    auto lock = context.db.lock();
    // May end up shorter than count when fewer ways are published. The spiral below divides by the
    // number found, so the disc is filled evenly either way. With none found the loop is skipped
    // and the answer says 0 moved.
    std::vector<std::int64_t> ids;
    {
        auto rows =
            context.db.prepare("SELECT id FROM ways WHERE published = 1 ORDER BY published_at, id LIMIT ?1");
        rows.with(count.toInt());
        while (rows.next())
            ids.push_back(rows.integer(0));
    }
    // The mean radius of the Earth, in kilometres like radius_km, so that distance divided by it
    // is an angle in radians.
    constexpr double kEarthKm = 6371.0;
    constexpr double kGolden = 2.399963229728653; // radians between successive points
    const double centreLat = lat.toDouble() * M_PI / 180.0;
    // All moves are committed together, so the map shows either the old positions or the new ones,
    // and SQLite does not have to commit up to 10000 times.
    Database::Transaction transaction(context.db);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // The square root gives each point the same share of the area; without it they would crowd
        // at the centre. With four ways and a radius of 10 km the distances are 3.54, 6.12, 7.91
        // and 9.35 km. The added half keeps the first point off the centre and the last inside the
        // edge.
        const double distance = radius.toDouble() * std::sqrt((double(i) + 0.5) / double(ids.size()));
        const double angle = double(i) * kGolden;
        // Kilometres to degrees of latitude: 10 km due north is 10 / 6371 radians, about 0.09
        // degrees.
        const double north = distance * std::cos(angle) / kEarthKm * 180.0 / M_PI;
        // A degree of longitude shrinks with the cosine of the latitude, so at 60 degrees the same
        // distance east takes twice as many degrees. The centre's latitude is used for all points.
        const double east = distance * std::sin(angle) / (kEarthKm * std::cos(centreLat)) * 180.0 / M_PI;
        context.db.prepare("UPDATE ways SET geo_lat = ?2, geo_lng = ?3 WHERE id = ?1")
            .with(ids[i], lat.toDouble() + north, lng.toDouble() + east)
            .run();
    }
    transaction.commit();
    sendReply(response, Reply::ok({{u"moved"_s, qint64(ids.size())}}));
}

// The codes no mail carries here: all that are still valid, or those of one address or user name.
void listCodes(EmulatorContext &context, const httplib::Request &request, httplib::Response &response) {
    // Filters the live codes here in memory. When both parameters are given a code must match
    // both; the address is compared without regard to case, the user name exactly.
    const QString email = QString::fromStdString(request.get_param_value("email"));
    const QString username = QString::fromStdString(request.get_param_value("username"));
    QJsonArray codes;
    // Validity is judged by the emulator's clock, so codes drop out of this list after
    // advanceClock has moved past their end.
    for (const auto &value : context.codes.live(context.clock.now())) {
        const QJsonObject code = value.toObject();
        if (!email.isEmpty() && code.value(u"email"_s).toString().compare(email, Qt::CaseInsensitive) != 0)
            continue;
        if (!username.isEmpty() && code.value(u"username"_s).toString() != username)
            continue;
        codes.append(code);
    }
    sendReply(response, Reply::ok({{u"codes"_s, codes}}));
}

// Moves the emulator's clock forward, so that codes and recovery tokens expire at once.
void advanceClock(EmulatorContext &context, const httplib::Request &request, httplib::Response &response) {
    const auto json = jsonBody(request, response);
    if (!json)
        return;
    const QJsonValue seconds = json->value(u"advance_s"_s);
    // A missing key is not a double and is refused as well. Zero is allowed, which lets a test
    // read the current offset and time without changing them. Negative steps are refused, so the
    // clock cannot be turned back from here.
    if (!seconds.isDouble() || seconds.toDouble() < 0) {
        sendReply(response, Reply::detail(400, u"advance_s must be a number of seconds, not negative"_s));
        return;
    }
    // The clock counts milliseconds: 1.5 seconds advance it by 1500, and anything finer than a
    // millisecond is cut off.
    context.clock.advance(std::int64_t(seconds.toDouble() * 1000));
    sendReply(response, Reply::ok({{u"offset_s"_s, double(context.clock.offsetMs()) / 1000},
                                   {u"now"_s, context.clock.now().toString(Qt::ISODateWithMs)}}));
}

// Takes no filters: every complaint whose user and way still exist is listed, in the order of the
// row ids.
void listComplaints(EmulatorContext &context, httplib::Response &response) {
    auto lock = context.db.lock();
    auto rows = context.db.prepare(
        "SELECT c.id, u.username, w.uuid, c.reason, c.text, c.created_at "
        "FROM complaints c JOIN users u ON u.id = c.user_id JOIN ways w ON w.id = c.way_id "
        "ORDER BY c.id");
    QJsonArray complaints;
    while (rows.next()) {
        complaints.append(QJsonObject{
            {u"id"_s, double(rows.integer(0))},
            {u"username"_s, rows.text(1)},
            {u"way"_s, rows.text(2)},
            {u"reason"_s, double(rows.integer(3))},
            {u"text"_s, rows.text(4)},
            {u"created_at"_s, rows.text(5)},
        });
    }
    sendReply(response, Reply::ok({{u"complaints"_s, complaints}}));
}

void listLogs(EmulatorContext &context, httplib::Response &response) {
    auto lock = context.db.lock();
    // The LEFT JOIN keeps logs that belong to no known user; their "username" is then null. An
    // inner join would drop them without a trace.
    auto rows = context.db.prepare(
        "SELECT l.id, l.received_at, l.content_type, l.user_agent, l.token_state, u.username, l.body, "
        "l.level, l.type, "
        "l.platform, l.json FROM error_logs l LEFT JOIN users u ON u.id = l.user_id ORDER BY l.id");
    QJsonArray logs;
    auto optional = [&rows](int column) {
        return rows.isNull(column) ? QJsonValue() : QJsonValue(rows.text(column));
    };
    while (rows.next()) {
        logs.append(QJsonObject{
            {u"id"_s, double(rows.integer(0))},
            {u"received_at"_s, rows.text(1)},
            {u"content_type"_s, optional(2)},
            {u"user_agent"_s, optional(3)},
            {u"token"_s, rows.text(4)},
            {u"username"_s, optional(5)},
            {u"body"_s, rows.text(6)},
            {u"level"_s, optional(7)},
            {u"type"_s, optional(8)},
            {u"platform"_s, optional(9)},
            {u"json"_s, optional(10)},
        });
    }
    sendReply(response, Reply::ok({{u"logs"_s, logs}}));
}

// Uploads and the files they made, with each stored file's SHA-256 (hex) for byte-for-byte checks.
void listUploads(EmulatorContext &context, const httplib::Request &request, httplib::Response &response) {
    const QString way = QString::fromStdString(request.get_param_value("way"));
    auto lock = context.db.lock();
    // "received" counts the chunks stored so far and can be compared with "chunks" to see how far
    // an upload has got. raw_files is joined with LEFT JOIN because an upload need not have a raw
    // file, and would otherwise vanish from the list.
    auto rows = context.db.prepare(
        "SELECT u.uuid, u.kind, w.uuid, r.uuid, u.format, u.size, u.chunks, "
        "(SELECT COUNT(*) FROM upload_chunks c WHERE c.upload_id = u.id), u.file, u.completed_at, "
        "us.username FROM uploads u JOIN ways w ON w.id = u.way_id JOIN users us ON us.id = u.user_id "
        "LEFT JOIN raw_files r ON r.id = u.raw_file_id WHERE ?1 = '' OR w.uuid = ?1 ORDER BY u.id");
    rows.with(way);
    QJsonArray uploads;
    while (rows.next()) {
        // Stays null unless the file was opened and read to its end. A null here beside a non-null
        // "file" therefore means the stored file could not be read.
        QJsonValue sha256;
        if (!rows.isNull(8)) {
            QFile file(context.media.path(rows.text(8)));
            // addData reads from the device piece by piece, so a large upload is not loaded into
            // memory as a whole.
            QCryptographicHash hash(QCryptographicHash::Sha256);
            if (file.open(QIODevice::ReadOnly) && hash.addData(&file))
                sha256 = QString::fromLatin1(hash.result().toHex());
        }
        uploads.append(QJsonObject{
            {u"upload_id"_s, rows.text(0)},
            {u"kind"_s, rows.text(1)},
            {u"way"_s, rows.text(2)},
            {u"raw_id"_s, rows.isNull(3) ? QJsonValue() : QJsonValue(rows.text(3))},
            {u"format"_s, rows.text(4)},
            {u"size"_s, double(rows.integer(5))},
            {u"chunks"_s, double(rows.integer(6))},
            {u"received"_s, double(rows.integer(7))},
            {u"file"_s, rows.isNull(8) ? QJsonValue() : QJsonValue(rows.text(8))},
            {u"completed"_s, !rows.isNull(9)},
            {u"username"_s, rows.text(10)},
            {u"sha256"_s, sha256},
        });
    }
    sendReply(response, Reply::ok({{u"uploads"_s, uploads}}));
}

} // namespace

// Binds each control address to its handler. The lambdas outlive this function, but they refer to
// the Emulator's own context, which is alive while it serves, and not to a local copy.
void registerControl(Router &router) {
    EmulatorContext &context = router.context();
    router.control("GET", "/__emulator/requests", [&context](const auto &request, auto &response) {
        listRequests(context, request, response);
    });
    router.control("DELETE", "/__emulator/requests", [&context](const auto &, auto &response) {
        // The answer carries what clear() returned, so a test can see the effect of its own
        // clean-up.
        sendReply(response, Reply::ok({{u"cleared"_s, context.journal.clear()}}));
    });
    router.control("GET", "/__emulator/faults", [&context](const auto &, auto &response) {
        sendReply(response, Reply::ok({{u"faults"_s, context.faults.list()}}));
    });
    router.control("POST", "/__emulator/faults",
                   [&context](const auto &request, auto &response) { addFault(context, request, response); });
    router.control("DELETE", "/__emulator/faults", [&context](const auto &, auto &response) {
        sendReply(response, Reply::ok({{u"cleared"_s, context.faults.clear()}}));
    });
    router.control("POST", "/__emulator/users", [&context](const auto &request, auto &response) {
        createUser(context, request, response);
    });
    router.control("POST", "/__emulator/purchases", [&context](const auto &request, auto &response) {
        addPurchase(context, request, response);
    });
    router.control("POST", "/__emulator/projects", [&context](const auto &request, auto &response) {
        createProject(context, request, response);
    });
    router.control("POST", "/__emulator/ways/scatter", [&context](const auto &request, auto &response) {
        scatterWays(context, request, response);
    });
    router.control("GET", "/__emulator/codes", [&context](const auto &request, auto &response) {
        listCodes(context, request, response);
    });
    router.control("POST", "/__emulator/clock", [&context](const auto &request, auto &response) {
        advanceClock(context, request, response);
    });
    router.control("GET", "/__emulator/complaints",
                   [&context](const auto &, auto &response) { listComplaints(context, response); });
    router.control("GET", "/__emulator/uploads", [&context](const auto &request, auto &response) {
        listUploads(context, request, response);
    });
    router.control("GET", "/__emulator/logs",
                   [&context](const auto &, auto &response) { listLogs(context, response); });
    router.control("POST", "/__emulator/payments/confirm", [&context](const auto &request, auto &response) {
        // Confirming and cancelling share one function, with the last argument choosing which.
        // Both therefore check the order and its payment alike and answer with the same errors.
        settlePayment(context, request, response, true);
    });
    router.control("POST", "/__emulator/payments/cancel", [&context](const auto &request, auto &response) {
        settlePayment(context, request, response, false);
    });
    router.control("GET", "/__emulator/payments", [&context](const auto &request, auto &response) {
        listPayments(context, request, response);
    });
    router.control("GET", "/__emulator/orders", [&context](const auto &request, auto &response) {
        listOrders(context, request, response);
    });
    router.control("GET", "/__emulator/downloads",
                   [&context](const auto &, auto &response) { listDownloads(context, response); });
}
