#pragma once
// One descriptive tag of a way: its text and its kind (content type, weather, season...).

#include "RecordError.h"
#include "common/Result.h"

#include <QString>

class QJsonObject;

class Tag {
public:
    // The kinds the server numbers its tags with; any other number is a kind without a label.
    enum Kind : int {
        ContentType = 0,
        TimeOfDay = 1,
        Weather = 2,
        Place = 3,
        Season = 4,
        Framerate = 5,
        Street = 6,
        Height = 7,
        Resolution = 8,
        Other = 1000,
    };

    Tag() = default;
    Tag(QString name, qint64 type)
        : m_name(std::move(name))
        , m_type(type) {}
    static Result<Tag, RecordError> fromJson(const QJsonObject &json);

    QString name() const { return m_name; }
    qint64 type() const { return m_type; }

    // The label shown in front of a tag of this kind, in the current language; empty for
    // an unknown kind.
    static QString labelFor(qint64 type);
    QString label() const { return labelFor(m_type); }
    // What a tag chip reads: label, ": ", name.
    QString chipText() const;

    friend bool operator==(const Tag &, const Tag &) = default;

private:
    QString m_name;
    qint64 m_type = 0;
};
