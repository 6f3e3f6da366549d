/*
 * Holds one entry that fromJson reads and toJson writes back, with the way converted by its own
 * pair of methods. Accessors return copies, so an entry cannot be changed through them.
 */
#pragma once
// One entry of a project: the way, its rating and an optional comment.

#include "ProjectWay.h"
#include "RecordError.h"
#include "common/Result.h"

#include <QString>
#include <optional>

class QJsonObject;

class LorvanData {
public:
    static Result<LorvanData, RecordError> fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    QString id() const { return m_id; }
    ProjectWay way() const { return m_way; }
    double rating() const { return m_rating; }
    std::optional<QString> comment() const { return m_comment; }

    friend bool operator==(const LorvanData &, const LorvanData &) = default;

private:
    QString m_id;
    ProjectWay m_way;
    double m_rating = 0;
    // None for an absent or null comment; toJson writes it as null.
    std::optional<QString> m_comment;
};
