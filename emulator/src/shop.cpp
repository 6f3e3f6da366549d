// The cart, orders, payments, the library of purchases and its download addresses.
#include "clock.h"
#include "crypto.h"
#include "database.h"
#include "mediafiles.h"
#include "modules.h"
#include "router.h"
#include "shopstore.h"
#include "wayrecords.h"

#include <QDateTime>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// Counts the stored rows without the checks buyableCart makes, so the number can be higher than
// the number of items listCart returns. COUNT(*) gives one row even for an empty cart, which is
// why the result of next() is not tested.
std::int64_t cartCount(Database &db, std::int64_t userId) {
    auto count = db.prepare("SELECT COUNT(*) FROM cart_items WHERE user_id = ?1");
    count.with(userId);
    count.next();
    return count.integer(0);
}

// Shared by the refusals and the successes of addItem and removeItem, so the client gets the
// current count in both cases. The count goes out as a double, which holds whole numbers exactly
// up to 2^53.
Reply cartAnswer(int status, const QString &info, bool added, std::int64_t count) {
    return {
        status,
        QJsonObject{{u"log"_s, u""_s}, {u"info"_s, info}, {u"bAdded"_s, added}, {u"count"_s, double(count)}}};
}

// The checks go from the way itself to its sale state and then to the viewer's purchases, and the
// first that fails decides the answer. A way that is both off sale and already bought is therefore
// reported as not_for_sale. No refusal changes the cart.
Reply addItem(ApiCall &call) {
    Reply refused;
    const auto wayId = liveWayFromBody(call, u"lorvan_id"_s, &refused);
    if (!wayId)
        return refused;
    Database &db = call.context.db;
    const std::int64_t userId = call.viewer->id;

    auto sale = db.prepare("SELECT payment_status FROM ways WHERE id = ?1");
    // The row is read without testing next(), relying on liveWayFromBody to have given the id of
    // an existing way.
    sale.with(*wayId);
    sale.next();
    // A way without a price in the viewer's currency could never be ordered.
    if (sale.integer(0) != 1 ||
        !ShopStore(db, call.context.media).price(*wayId, ShopStore::currencyFor(*call.viewer)))
        return cartAnswer(400, u"not_for_sale"_s, false, cartCount(db, userId));
    // buyableCart leaves out bought ways too, so a row added here for one would be counted but not
    // offered for ordering.
    if (WayRecords(db, call.context.media).purchased(*wayId, call.viewer))
        return cartAnswer(400, u"already_purchased"_s, false, cartCount(db, userId));

    // The primary key is (user_id, way_id), so adding a way twice keeps the first row with its
    // added_at, and the way keeps its place in the cart. The second call still answers "added",
    // with the count unchanged.
    db.prepare("INSERT OR IGNORE INTO cart_items(user_id, way_id, added_at) VALUES(?1, ?2, ?3)")
        .with(userId, *wayId, QDateTime::currentDateTimeUtc().toString(Qt::ISODate))
        .run();
    return cartAnswer(200, u"added"_s, true, cartCount(db, userId));
}

// Removing a way that is not in the cart deletes no row and gets the same 200 answer, so the
// client may repeat the request.
Reply removeItem(ApiCall &call) {
    Reply refused;
    const auto wayId = liveWayFromBody(call, u"lorvan_id"_s, &refused);
    if (!wayId)
        return refused;
    Database &db = call.context.db;
    db.prepare("DELETE FROM cart_items WHERE user_id = ?1 AND way_id = ?2")
        .with(call.viewer->id, *wayId)
        .run();
    return cartAnswer(200, u"removed"_s, false, cartCount(db, call.viewer->id));
}

// A download address is good for one whole delivery of the file, and for this long at most.
constexpr std::int64_t kDownloadLifetimeS = 15 * 60;

// The list is built once, on the first call, and then shared by listCart and createOrder. The
// comparison is case-sensitive: "win" is refused.
const QStringList &knownPlatforms() {
    static const QStringList platforms{u"WIN"_s, u"MAC"_s, u"LINUX"_s, u"IOS"_s, u"ANDROID"_s, u"WEB"_s};
    return platforms;
}

Reply shopAnswer(const QString &info, const QJsonValue &data) {
    return Reply::ok({{u"log"_s, u""_s}, {u"info"_s, info}, {u"data"_s, data}});
}

// Shows what createOrder would put into an order at this moment, as both take their items from
// buyableCart in the viewer's currency. The platform is only checked and echoed here; it does not
// affect the prices.
Reply listCart(ApiCall &call) {
    QString platform = u"WIN"_s;
    // A missing parameter means WIN, while a given one has to be in the list.
    if (call.hasQuery("platform")) {
        platform = call.query("platform");
        if (!knownPlatforms().contains(platform))
            return Reply::failure(400, u"data_not_correct"_s,
                                  u"platform must be one of WIN, MAC, LINUX, IOS, "
                                  "ANDROID, WEB"_s);
    }
    ShopStore store(call.context.db, call.context.media);
    const QString currency = ShopStore::currencyFor(*call.viewer);
    const auto items = store.buyableCart(call.viewer->id, currency);
    // Summed in minor units and converted once at the end: 19990 and 5005 make 24995, sent as
    // 249.95.
    std::int64_t total = 0;
    for (const auto &item : items)
        total += item.priceMinor * item.quantity;
    return shopAnswer(u"ok"_s, QJsonObject{{u"items"_s, store.cartItems(items, currency)},
                                           {u"currency"_s, currency},
                                           {u"total_price"_s, money::number(total)},
                                           {u"platformOS"_s, platform},
                                           {u"platform30P"_s, platform == u"IOS" || platform == u"ANDROID"}});
}

// Turns the buyable part of the cart into an order with its prices fixed. The cart rows stay where
// they are until completeOrder removes them, so an order that is never paid does not empty the
// cart.
Reply createOrder(ApiCall &call) {
    const auto platform = field::text(call.body, u"platform"_s);
    if (!platform || !knownPlatforms().contains(*platform))
        return Reply::failure(400, u"data_not_correct"_s,
                              u"platform must be one of WIN, MAC, LINUX, IOS, ANDROID, WEB"_s);
    ShopStore store(call.context.db, call.context.media);
    const QString currency = ShopStore::currencyFor(*call.viewer);
    const auto items = store.buyableCart(call.viewer->id, currency);
    // The cart may still hold rows here: ways off sale, already bought, without a price in this
    // currency or by a deleted author do not count.
    if (items.empty())
        return Reply::failure(400, u"cart_empty"_s, u"the cart holds nothing that can be bought"_s);
    std::int64_t total = 0;
    for (const auto &item : items)
        total += item.priceMinor * item.quantity;
    // A price of "0" is valid for money::parse and passes buyableCart, so a cart of such ways
    // alone gets this far with a total of 0.
    if (total <= 0)
        return Reply::failure(400, u"nothing_to_pay"_s, u"the cart's total is zero"_s);
    // The order and its items are several inserts; the transaction keeps an order from being
    // stored with only part of its items.
    Database::Transaction transaction(call.context.db);
    const std::int64_t orderId =
        store.createOrder(call.viewer->id, currency, *platform, items, call.context.clock.now());
    transaction.commit();
    return Reply::ok({{u"log"_s, u""_s}, {u"data"_s, store.orderData(orderId)}, {u"info"_s, u"created"_s}});
}

// The viewer's own order named by "order_id"; otherwise *refused says why (another user's order
// is not found, as an unknown one).
std::optional<std::int64_t> ownOrder(ApiCall &call, ShopStore &store, Reply *refused) {
    const auto uuid = field::text(call.body, u"order_id"_s);
    if (!uuid) {
        *refused = Reply::failure(400, u"data_not_correct"_s, u"order_id must be a text"_s);
        return std::nullopt;
    }
    const auto orderId = store.orderOf(*uuid, call.viewer->id);
    if (!orderId)
        *refused = Reply::failure(404, u"not_found"_s, u"no order with this id"_s);
    return orderId;
}

// Opens a payment for the viewer's own order and answers with the address of its page. Calling it
// again while a payment is pending gives a new page and cancels the earlier payment, through
// createPayment.
Reply addPayment(ApiCall &call) {
    ShopStore store(call.context.db, call.context.media);
    Reply refused;
    const auto orderId = ownOrder(call, store, &refused);
    if (!orderId)
        return refused;
    const auto provider = field::text(call.body, u"provider"_s);
    if (!provider)
        return Reply::failure(400, u"data_not_correct"_s, u"provider must be a text"_s);
    if (*provider != u"TOCH")
        return Reply::failure(400, u"provider_not_supported"_s, u"the only payment provider is TOCH"_s);
    // Paid already (captured or waiting for capture): no second payment. The client answers this
    // with a capture request at once; the body is what it recognises.
    if (store.hasConfirmedPayment(*orderId))
        return {400, QJsonObject{{u"error"_s, u"'confirmation'"_s}}};
    // Example: two orders hold the same way and the first is paid; a payment for the second is
    // refused here.
    if (store.alreadyBought(*orderId) > 0)
        return Reply::failure(400, u"already_purchased"_s, u"a way of this order has been bought since"_s);
    QString pageToken;
    // createPayment cancels the old pending payment and inserts the new one, and both have to take
    // effect together.
    Database::Transaction transaction(call.context.db);
    const auto payment = store.createPayment(*orderId, *provider, call.context.clock.now(), &pageToken);
    transaction.commit();
    return Reply::ok(
        {{u"log"_s, u""_s},
         {u"data"_s, store.paymentJson(payment, call.context.media.origin() + u"/pay/"_s + pageToken)},
         {u"info"_s, QJsonValue()}});
}

// The outcome is in the data, not in the HTTP status: an order that is still pending, canceled or
// without a payment also gets 200, with that state as the text.
Reply capturePayment(ApiCall &call) {
    ShopStore store(call.context.db, call.context.media);
    Reply refused;
    const auto orderId = ownOrder(call, store, &refused);
    if (!orderId)
        return refused;
    return shopAnswer(u"ok"_s, store.capture(*orderId, call.context.clock.now()));
}

Reply listPurchases(ApiCall &call) {
    Database &db = call.context.db;
    ShopStore store(db, call.context.media);
    struct Row {
        std::int64_t wayId;
        std::optional<std::int64_t> orderId;
        std::int64_t priceMinor;
        QString currency;
        QString purchasedAt;
    };
    // The rows are collected first, so this query is finished before the store runs its own
    // queries for each of them.
    std::vector<Row> rows;
    {
        // Ways bought in one order share the same purchased_at, so rowid settles their order. A
        // purchase without a stored price comes out as "0.00" with an empty currency.
        auto query = db.prepare("SELECT way_id, order_id, COALESCE(price_minor, 0), COALESCE(currency, ''), "
                                "purchased_at FROM purchases WHERE user_id = ?1 "
                                "ORDER BY purchased_at DESC, rowid DESC");
        query.with(call.viewer->id);
        while (query.next())
            rows.push_back({query.integer(0),
                            query.isNull(1) ? std::nullopt : std::optional(query.integer(1)),
                            query.integer(2), query.text(3), query.text(4)});
    }
    QJsonArray list;
    for (const Row &row : rows) {
        QJsonObject item;
        if (row.orderId)
            item.insert(u"order"_s, store.orderSummary(*row.orderId));
        item.insert(u"price"_s, money::text(row.priceMinor));
        item.insert(u"currency"_s, row.currency);
        item.insert(u"lorvan"_s, store.purchasedWay(row.wayId));
        item.insert(u"purchased_at"_s, row.purchasedAt);
        list.append(item);
    }
    return Reply::ok({{u"log"_s, u""_s}, {u"data"_s, list}, {u"info"_s, u"ok"_s}});
}

// Each check narrows the one before: the way exists, the viewer has bought it, the raw file
// belongs to it and its content is on disk. Only then is an address made, so a refusal leaves no
// row in download_links.
Reply downloadAddress(ApiCall &call) {
    const auto rawUuid = field::text(call.body, u"uuid_content"_s);
    const auto wayUuid = field::text(call.body, u"uuid_lorvan"_s);
    if (!rawUuid || !wayUuid)
        return Reply::failure(400, u"data_not_correct"_s, u"uuid_content and uuid_lorvan must be texts"_s);
    Database &db = call.context.db;
    WayRecords records(db, call.context.media);
    const auto wayId = records.idOf(*wayUuid);
    if (!wayId)
        return Reply::failure(404, u"not_found"_s, u"no way with this id"_s);
    if (!records.purchased(*wayId, call.viewer))
        return Reply::failure(400, u"not_purchased"_s, u"this way has not been bought by this account"_s);
    // Matching way_id as well keeps the purchase of one way from opening the raw files of another.
    auto raw = db.prepare("SELECT id FROM raw_files WHERE uuid = ?1 AND way_id = ?2");
    raw.with(*rawUuid, *wayId);
    if (!raw.next())
        return Reply::failure(404, u"not_found"_s, u"no raw file with this id in this way"_s);
    const std::int64_t rawId = raw.integer(0);
    const auto path = call.context.media.rawPath(*rawUuid);
    if (!path || !QFileInfo(*path).isFile())
        return Reply::failure(404, u"file_not_ready"_s, u"the file's content has not been uploaded"_s);

    // The token itself appears only in the answer. The table gets its digest, so the address
    // cannot be rebuilt from the database and a lookup has to hash the token in the same way.
    const QString token = crypto::randomHex(32);
    const QDateTime now = call.context.clock.now();
    db.prepare("INSERT INTO download_links(digest, user_id, raw_file_id, created_at, expires_at) "
               "VALUES(?1, ?2, ?3, ?4, ?5)")
        .with(crypto::sha256Hex(token.toUtf8()), call.viewer->id, rawId, now.toString(Qt::ISODateWithMs),
              now.addSecs(kDownloadLifetimeS).toString(Qt::ISODateWithMs))
        .run();
    return shopAnswer(u"ok"_s, QString(call.context.media.origin() + u"/download/"_s + token));
}

} // namespace

// The handlers use call.viewer without testing it, so they depend on Access::Required. Despite its
// path, /shop/order/get creates an order; the two GET routes only read.
void registerShop(Router &router) {
    router.api("POST", "/shop/cart/add/", Access::Required, addItem);
    router.api("POST", "/shop/cart/remove/", Access::Required, removeItem);
    router.api("GET", "/shop/cart/get", Access::Required, listCart);
    router.api("POST", "/shop/order/get", Access::Required, createOrder);
    router.api("POST", "/shop/payment/add", Access::Required, addPayment);
    router.api("POST", "/shop/payment/capture", Access::Required, capturePayment);
    router.api("GET", "/shop/purchased", Access::Required, listPurchases);
    router.api("POST", "/shop/purchased/download", Access::Required, downloadAddress);
}
