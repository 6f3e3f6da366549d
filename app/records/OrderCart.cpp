#include "OrderCart.h"

#include "CartModel.h"
#include "JsonReader.h"

using namespace Qt::StringLiterals;

Result<OrderCart, RecordError> OrderCart::fromJson(const QJsonObject &json) {
    QJsonObject bounded = json;
    JsonReader::keepFirst(bounded, "items"_L1, CartModel::kMaxItems);
    JsonReader r(bounded);
    OrderCart cart;
    cart.m_items = r.records<OrderItem>("items"_L1);
    return r.finish(std::move(cart));
}
