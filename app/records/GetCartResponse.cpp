#include "GetCartResponse.h"

#include "JsonReader.h"

using namespace Qt::StringLiterals;

Result<GetCartResponse, RecordError> GetCartResponse::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    GetCartResponse answer;
    answer.m_data = r.record<CartModel>("data"_L1);
    return r.finish(std::move(answer));
}
