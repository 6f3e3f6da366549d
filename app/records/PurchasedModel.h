#pragma once
// The answer of the library: the user's purchases, in the order shown.

#include "PurchasedItem.h"
#include "RecordError.h"
#include "common/Result.h"

#include <QList>

class QJsonObject;

class PurchasedModel {
public:
    static Result<PurchasedModel, RecordError> fromJson(const QJsonObject &json);

    const QList<PurchasedItem> &data() const { return m_data; }

    friend bool operator==(const PurchasedModel &, const PurchasedModel &) = default;

private:
    QList<PurchasedItem> m_data;
};
