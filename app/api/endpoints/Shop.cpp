#include "Shop.h"

#include "records/CartChange.h"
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

ApiGetEvent purchased() {
    return ApiGetEvent(QStringLiteral("/shop/purchased")).reads<PurchasedModel>();
}

ApiPostEvent downloadAddress(const QString &rawId, const QString &wayId) {
    return ApiPostEvent(QStringLiteral("/shop/purchased/download"),
                        {{QStringLiteral("uuid_content"), rawId}, {QStringLiteral("uuid_lorvan"), wayId}})
        .inOrder({QStringLiteral("uuid_content"), QStringLiteral("uuid_lorvan")})
        .reads<PurchasedDownload>();
}

} // namespace Endpoints::Shop
