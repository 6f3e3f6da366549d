#pragma once
// Opens the shop's screens (the profile menu, the way page and the shop's own screens
// reach them here, not by including them). Each completes when its screen closes.

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariant>

// The cart; true when a payment made from it was confirmed (the cart, the order and the
// payment page then close together), anything else when the user left.
QCoro::Task<QVariant> openCart();
// The payment order made from the cart; true after a confirmed payment.
QCoro::Task<QVariant> openOrder();
// The payment page of an order; true once the server confirmed the payment.
QCoro::Task<QVariant> openPayment(QString orderId);
// The library of purchases.
QCoro::Task<> openLibrary();
// The description of one bought raw file ("----" when the server sent none).
QCoro::Task<> openRawFileInfo(QString info);
