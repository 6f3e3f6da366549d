/*
 * Builds the two cart events, which differ only in their path: both send the way's id as lorvan_id
 * and read the answer as CartChange.
 */
#include "Shop.h"

#include "records/CartChange.h"

namespace Endpoints::Shop {

ApiPostEvent addToCart(const QString &wayId) {
    return ApiPostEvent(QStringLiteral("/shop/cart/add/"), {{QStringLiteral("lorvan_id"), wayId}})
        .reads<CartChange>();
}

ApiPostEvent removeFromCart(const QString &wayId) {
    return ApiPostEvent(QStringLiteral("/shop/cart/remove/"), {{QStringLiteral("lorvan_id"), wayId}})
        .reads<CartChange>();
}

} // namespace Endpoints::Shop
