#pragma once
// One page of way tiles (home feed, search, a user's channel) and the number of the last page.

#include "RecordError.h"
#include "ShortLorvanModel.h"
#include "common/Result.h"

#include <QList>
#include <optional>

class QJsonObject;

class WayListPage {
public:
    static Result<WayListPage, RecordError> fromJson(const QJsonObject &json);

    QList<ShortLorvanModel> data() const { return m_data; }
    // false: the signed-in user has not verified their e-mail address yet.
    std::optional<bool> verifyEmail() const { return m_verifyEmail; }
    // The last page; pages count from 1.
    qint64 pages() const { return m_pages; }

    friend bool operator==(const WayListPage &, const WayListPage &) = default;

private:
    QList<ShortLorvanModel> m_data;
    std::optional<bool> m_verifyEmail;
    qint64 m_pages = 1;
};
