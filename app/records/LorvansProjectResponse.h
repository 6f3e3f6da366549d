/*
 * Carries a page between JSON and its users: fromJson builds it whole or returns an error, and
 * toJson gives it back.
 */
#pragma once
// One page of the ways in a project, with the project's name.

#include "LorvanData.h"
#include "RecordError.h"
#include "common/Result.h"

#include <QList>
#include <QString>

class QJsonObject;

class LorvansProjectResponse {
public:
    static Result<LorvansProjectResponse, RecordError> fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    QString log() const { return m_log; }
    QList<LorvanData> data() const { return m_data; }
    QString info() const { return m_info; }
    QString name() const { return m_name; }
    qint64 pages() const { return m_pages; }

    friend bool operator==(const LorvansProjectResponse &, const LorvansProjectResponse &) = default;

private:
    QString m_log;
    QList<LorvanData> m_data;
    QString m_info;
    QString m_name;
    // Stands only in a page built by default; fromJson requires `pages` and overwrites it.
    qint64 m_pages = 1;
};
