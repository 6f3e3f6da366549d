#pragma once
// The answer of the cart listing (GET /shop/cart/get): the cart under `data`.

#include "CartModel.h"
#include "RecordError.h"
#include "common/Result.h"

class QJsonObject;

class GetCartResponse {
public:
    static Result<GetCartResponse, RecordError> fromJson(const QJsonObject &json);
    const CartModel &data() const { return m_data; }

private:
    CartModel m_data;
};
