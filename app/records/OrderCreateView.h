#pragma once
// The answer of the order creation (POST /shop/order/get): the order under `data`.

#include "OrderData.h"
#include "RecordError.h"
#include "common/Result.h"

class QJsonObject;

class OrderCreateView {
public:
    static Result<OrderCreateView, RecordError> fromJson(const QJsonObject &json);
    const OrderData &data() const { return m_data; }

private:
    OrderData m_data;
};
