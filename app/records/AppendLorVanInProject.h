#pragma once
// The answer to adding a way to or removing it from the current project: whether
// the change was made, the text to quote after the message, and the way's new place.

#include "RecordError.h"
#include "common/Result.h"

#include <QString>

class QJsonObject;

class AppendLorVanInProject {
public:
    static Result<AppendLorVanInProject, RecordError> fromJson(const QJsonObject &json);

    bool data() const { return m_data; }
    QString info() const { return m_info; }
    bool inProject() const { return m_inProject; }

    friend bool operator==(const AppendLorVanInProject &, const AppendLorVanInProject &) = default;

private:
    bool m_data = false;
    QString m_info;
    bool m_inProject = false;
};
