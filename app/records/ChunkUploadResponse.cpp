#include "ChunkUploadResponse.h"

#include "JsonReader.h"

Result<ChunkUploadResponse, RecordError> ChunkUploadResponse::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    ChunkUploadResponse response;
    response.m_log = r.optionalText(QLatin1StringView("log"));
    const QJsonValue data = r.any(QLatin1StringView("data"));
    response.m_data = !(data.isString() && data.toString() == u"False");
    response.m_detail = r.optionalText(QLatin1StringView("detail"));
    response.m_code = r.optionalText(QLatin1StringView("code"));
    return r.finish(response);
}

QJsonObject ChunkUploadResponse::toJson() const {
    const auto text = [](const std::optional<QString> &value) {
        return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
    };
    return {{QStringLiteral("log"), text(m_log)},
            {QStringLiteral("data"), m_data},
            {QStringLiteral("detail"), text(m_detail)},
            {QStringLiteral("code"), text(m_code)}};
}

QStringList ChunkUploadResponse::keyOrder() {
    return {QStringLiteral("log"), QStringLiteral("data"), QStringLiteral("detail"), QStringLiteral("code")};
}
