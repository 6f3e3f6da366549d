#include "OrderCreateView.h"

#include "JsonReader.h"

using namespace Qt::StringLiterals;

Result<OrderCreateView, RecordError> OrderCreateView::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    OrderCreateView answer;
    answer.m_data = r.record<OrderData>("data"_L1);
    return r.finish(std::move(answer));
}
