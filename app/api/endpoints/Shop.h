#pragma once
// The shop's endpoints (see Ways.h for why they live here).

#include "api/ApiEvent.h"

namespace Endpoints::Shop {

// POST /shop/cart/add/ and /shop/cart/remove/: one way into or out of the cart. -> CartChange
ApiPostEvent addToCart(const QString &wayId);
ApiPostEvent removeFromCart(const QString &wayId);

// GET /shop/purchased: the library of purchases. -> PurchasedModel
ApiGetEvent purchased();
// POST /shop/purchased/download: a fresh address of one bought raw file. -> PurchasedDownload
ApiPostEvent downloadAddress(const QString &rawId, const QString &wayId);

} // namespace Endpoints::Shop
