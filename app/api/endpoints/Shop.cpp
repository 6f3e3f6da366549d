#include "Shop.h"

#include "records/CartChange.h"
#include "records/GetCartResponse.h"
#include "records/OrderCreateView.h"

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

ApiGetEvent cartAfterRemoval() {
    return ApiGetEvent(QStringLiteral("/shop/cart/get")).reads<GetCartResponse>();
}

ApiPostEvent createOrder() {
    return ApiPostEvent(QStringLiteral("/shop/order/get"),
                        {{QStringLiteral("platform"), QStringLiteral("WIN")}})
        .reads<OrderCreateView>();
}

} // namespace Endpoints::Shop
