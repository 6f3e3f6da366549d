#pragma once
// One purchase of the library: the bought way and what it cost. Keys nothing shows (the
// order it was bought with, the currency, the date) are not read, so a change of their
// shape does not hide the library; the price is, since a wrong price is a wrong answer.

#include "PurchasedLorvan.h"
#include "RecordError.h"
#include "common/Result.h"

#include <QString>

class QJsonObject;

class PurchasedItem {
public:
    static Result<PurchasedItem, RecordError> fromJson(const QJsonObject &json);

    const PurchasedLorvan &lorvan() const { return m_lorvan; }
    // The price paid (a decimal text on the wire), checked but not shown.
    double price() const { return m_price; }

    friend bool operator==(const PurchasedItem &, const PurchasedItem &) = default;

private:
    PurchasedLorvan m_lorvan;
    double m_price = 0;
};
