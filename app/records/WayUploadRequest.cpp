#include "WayUploadRequest.h"

#include "JsonReader.h"

#include <QJsonArray>
#include <utility>

namespace {

// A required list of texts; the first element of another type names the error.
std::optional<RecordError> readTexts(const QJsonObject &json, const QString &key, QStringList &out) {
    const QJsonValue value = json.value(key);
    if (!value.isArray())
        return RecordError(value.isUndefined() ? RecordError::Kind::Missing : RecordError::Kind::WrongType,
                           key, QStringLiteral("list of texts"),
                           value.isUndefined() ? QString() : JsonReader::typeName(value));
    const QJsonArray list = value.toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (!list.at(i).isString())
            return RecordError(RecordError::Kind::WrongType, key, QStringLiteral("%1[%2]").arg(key).arg(i),
                               QStringLiteral("text"), JsonReader::typeName(list.at(i)));
        out.append(list.at(i).toString());
    }
    return std::nullopt;
}

} // namespace

Result<WayUploadRequest, RecordError> WayUploadRequest::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    WayUploadRequest answer;
    r.text(QLatin1StringView("log"));
    const QJsonValue data = r.any(QLatin1StringView("data"));
    answer.m_info = r.text(QLatin1StringView("info"));
    if (r.failed())
        return r.finish(answer);
    for (const auto &[key, list] : {std::pair{QStringLiteral("img_formats"), &answer.m_imageFormats},
                                    std::pair{QStringLiteral("video_formats"), &answer.m_videoFormats},
                                    std::pair{QStringLiteral("all_formats"), &answer.m_allFormats}}) {
        if (auto error = readTexts(json, key, *list))
            return Unexpected(*error);
    }
    // false, or a text: the new way's identifier after a POST (an empty one is no way),
    // anything for the GET, which asks only for the formats.
    if (data.isString() && !data.toString().isEmpty())
        answer.m_wayId = data.toString();
    else if (!data.isString() && !(data.isBool() && !data.toBool()))
        return Unexpected(RecordError(RecordError::Kind::WrongType, QStringLiteral("data"),
                                      QStringLiteral("false or text"), JsonReader::typeName(data)));
    return answer;
}
