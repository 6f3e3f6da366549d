#pragma once
// The answer of creating a payment for an order: the payment service's record of it, of
// which the client uses only the address of the service's payment page.

#include "RecordError.h"
#include "common/Result.h"

#include <QJsonValue>
#include <QString>

class QJsonObject;

class PaymentData {
public:
    // Refuses a payment without a payment_url text; the other keys may be missing, but
    // must have their types when present.
    static Result<PaymentData, RecordError> fromJson(const QJsonObject &json);

    qint64 id() const { return m_id; }
    QString order() const { return m_order; }
    QString amount() const { return m_amount; }
    QString currency() const { return m_currency; }
    QString provider() const { return m_provider; }
    QString status() const { return m_status; }
    QString paymentMethod() const { return m_paymentMethod; } // empty when null
    QString transactionId() const { return m_transactionId; }
    QString paymentUrl() const { return m_paymentUrl; }
    QString createdAt() const { return m_createdAt; }

    friend bool operator==(const PaymentData &, const PaymentData &) = default;

private:
    qint64 m_id = 0;
    QString m_order;
    QString m_amount;
    QString m_currency;
    QString m_provider;
    QString m_status;
    QString m_paymentMethod;
    QString m_transactionId;
    QString m_paymentUrl;
    QString m_createdAt;
};

// The answer of POST /shop/payment/add.
class PaymentModel {
public:
    static Result<PaymentModel, RecordError> fromJson(const QJsonObject &json);

    QString log() const { return m_log; }
    PaymentData data() const { return m_data; }
    QJsonValue info() const { return m_info; } // a text or null; not used

    friend bool operator==(const PaymentModel &, const PaymentModel &) = default;

private:
    QString m_log;
    PaymentData m_data;
    QJsonValue m_info{QJsonValue::Undefined};
};
