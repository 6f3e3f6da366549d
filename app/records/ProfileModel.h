#pragma once
// A user's channel from /user/profile: the public texts under `data` and one page
// of their ways at the top level.

#include "RecordError.h"
#include "ShortLorvanModel.h"
#include "common/Result.h"

#include <QList>
#include <QString>

class QJsonObject;

class ProfileModel {
public:
    static Result<ProfileModel, RecordError> fromJson(const QJsonObject &json);

    QString name() const { return m_name; }   // "-" when absent
    QString email() const { return m_email; } // the public e-mail; empty when absent
    QString link() const { return m_link; }   // the site; empty when absent
    QString about() const { return m_about; } // "Entry" when absent
    const QList<ShortLorvanModel> &ways() const { return m_ways; }
    qint64 pages() const { return m_pages; }

    friend bool operator==(const ProfileModel &, const ProfileModel &) = default;

private:
    QString m_name;
    QString m_email;
    QString m_link;
    QString m_about;
    QList<ShortLorvanModel> m_ways;
    qint64 m_pages = 0;
};
