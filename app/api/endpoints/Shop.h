#pragma once
// The shop's endpoints (see Ways.h for why they live here).

#include "api/ApiEvent.h"

namespace Endpoints::Shop {

// POST /shop/cart/add/ and /shop/cart/remove/: one way into or out of the cart. -> CartChange
ApiPostEvent addToCart(const QString &wayId);
ApiPostEvent removeFromCart(const QString &wayId);

// GET /shop/cart/get: the cart, asked with ?platform=WIN when the cart screen opens and
// without it after a removal. -> GetCartResponse
ApiGetEvent cartOnOpening();
ApiGetEvent cartAfterRemoval();

// POST /shop/order/get {platform: "WIN"}: the payment order made from the cart. -> OrderCreateView
ApiPostEvent createOrder();

// POST /shop/payment/add: a payment with the payment service for the order. -> PaymentModel
ApiPostEvent createPayment(const QString &orderId);
// POST /shop/payment/capture: whether the order's payment is confirmed. -> PaymentCapture
ApiPostEvent capturePayment(const QString &orderId);

// GET /shop/purchased: the library of purchases. -> PurchasedModel
ApiGetEvent purchased();
// POST /shop/purchased/download: a fresh address of one bought raw file. -> PurchasedDownload
ApiPostEvent downloadAddress(const QString &rawId, const QString &wayId);

} // namespace Endpoints::Shop
