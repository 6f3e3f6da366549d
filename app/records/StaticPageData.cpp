/*
 * Reads a static page and the answer around it from JSON and writes both back.
 * GetStaticPageResponse leaves its data object to StaticPageData in both directions. Dates pass
 * through PageDate, so a page comes out of fromJson only when its dt could be parsed.
 */
#include "StaticPageData.h"

#include "JsonReader.h"
#include "api/JsonDisplay.h"

using namespace Qt::StringLiterals;

Result<StaticPageData, RecordError> StaticPageData::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    StaticPageData page;
    page.m_id = r.integer("id"_L1);
    page.m_title = r.text("title"_L1);
    page.m_text = r.text("text"_L1);
    const QString dt = r.text("dt"_L1);
    const QJsonValue type = r.any("type"_L1);
    page.m_type = type.isUndefined() ? QString() : jsonDisplay(type);
    // Reader errors go out before the date is parsed, so dt is not blamed when another field
    // failed.
    if (r.failed())
        return Unexpected(r.error());
    const std::optional<PageDate> date = PageDate::parse(dt);
    // The error quotes at most 40 characters of dt, which keeps a long value out of it.
    if (!date)
        return Unexpected(
            RecordError(RecordError::Kind::WrongType, u"dt"_s, u"ISO 8601 date"_s, dt.left(40)));
    page.m_dt = *date;
    return page;
}

QJsonObject StaticPageData::toJson() const {
    return {{u"id"_s, m_id},
            {u"title"_s, m_title},
            {u"text"_s, m_text},
            {u"dt"_s, m_dt.isoText()},
            {u"type"_s, m_type}};
}

Result<GetStaticPageResponse, RecordError> GetStaticPageResponse::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    GetStaticPageResponse answer;
    answer.m_log = r.text("log"_L1);
    answer.m_data = r.record<StaticPageData>("data"_L1);
    answer.m_info = r.any("info"_L1);
    return r.finish(std::move(answer));
}

QJsonObject GetStaticPageResponse::toJson() const {
    QJsonObject out{{u"log"_s, m_log}, {u"data"_s, m_data.toJson()}};
    // An absent info stays absent when written, while an explicit null is kept as null.
    if (!m_info.isUndefined())
        out.insert(u"info"_s, m_info);
    return out;
}
