#include "PurchasedDownload.h"

PurchasedDownload PurchasedDownload::fromJson(const QJsonObject &json) {
    PurchasedDownload download;
    if (const QJsonValue data = json.value(QStringLiteral("data")); data.isString())
        download.m_address = data.toString();
    return download;
}
