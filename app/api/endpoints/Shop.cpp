/*
 * Builds the shop's requests, from filling the cart through order and payment to fetching what was
 * bought. Each function only returns an event with its path, any fields and the record type its
 * answer is read as; sending it is left to the caller. Nothing is remembered between calls, so the
 * order id has to be handed to both createPayment() and capturePayment().
 */
#include "Shop.h"

#include "records/CartChange.h"
#include "records/GetCartResponse.h"
#include "records/OrderCreateView.h"
#include "records/PaymentCapture.h"
#include "records/PaymentModel.h"
#include "records/PurchasedDownload.h"
#include "records/PurchasedModel.h"

namespace Endpoints::Shop {

ApiPostEvent addToCart(const QString &wayId) {
    return ApiPostEvent(QStringLiteral("/shop/cart/add/"), {{QStringLiteral("lorvan_id"), wayId}})
        .reads<CartChange>();
}

ApiPostEvent removeFromCart(const QString &wayId) {
    return ApiPostEvent(QStringLiteral("/shop/cart/remove/"), {{QStringLiteral("lorvan_id"), wayId}})
        .reads<CartChange>();
}

ApiGetEvent cartOnOpening() {
    return ApiGetEvent(QStringLiteral("/shop/cart/get"),
                       {{QStringLiteral("platform"), QStringLiteral("WIN")}})
        .reads<GetCartResponse>();
}

// Same path and record as cartOnOpening(), but no platform field goes along, so the two requests
// differ.
ApiGetEvent cartAfterRemoval() {
    return ApiGetEvent(QStringLiteral("/shop/cart/get")).reads<GetCartResponse>();
}

ApiPostEvent createOrder() {
    return ApiPostEvent(QStringLiteral("/shop/order/get"),
                        {{QStringLiteral("platform"), QStringLiteral("WIN")}})
        .reads<OrderCreateView>();
}

ApiPostEvent createPayment(const QString &orderId) {
    return ApiPostEvent(
               QStringLiteral("/shop/payment/add"),
               {{QStringLiteral("order_id"), orderId}, {QStringLiteral("provider"), QStringLiteral("TOCH")}})
        .reads<PaymentModel>();
}

ApiPostEvent capturePayment(const QString &orderId) {
    return ApiPostEvent(QStringLiteral("/shop/payment/capture"), {{QStringLiteral("order_id"), orderId}})
        .reads<PaymentCapture>();
}

ApiGetEvent purchased() {
    return ApiGetEvent(QStringLiteral("/shop/purchased")).reads<PurchasedModel>();
}

// Both ids are plain texts, so swapped arguments would still compile: rawId goes out as
// uuid_content, wayId as uuid_lorvan.
ApiPostEvent downloadAddress(const QString &rawId, const QString &wayId) {
    return ApiPostEvent(QStringLiteral("/shop/purchased/download"),
                        {{QStringLiteral("uuid_content"), rawId}, {QStringLiteral("uuid_lorvan"), wayId}})
        .inOrder({QStringLiteral("uuid_content"), QStringLiteral("uuid_lorvan")})
        .reads<PurchasedDownload>();
}

} // namespace Endpoints::Shop
