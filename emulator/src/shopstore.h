#pragma once

#include "userstore.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class Database;
class MediaFiles;

// Amounts in minor units (kopecks, cents), so that sums are exact; written as numbers or texts
// with two decimals only at the edge.
namespace money {
// "490.00", "5.5", "12" -> 49000, 550, 1200; nothing for negatives, more than two decimals or junk.
std::optional<std::int64_t> parse(const QString &text);
QString text(std::int64_t minor);
// A JSON number that always reads as a float ("0.3", "490.0").
QJsonValue number(std::int64_t minor);
QString sign(const QString &currency);
} // namespace money

// Orders, payments and purchases. Callers hold the database lock.
//
// Payment states: "pending" (made, its page not used yet), "waiting_for_capture" (paid on its
// page), "succeeded" (captured: the ways are bought) and "canceled" (on its page, or replaced by a
// newer payment of the same order, so one order can never be paid twice).
class ShopStore {
public:
    ShopStore(Database &db, const MediaFiles &media)
        : m_db(db)
        , m_media(media) {}

    struct Item {
        std::int64_t wayId = 0;
        std::int64_t priceMinor = 0;
        int quantity = 1;
    };

    struct Payment {
        std::int64_t id = 0;
        std::int64_t orderId = 0;
        QString orderUuid;
        std::int64_t userId = 0;
        QString provider;
        std::int64_t amountMinor = 0;
        QString currency;
        QString status;
        QString transactionId;
        QString createdAt;
    };

    // Roubles for accounts in Russia, dollars for everyone else (the way page shows the same).
    static QString currencyFor(const UserRecord &user);
    // The way's price in the currency, when the way has a well-formed one.
    std::optional<std::int64_t> price(std::int64_t wayId, const QString &currency);

    // What the user can buy from the cart now, in the order it was added: ways still for sale,
    // not bought yet and priced in the currency.
    std::vector<Item> buyableCart(std::int64_t userId, const QString &currency);
    // The way under "lorvan" of a cart or order item.
    QJsonObject cartWay(std::int64_t wayId);
    QJsonArray cartItems(const std::vector<Item> &items, const QString &currency);
    // The way as the library shows a purchase: uuid, poster, street, time and its raw files.
    QJsonObject purchasedWay(std::int64_t wayId);

    // A new order of the items; its id.
    std::int64_t createOrder(std::int64_t userId, const QString &currency, const QString &platform,
                             const std::vector<Item> &items, const QDateTime &now);
    std::optional<std::int64_t> orderOf(const QString &orderUuid, std::int64_t userId);
    // The order as the order screen reads it (uuid, user, currency, cart, total_amount).
    QJsonObject orderData(std::int64_t orderId);
    // The order without its buyer, as a purchase carries it.
    QJsonObject orderSummary(std::int64_t orderId);
    QString orderStatus(std::int64_t orderId);
    // Ways of the order that the buyer has already bought (through another order).
    int alreadyBought(std::int64_t orderId);

    // A new pending payment of the order; earlier pending ones are canceled. The page address
    // token is returned in *pageToken and only its digest is kept.
    Payment createPayment(std::int64_t orderId, const QString &provider, const QDateTime &now,
                          QString *pageToken);
    std::optional<Payment> paymentByPage(const QString &pageToken);
    std::optional<Payment> latestPayment(std::int64_t orderId);
    bool hasConfirmedPayment(std::int64_t orderId);
    // pending -> waiting_for_capture; false in any other state.
    bool markPaid(std::int64_t paymentId, const QDateTime &now);
    // pending -> canceled; false in any other state.
    bool cancel(std::int64_t paymentId, const QDateTime &now);
    // Captures a paid payment of the order: its ways become purchases and leave the cart. The
    // text the client is told: "succeeded", or the latest payment's state ("pending",
    // "canceled"), or "no_payment".
    QString capture(std::int64_t orderId, const QDateTime &now);

    // Orders for purchases that were recorded without one (the demo set, the control surface),
    // so that every purchase lists the order it came with.
    void backfillOrders(const QDateTime &now);
    // Records a purchase as a paid order of one way at its price; false when already bought.
    bool purchaseDirectly(const UserRecord &user, std::int64_t wayId, const QDateTime &now);

    QJsonObject paymentJson(const Payment &payment, const QString &pageUrl);

private:
    void completeOrder(std::int64_t orderId, const QDateTime &now);
    QJsonObject orderCart(std::int64_t orderId);

    Database &m_db;
    const MediaFiles &m_media;
};

// The name a raw file is downloaded under: the last part of the name or path its author's machine
// gave it, reduced to letters, digits, '.', '-' and '_'; "raw-<uuid>" when nothing of it is left.
QString rawDownloadName(const std::optional<QString> &file, const std::optional<QString> &localLink,
                        const QString &uuid);

// Time stamps as rows keep them: UTC, ISO 8601 in whole seconds.
QString shopTime(const QDateTime &time);
