#include "Shop.h"

namespace Endpoints::Shop {

ApiPostEvent addToCart(const QString &wayId) {
    return ApiPostEvent(QStringLiteral("/shop/cart/add/"), {{QStringLiteral("lorvan_id"), wayId}});
}

ApiPostEvent removeFromCart(const QString &wayId) {
    return ApiPostEvent(QStringLiteral("/shop/cart/remove/"), {{QStringLiteral("lorvan_id"), wayId}});
}

} // namespace Endpoints::Shop
