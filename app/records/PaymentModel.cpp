#include "PaymentModel.h"

#include "JsonReader.h"

using namespace Qt::StringLiterals;

Result<PaymentData, RecordError> PaymentData::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    PaymentData payment;
    payment.m_id = r.integerOr("id"_L1, 0);
    payment.m_order = r.textOr("order"_L1, QString());
    payment.m_amount = r.textOr("amount"_L1, QString());
    payment.m_currency = r.textOr("currency"_L1, QString());
    payment.m_provider = r.textOr("provider"_L1, QString());
    payment.m_status = r.textOr("status"_L1, QString());
    payment.m_paymentMethod = r.textOr("payment_method"_L1, QString());
    payment.m_transactionId = r.textOr("transaction_id"_L1, QString());
    payment.m_paymentUrl = r.text("payment_url"_L1);
    payment.m_createdAt = r.textOr("created_at"_L1, QString());
    return r.finish(std::move(payment));
}

Result<PaymentModel, RecordError> PaymentModel::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    PaymentModel answer;
    answer.m_log = r.textOr("log"_L1, QString());
    answer.m_data = r.record<PaymentData>("data"_L1);
    answer.m_info = r.any("info"_L1);
    return r.finish(std::move(answer));
}
