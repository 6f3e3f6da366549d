/*
 * Carries a purchase through the database, from cart rows to an order with fixed prices, then a
 * payment, then rows in purchases. buyableCart supplies the items for createOrder, createPayment
 * opens a pending payment, markPaid or cancel moves it on, and capture closes it through
 * completeOrder. Prices are read from the text kept with each way and handled from there as
 * integers of minor units. createOrder, createPayment and completeOrder write several rows without
 * a transaction of their own, so their callers hold one; capture, backfillOrders and
 * purchaseDirectly open theirs.
 */
#include "shopstore.h"

#include "apicall.h"
#include "crypto.h"
#include "database.h"
#include "mediafiles.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// The way_tags.kind value whose tag cartWay also returns under "framerate".
constexpr int kFramerateKind = 5;

// listCart in shop.cpp makes the same comparison for its "platform30P", so a change here has to be
// made there too.
bool storePlatformTakesShare(const QString &platform) {
    return platform == u"IOS" || platform == u"ANDROID";
}

} // namespace

// Gives UTC in whole seconds, in a form whose text order is also time order. Rows stamped within
// one second are equal, so queries that need a strict order add a row id.
QString shopTime(const QDateTime &time) {
    return time.toUTC().toString(Qt::ISODate);
}

// Builds a plain file name from the local link, or else from the stored file, or else from the
// uuid. Example: "D:\cam\my clip(1).mov" becomes "my_clip_1_.mov".
QString rawDownloadName(const std::optional<QString> &file, const std::optional<QString> &localLink,
                        const QString &uuid) {
    for (const auto &source : {localLink, file}) {
        if (!source)
            continue;
        // Both separators are split on whatever the server's platform, because the link may come
        // from another one. A path that ends in a separator gives an empty last part and falls
        // through to the next source.
        const QString last = source->split(QRegularExpression(u"[\\\\/]"_s)).last();
        QString safe;
        for (QChar c : last) {
            const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                               (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'_';
            safe += plain ? c : u'_';
        }
        // Leading dots go, so the name is neither hidden nor a directory reference: ".mov" becomes
        // "mov" and ".." becomes empty.
        while (safe.startsWith(u'.'))
            safe.remove(0, 1);
        safe.truncate(120);
        // A name of nothing but replaced characters, such as "____", tells the user nothing, so
        // the next source is tried.
        if (!safe.isEmpty() && safe.contains(QRegularExpression(u"[A-Za-z0-9]"_s)))
            return safe;
    }
    return u"raw-"_s + uuid;
}

namespace money {

// Accepts a dot or a comma and at most two decimals: "12" gives 1200, "12,5" gives 1250 and
// "12.05" gives 1205. A sign, a thousands separator or a third decimal gives nullopt. Twelve whole
// digits stay below 10^14 minor units, which fits both the integer and an exact double.
std::optional<std::int64_t> parse(const QString &text) {
    static const QRegularExpression decimal(u"^\\s*(\\d{1,12})(?:[.,](\\d{1,2}))?\\s*$"_s);
    const auto match = decimal.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    std::int64_t minor = match.captured(1).toLongLong() * 100;
    const QString fraction = match.captured(2);
    // A single decimal digit means tenths, hence the factor 10: "0.5" is 50, while "0.05" is 5.
    if (!fraction.isEmpty())
        minor += fraction.size() == 1 ? fraction.toLongLong() * 10 : fraction.toLongLong();
    return minor;
}

// The sign is taken off first because division and remainder of a negative number would each carry
// it: -5 has to give "-0.05". The padding turns 1205 into "12.05" and not "12.5".
QString text(std::int64_t minor) {
    const QString sign = minor < 0 ? u"-"_s : QString();
    const std::int64_t magnitude = minor < 0 ? -minor : minor;
    return sign + QString::number(magnitude / 100) + u'.' +
           QString::number(magnitude % 100).rightJustified(2, u'0');
}

QJsonValue number(std::int64_t minor) {
    // Both are exact doubles, so the quotient is the double nearest the decimal and is written
    // as that decimal.
    return floatNumber(double(minor) / 100.0);
}

// Any code other than the three tested, RUB included, gets the rouble sign.
QString sign(const QString &currency) {
    if (currency == u"USD")
        return u"$"_s;
    if (currency == u"EUR")
        return u"€"_s;
    if (currency == u"CNY")
        return u"¥"_s;
    return u"₽"_s;
}

} // namespace money

// Only the exact code "RU" gives roubles. The default country 'OT' of the users table therefore
// means dollars, and these two are the only currencies that new orders get.
QString ShopStore::currencyFor(const UserRecord &user) {
    return user.country == u"RU" ? u"RUB"_s : u"USD"_s;
}

// nullopt means the way is missing, has no price in this currency or has one that cannot be
// parsed. Zero is a real price and is returned as such, so callers have to tell the two apart. Any
// currency but RUB reads the dollar column.
std::optional<std::int64_t> ShopStore::price(std::int64_t wayId, const QString &currency) {
    auto row = m_db.prepare("SELECT price_rub, price_usd FROM ways WHERE id = ?1");
    row.with(wayId);
    if (!row.next())
        return std::nullopt;
    const auto text = row.optionalText(currency == u"RUB" ? 0 : 1);
    if (!text)
        return std::nullopt;
    return money::parse(*text);
}

// Filters in two passes: SQL drops ways that are off sale, already bought or by a deleted author,
// then price drops those without a usable price. The second pass is in code because prices are
// stored as text. Dropped ways stay in cart_items and reappear once they qualify again. Each item
// gets quantity 1.
std::vector<ShopStore::Item> ShopStore::buyableCart(std::int64_t userId, const QString &currency) {
    std::vector<std::int64_t> wayIds;
    {
        // rowid keeps the order stable for ways added within the same second.
        auto rows = m_db.prepare(
            "SELECT c.way_id FROM cart_items c JOIN ways w ON w.id = c.way_id JOIN users a ON a.id = "
            "w.user_id "
            "WHERE c.user_id = ?1 AND w.payment_status = 1 AND a.deleted_at IS NULL "
            "AND NOT EXISTS (SELECT 1 FROM purchases p WHERE p.user_id = c.user_id AND p.way_id = c.way_id) "
            "ORDER BY c.added_at, c.rowid");
        rows.with(userId);
        while (rows.next())
            wayIds.push_back(rows.integer(0));
    }
    std::vector<Item> items;
    for (const std::int64_t wayId : wayIds) {
        if (const auto minor = price(wayId, currency))
            items.push_back({wayId, *minor, 1});
    }
    return items;
}

// Describes a way for a cart or an order. A missing street becomes "-", but a missing duration or
// an incomplete pair of posters leaves its key out, and an unknown way gives an empty object.
QJsonObject ShopStore::cartWay(std::int64_t wayId) {
    auto row = m_db.prepare("SELECT uuid, street, duration, poster_250, poster_32 FROM ways WHERE id = ?1");
    row.with(wayId);
    if (!row.next())
        return {};
    QJsonObject way{{u"uuid"_s, row.text(0)}, {u"street"_s, row.optionalText(1).value_or(u"-"_s)}};
    if (const auto duration = row.optionalText(2))
        way.insert(u"time"_s, *duration);
    // The cart shows each way's poster, as the feed does.
    if (!row.isNull(3) && !row.isNull(4))
        way.insert(u"poster"_s, QJsonObject{{u"poster_250"_s, m_media.url(row.text(3))},
                                            {u"poster_32"_s, m_media.url(row.text(4))}});
    auto tags = m_db.prepare("SELECT kind, name FROM way_tags WHERE way_id = ?1 ORDER BY position");
    tags.with(wayId);
    QJsonArray list;
    while (tags.next()) {
        const QJsonObject tag{{u"name"_s, tags.text(1)}, {u"type"_s, int(tags.integer(0))}};
        // Tags are read by position, so the first framerate tag wins; it also stays in the full
        // list.
        if (tags.integer(0) == kFramerateKind && !way.contains(u"framerate"_s))
            way.insert(u"framerate"_s, tag);
        list.append(tag);
    }
    way.insert(u"tags"_s, list);
    return way;
}

// The currency has to be the one passed to buyableCart, since the amounts in items carry none of
// their own.
QJsonArray ShopStore::cartItems(const std::vector<Item> &items, const QString &currency) {
    QJsonArray list;
    for (const Item &item : items)
        list.append(QJsonObject{{u"lorvan"_s, cartWay(item.wayId)},
                                {u"price"_s, money::number(item.priceMinor)},
                                {u"currency"_s, currency},
                                {u"quantity"_s, item.quantity}});
    return list;
}

// Does not look at payment_status or at the author's deletion, so a buyer still sees a way that
// has left the shop. Unlike cartWay, it sends an empty "time" when there is no duration.
QJsonObject ShopStore::purchasedWay(std::int64_t wayId) {
    auto row = m_db.prepare("SELECT uuid, street, duration, poster_250, poster_32 FROM ways WHERE id = ?1");
    row.with(wayId);
    if (!row.next())
        return {};
    QJsonObject way{{u"uuid"_s, row.text(0)}};
    if (!row.isNull(3) && !row.isNull(4))
        way.insert(u"poster"_s, QJsonObject{{u"poster_250"_s, m_media.url(row.text(3))},
                                            {u"poster_32"_s, m_media.url(row.text(4))}});
    way.insert(u"street"_s, row.optionalText(1).value_or(u"-"_s));
    way.insert(u"time"_s, row.optionalText(2).value_or(QString()));
    auto raws = m_db.prepare(
        "SELECT uuid, file, size, info, local_link FROM raw_files WHERE way_id = ?1 ORDER BY id");
    raws.with(wayId);
    QJsonArray list;
    while (raws.next())
        list.append(QJsonObject{
            {u"uuid"_s, raws.text(0)},
            {u"file"_s, rawDownloadName(raws.optionalText(1), raws.optionalText(4), raws.text(0))},
            {u"size"_s, double(raws.integer(2))},
            {u"info"_s, raws.isNull(3) ? QJsonValue() : QJsonValue(raws.text(3))},
        });
    way.insert(u"raw"_s, list);
    return way;
}

// Copies the given prices into the order, so later price changes of a way do not reach it. Needs
// an open transaction, or a stop between the inserts would leave an order whose total does not
// match its items.
std::int64_t ShopStore::createOrder(std::int64_t userId, const QString &currency, const QString &platform,
                                    const std::vector<Item> &items, const QDateTime &now) {
    std::int64_t total = 0;
    for (const Item &item : items)
        total += item.priceMinor * item.quantity;
    m_db.prepare("INSERT INTO orders(uuid, user_id, currency, platform, total_minor, status, created_at) "
                 "VALUES(?1, ?2, ?3, ?4, ?5, 'created', ?6)")
        .with(crypto::randomUuid(), userId, currency, platform, total, shopTime(now))
        .run();
    // Has to be read before the items are inserted, as each insert changes the last id.
    const std::int64_t orderId = m_db.lastInsertId();
    for (const Item &item : items)
        m_db.prepare(
                "INSERT INTO order_items(order_id, way_id, quantity, price_minor) VALUES(?1, ?2, ?3, ?4)")
            .with(orderId, item.wayId, item.quantity, item.priceMinor)
            .run();
    return orderId;
}

// The user is part of the condition, so another user's order looks the same as one that does not
// exist.
std::optional<std::int64_t> ShopStore::orderOf(const QString &orderUuid, std::int64_t userId) {
    auto row = m_db.prepare("SELECT id FROM orders WHERE uuid = ?1 AND user_id = ?2");
    row.with(orderUuid, userId);
    if (!row.next())
        return std::nullopt;
    return row.integer(0);
}

// Prices and total come from the order's own rows, while the way's description is read as it is
// now.
QJsonObject ShopStore::orderCart(std::int64_t orderId) {
    auto order = m_db.prepare("SELECT currency, platform, total_minor FROM orders WHERE id = ?1");
    order.with(orderId);
    if (!order.next())
        return {};
    const QString currency = order.text(0);
    const QString platform = order.text(1);
    const std::int64_t total = order.integer(2);
    // The items are copied out first so that their query is closed before cartWay runs its own for
    // each way.
    std::vector<std::tuple<std::int64_t, std::int64_t, int, std::int64_t>> rows;
    {
        auto items = m_db.prepare(
            "SELECT id, way_id, quantity, price_minor FROM order_items WHERE order_id = ?1 ORDER BY id");
        items.with(orderId);
        while (items.next())
            rows.emplace_back(items.integer(0), items.integer(1), int(items.integer(2)), items.integer(3));
    }
    QJsonArray items;
    for (const auto &[id, wayId, quantity, priceMinor] : rows)
        items.append(QJsonObject{{u"id"_s, double(id)},
                                 {u"lorvan"_s, cartWay(wayId)},
                                 {u"quantity"_s, quantity},
                                 {u"price"_s, money::number(priceMinor)}});
    return QJsonObject{{u"id"_s, double(orderId)},
                       {u"items"_s, items},
                       {u"total_price"_s, money::number(total)},
                       {u"currency"_s, currency},
                       {u"platformOS"_s, platform},
                       {u"platform30P"_s, storePlatformTakesShare(platform)}};
}

// The stored total appears twice, as total_price inside the cart and as total_amount beside it;
// both come from the same column.
QJsonObject ShopStore::orderSummary(std::int64_t orderId) {
    auto order = m_db.prepare("SELECT uuid, currency, total_minor FROM orders WHERE id = ?1");
    order.with(orderId);
    if (!order.next())
        return {};
    return QJsonObject{{u"uuid"_s, order.text(0)},
                       {u"currency"_s, order.text(1)},
                       {u"cart"_s, orderCart(orderId)},
                       {u"total_amount"_s, money::number(order.integer(2))}};
}

QJsonObject ShopStore::orderData(std::int64_t orderId) {
    QJsonObject data = orderSummary(orderId);
    auto buyer =
        m_db.prepare("SELECT u.uuid, u.name, u.country FROM orders o JOIN users u ON u.id = o.user_id "
                     "WHERE o.id = ?1");
    buyer.with(orderId);
    if (buyer.next())
        data.insert(
            u"user"_s,
            QJsonObject{{u"id"_s, buyer.text(0)}, {u"name"_s, buyer.text(1)}, {u"country"_s, buyer.text(2)}});
    return data;
}

// An unknown order gives an empty string, which compares unequal to "paid" in the callers.
QString ShopStore::orderStatus(std::int64_t orderId) {
    auto row = m_db.prepare("SELECT status FROM orders WHERE id = ?1");
    row.with(orderId);
    return row.next() ? row.text(0) : QString();
}

// Counts the order's ways that the buyer owns through some other purchase. Purchases made by this
// very order are left out, so a completed order does not count against itself. NULL needs its own
// test because NULL <> o.id is not true in SQL.
int ShopStore::alreadyBought(std::int64_t orderId) {
    auto row = m_db.prepare("SELECT COUNT(*) FROM order_items i JOIN orders o ON o.id = i.order_id "
                            "JOIN purchases p ON p.user_id = o.user_id AND p.way_id = i.way_id "
                            "WHERE i.order_id = ?1 AND (p.order_id IS NULL OR p.order_id <> o.id)");
    row.with(orderId);
    row.next();
    return int(row.integer(0));
}

// Cancels the pending payment before inserting the new one, so an order has one open page at a
// time. Needs a transaction around it, or a stop in between would leave the order with no open
// payment. The token is handed out through pageToken and only its digest is stored.
ShopStore::Payment ShopStore::createPayment(std::int64_t orderId, const QString &provider,
                                            const QDateTime &now, QString *pageToken) {
    m_db.prepare("UPDATE payments SET status = 'canceled', canceled_at = ?2 "
                 "WHERE order_id = ?1 AND status = 'pending'")
        .with(orderId, shopTime(now))
        .run();
    *pageToken = crypto::randomHex(32);
    // The amount comes from the order and not from the current prices, so the buyer pays what the
    // order showed. The order has to exist, as next() is not tested.
    auto order = m_db.prepare("SELECT total_minor, currency FROM orders WHERE id = ?1");
    order.with(orderId);
    order.next();
    const std::int64_t amount = order.integer(0);
    const QString currency = order.text(1);
    m_db.prepare("INSERT INTO payments(order_id, page_digest, provider, amount_minor, currency, status, "
                 "transaction_id, created_at) VALUES(?1, ?2, ?3, ?4, ?5, 'pending', ?6, ?7)")
        .with(orderId, crypto::sha256Hex(pageToken->toUtf8()), provider, amount, currency,
              crypto::randomUuid(), shopTime(now))
        .run();
    // The row just inserted has the highest id of this order, so it is the one found and the
    // optional is not empty.
    return *latestPayment(orderId);
}

namespace {

// A string literal that joins with the WHERE part written after it, which is why it ends in a
// space. The column order has to match the indexes in readPayment.
#define SHOP_PAYMENT_COLUMNS                                                                                 \
    "SELECT p.id, p.order_id, o.uuid, o.user_id, p.provider, p.amount_minor, p.currency, p.status, "         \
    "p.transaction_id, p.created_at FROM payments p JOIN orders o ON o.id = p.order_id "

// Expects a statement that already stands on a row, selected with SHOP_PAYMENT_COLUMNS.
ShopStore::Payment readPayment(const SqlStatement &row) {
    ShopStore::Payment payment;
    payment.id = row.integer(0);
    payment.orderId = row.integer(1);
    payment.orderUuid = row.text(2);
    payment.userId = row.integer(3);
    payment.provider = row.text(4);
    payment.amountMinor = row.integer(5);
    payment.currency = row.text(6);
    payment.status = row.text(7);
    payment.transactionId = row.text(8);
    payment.createdAt = row.text(9);
    return payment;
}

} // namespace

// The table knows only digests, so the token from the address is hashed just as createPayment did
// it.
std::optional<ShopStore::Payment> ShopStore::paymentByPage(const QString &pageToken) {
    auto row = m_db.prepare(SHOP_PAYMENT_COLUMNS "WHERE p.page_digest = ?1");
    row.with(crypto::sha256Hex(pageToken.toUtf8()));
    if (!row.next())
        return std::nullopt;
    return readPayment(row);
}

std::optional<ShopStore::Payment> ShopStore::latestPayment(std::int64_t orderId) {
    auto row = m_db.prepare(SHOP_PAYMENT_COLUMNS "WHERE p.order_id = ?1 ORDER BY p.id DESC");
    row.with(orderId);
    if (!row.next())
        return std::nullopt;
    return readPayment(row);
}

#undef SHOP_PAYMENT_COLUMNS

// The order's own status is tested first because orders made by backfillOrders and
// purchaseDirectly are paid without any row in payments.
bool ShopStore::hasConfirmedPayment(std::int64_t orderId) {
    if (orderStatus(orderId) == u"paid")
        return true;
    auto row = m_db.prepare(
        "SELECT 1 FROM payments WHERE order_id = ?1 AND status IN ('waiting_for_capture', 'succeeded')");
    row.with(orderId);
    return row.next();
}

// The condition on 'pending' makes the change happen once: a second call, or one for a payment
// canceled meanwhile, alters no row and returns false. The order is not paid yet; that takes
// capture.
bool ShopStore::markPaid(std::int64_t paymentId, const QDateTime &now) {
    m_db.prepare("UPDATE payments SET status = 'waiting_for_capture', paid_at = ?2 "
                 "WHERE id = ?1 AND status = 'pending'")
        .with(paymentId, shopTime(now))
        .run();
    // changes() reports on the latest write of this connection, so no other statement that writes
    // may come between the update and this query.
    auto changed = m_db.prepare("SELECT changes()");
    changed.next();
    return changed.integer(0) > 0;
}

// Works only while the payment is pending. Once markPaid has succeeded it returns false and the
// payment stays ready for capture.
bool ShopStore::cancel(std::int64_t paymentId, const QDateTime &now) {
    m_db.prepare(
            "UPDATE payments SET status = 'canceled', canceled_at = ?2 WHERE id = ?1 AND status = 'pending'")
        .with(paymentId, shopTime(now))
        .run();
    auto changed = m_db.prepare("SELECT changes()");
    changed.next();
    return changed.integer(0) > 0;
}

// Can be repeated: a paid order answers "succeeded" at once and nothing is written again. Without
// a payment waiting for capture it changes nothing and returns the status of the latest payment,
// such as "pending", or "no_payment".
QString ShopStore::capture(std::int64_t orderId, const QDateTime &now) {
    if (orderStatus(orderId) == u"paid")
        return u"succeeded"_s;
    std::optional<std::int64_t> paid;
    {
        auto row =
            m_db.prepare("SELECT id FROM payments WHERE order_id = ?1 AND status = 'waiting_for_capture' "
                         "ORDER BY id DESC");
        row.with(orderId);
        if (row.next())
            paid = row.integer(0);
    }
    if (paid) {
        // The payment, the order, the purchases and the cart change together, so a captured
        // payment cannot be stored without the ways it paid for.
        Database::Transaction transaction(m_db);
        m_db.prepare("UPDATE payments SET status = 'succeeded', captured_at = ?2 WHERE id = ?1")
            .with(*paid, shopTime(now))
            .run();
        completeOrder(orderId, now);
        transaction.commit();
        return u"succeeded"_s;
    }
    const auto latest = latestPayment(orderId);
    return latest ? latest->status : u"no_payment"_s;
}

// Marks the order paid, records its ways as purchases and takes them out of the buyer's cart.
// Needs the caller's transaction.
void ShopStore::completeOrder(std::int64_t orderId, const QDateTime &now) {
    const QString stamp = shopTime(now);
    m_db.prepare("UPDATE orders SET status = 'paid', paid_at = ?2 WHERE id = ?1").with(orderId, stamp).run();
    // A way the buyer already owns keeps its first purchase row, with its original order and
    // price, because of the primary key (user_id, way_id).
    m_db.prepare(
            "INSERT OR IGNORE INTO purchases(user_id, way_id, purchased_at, order_id, price_minor, currency) "
            "SELECT o.user_id, i.way_id, ?2, o.id, i.price_minor, o.currency "
            "FROM order_items i JOIN orders o ON o.id = i.order_id WHERE o.id = ?1 ORDER BY i.id")
        .with(orderId, stamp)
        .run();
    // Only the ways of this order go; whatever was put in the cart after the order was made
    // remains.
    m_db.prepare("DELETE FROM cart_items WHERE (user_id, way_id) IN "
                 "(SELECT o.user_id, i.way_id FROM order_items i JOIN orders o ON o.id = i.order_id "
                 "WHERE o.id = ?1)")
        .with(orderId)
        .run();
}

// Gives each purchase without an order a paid order of its own, so that listPurchases can show
// one. Filled rows no longer match order_id IS NULL, so a second run finds nothing and returns
// early.
void ShopStore::backfillOrders(const QDateTime &now) {
    struct Orphan {
        std::int64_t rowId;
        std::int64_t userId;
        std::int64_t wayId;
        QString country;
        QString purchasedAt;
    };
    std::vector<Orphan> orphans;
    {
        auto rows =
            m_db.prepare("SELECT p.rowid, p.user_id, p.way_id, u.country, p.purchased_at FROM purchases p "
                         "JOIN users u ON u.id = p.user_id WHERE p.order_id IS NULL ORDER BY p.rowid");
        while (rows.next())
            orphans.push_back(
                {rows.integer(0), rows.integer(1), rows.integer(2), rows.text(3), rows.text(4)});
    }
    if (orphans.empty())
        return;
    Database::Transaction transaction(m_db);
    for (const Orphan &orphan : orphans) {
        // Only the country is filled in, which is all that currencyFor reads.
        UserRecord user;
        user.country = orphan.country;
        const QString currency = currencyFor(user);
        // This is the way's price now, or 0 if it has none, since the purchase row kept no amount.
        const std::int64_t minor = price(orphan.wayId, currency).value_or(0);
        const QDateTime when = QDateTime::fromString(orphan.purchasedAt, Qt::ISODate);
        const std::int64_t orderId = createOrder(orphan.userId, currency, u"WIN"_s,
                                                 {{orphan.wayId, minor, 1}}, when.isValid() ? when : now);
        // completeOrder would not do here: the purchase already exists, so its INSERT OR IGNORE
        // would skip the row and leave order_id empty. The order is marked paid by hand and the
        // existing row is linked below.
        m_db.prepare("UPDATE orders SET status = 'paid', paid_at = created_at WHERE id = ?1")
            .with(orderId)
            .run();
        m_db.prepare("UPDATE purchases SET order_id = ?2, price_minor = ?3, currency = ?4 WHERE rowid = ?1")
            .with(orphan.rowId, orderId, minor, currency)
            .run();
    }
    transaction.commit();
}

// Records a purchase without a payment row, through an order that is paid at once. Returns false
// if the user owns the way already. It does not ask whether the way is on sale, and a way without
// a price is entered at 0.
bool ShopStore::purchaseDirectly(const UserRecord &user, std::int64_t wayId, const QDateTime &now) {
    auto bought = m_db.prepare("SELECT 1 FROM purchases WHERE user_id = ?1 AND way_id = ?2");
    bought.with(user.id, wayId);
    if (bought.next())
        return false;
    const QString currency = currencyFor(user);
    Database::Transaction transaction(m_db);
    const std::int64_t orderId =
        createOrder(user.id, currency, u"WIN"_s, {{wayId, price(wayId, currency).value_or(0), 1}}, now);
    completeOrder(orderId, now);
    transaction.commit();
    return true;
}

// The page address has to be passed in because it cannot be recovered from the stored digest. The
// amount is sent as text with two decimals, unlike the numeric totals of an order.
QJsonObject ShopStore::paymentJson(const Payment &payment, const QString &pageUrl) {
    return QJsonObject{
        {u"id"_s, double(payment.id)},
        {u"order"_s, payment.orderUuid},
        {u"amount"_s, money::text(payment.amountMinor)},
        {u"currency"_s, payment.currency},
        {u"provider"_s, payment.provider},
        {u"status"_s, payment.status},
        {u"payment_method"_s, QJsonValue()},
        {u"transaction_id"_s, payment.transactionId},
        {u"payment_url"_s, pageUrl},
        {u"created_at"_s, payment.createdAt},
    };
}
