#include "PurchasedModel.h"

#include "JsonReader.h"

using namespace Qt::StringLiterals;

Result<PurchasedModel, RecordError> PurchasedModel::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    PurchasedModel model;
    model.m_data = r.records<PurchasedItem>("data"_L1);
    return r.finish(std::move(model));
}
