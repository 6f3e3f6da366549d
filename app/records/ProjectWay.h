#pragma once
// The way inside a project entry: its poster, address and, as the server sent them,
// height and duration.

#include "Poster.h"
#include "RecordError.h"
#include "common/Result.h"

#include <QJsonValue>
#include <QString>

class QJsonObject;

class ProjectWay {
public:
    static Result<ProjectWay, RecordError> fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    QString uuid() const { return m_uuid; }
    Poster poster() const { return m_poster; }
    QString street() const { return m_street; }
    // Any JSON value, or undefined when absent or null.
    QJsonValue height() const { return m_height; }
    QJsonValue time() const { return m_time; }

    friend bool operator==(const ProjectWay &, const ProjectWay &) = default;

private:
    QString m_uuid;
    Poster m_poster;
    QString m_street;
    QJsonValue m_height{QJsonValue::Undefined};
    QJsonValue m_time{QJsonValue::Undefined};
};
