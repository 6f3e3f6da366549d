#pragma once
// The answer of asking whether a payment is confirmed: "succeeded" under data once it
// is. Any other answer, of whatever shape, means not yet.

#include <QJsonObject>
#include <QString>

struct PaymentCapture {
    QString data; // the text under "data"; empty when there is none

    bool succeeded() const { return data == u"succeeded"; }

    static PaymentCapture fromJson(const QJsonObject &json) {
        const QJsonValue data = json.value(QStringLiteral("data"));
        return PaymentCapture{data.isString() ? data.toString() : QString()};
    }
};
