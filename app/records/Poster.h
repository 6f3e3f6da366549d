#pragma once
// The poster addresses of a way in a project, a purchase or the raw-upload list: the
// picture those lists show and its small form.

#include "RecordError.h"
#include "common/Result.h"

#include <QString>

class QJsonObject;

class Poster {
public:
    static Result<Poster, RecordError> fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    QString poster250() const { return m_poster250; }
    QString poster32() const { return m_poster32; }

    friend bool operator==(const Poster &, const Poster &) = default;

private:
    QString m_poster250;
    QString m_poster32;
};
