#pragma once
// One static page the server keeps (terms, policy, licence, offer...): its title, its
// body as HTML and the date of its last change.

#include "PageDate.h"
#include "RecordError.h"
#include "common/Result.h"

#include <QJsonValue>
#include <QString>

class QJsonObject;

class StaticPageData {
public:
    // Refuses a page whose dt is not an ISO 8601 date.
    static Result<StaticPageData, RecordError> fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    qint64 id() const { return m_id; }
    QString title() const { return m_title; }
    QString text() const { return m_text; } // HTML from the server
    PageDate dt() const { return m_dt; }
    QString type() const { return m_type; } // whatever was sent, in its text form

    friend bool operator==(const StaticPageData &, const StaticPageData &) = default;

private:
    qint64 m_id = 0;
    QString m_title;
    QString m_text;
    PageDate m_dt;
    QString m_type;
};

// The answer of GET /stpage/get.
class GetStaticPageResponse {
public:
    static Result<GetStaticPageResponse, RecordError> fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    QString log() const { return m_log; }
    StaticPageData data() const { return m_data; }
    QJsonValue info() const { return m_info; }

    friend bool operator==(const GetStaticPageResponse &, const GetStaticPageResponse &) = default;

private:
    QString m_log;
    StaticPageData m_data;
    QJsonValue m_info{QJsonValue::Undefined};
};
