#pragma once
// The answer of /way/change (GET): the editable values of one of the author's ways. The
// edit form fills itself from these; the rest is checked for shape only.

#include "LatLng.h"
#include "Preview.h"
#include "RawItem.h"
#include "RecordError.h"
#include "Tag.h"
#include "User.h"
#include "common/Result.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class QJsonObject;

class ChangeData {
public:
    static Result<ChangeData, RecordError> fromJson(const QJsonObject &json);

    QString uuid() const { return m_uuid; }
    Tag typeContent() const { return m_typeContent; }
    // The place text as received ("POINT (lon lat)").
    QString geo() const { return m_geo; }
    QString street() const { return m_street; }
    Tag framerate() const { return m_framerate; }
    Tag resolution() const { return m_resolution; }
    Tag height() const { return m_height; }
    QDateTime dateRecord() const { return m_dateRecord; }
    QList<Tag> tags() const { return m_tags; }
    // The free texts in their display form; absent when absent or null.
    std::optional<QString> task() const { return m_task; }
    std::optional<QString> extra() const { return m_extra; }
    std::optional<QString> comment() const { return m_comment; }

private:
    QString m_uuid;
    Tag m_typeContent;
    QString m_geo;
    QString m_street;
    Tag m_framerate;
    Tag m_resolution;
    Tag m_height;
    QDateTime m_dateRecord;
    QList<Tag> m_tags;
    std::optional<QString> m_task;
    std::optional<QString> m_extra;
    std::optional<QString> m_comment;
};

class ChangeModel {
public:
    static Result<ChangeModel, RecordError> fromJson(const QJsonObject &json);

    ChangeData data() const { return m_data; }

private:
    ChangeData m_data;
};

// The answer of saving a change (POST /way/change): saved only when `data` is true;
// otherwise `info` may say why.
class ChangeSaveAnswer {
public:
    static Result<ChangeSaveAnswer, RecordError> fromJson(const QJsonObject &json);

    bool saved() const { return m_saved; }
    std::optional<QString> info() const { return m_info; }

private:
    bool m_saved = false;
    std::optional<QString> m_info;
};
