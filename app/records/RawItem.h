#pragma once
// One raw file of a way that waits for its content: the server's identifier for it and
// where it lies on the author's machine, as it was registered.

#include "RecordError.h"
#include "common/Result.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

class RawItem {
public:
    static Result<RawItem, RecordError> fromJson(const QJsonObject &json);

    QString uuid() const { return m_uuid; }
    // The full local path.
    QString localLink() const { return m_localLink; }
    std::optional<double> size() const { return m_size; }

    friend bool operator==(const RawItem &, const RawItem &) = default;

private:
    QString m_uuid;
    QString m_localLink;
    std::optional<double> m_size;
};

// One of the author's ways whose raw files wait for their content.
class RawUploadItem {
public:
    static Result<RawUploadItem, RecordError> fromJson(const QJsonObject &json);

    QString uuid() const { return m_uuid; }
    // The way's place: the card's title.
    QString street() const { return m_street; }
    QList<RawItem> raw() const { return m_raw; }
    // The raw files whose local path is no file on this machine, in order.
    QList<RawItem> missing() const;

private:
    QString m_uuid;
    QString m_street;
    QList<RawItem> m_raw;
};

// The answer of /way/raw-upload-list/.
class RawUploadList {
public:
    static Result<RawUploadList, RecordError> fromJson(const QJsonObject &json);

    QList<RawUploadItem> data() const { return m_data; }

private:
    QList<RawUploadItem> m_data;
};
