#pragma once
// One way as a tile of a list (home feed, search, a user's channel): poster, the four
// tags the tile shows, address, duration and sale state.

#include "Poster500.h"
#include "RecordError.h"
#include "Tag.h"
#include "common/Result.h"

#include <QString>
#include <optional>

class QJsonObject;

class ShortLorvanModel {
public:
    static Result<ShortLorvanModel, RecordError> fromJson(const QJsonObject &json);

    QString uuid() const { return m_uuid; }
    std::optional<Tag> typeContent() const { return m_typeContent; }
    std::optional<Poster500> poster() const { return m_poster; }
    QString street() const { return m_street; }
    std::optional<Tag> framerate() const { return m_framerate; }
    std::optional<Tag> height() const { return m_height; }
    std::optional<Tag> resolution() const { return m_resolution; }
    // Duration; "-- : --" when the server sent none.
    QString time() const { return m_time; }
    bool isPurchased() const { return m_isPurchased; }
    qint64 paymentStatus() const { return m_paymentStatus; }
    bool isForSale() const { return m_paymentStatus == 1; }

    friend bool operator==(const ShortLorvanModel &, const ShortLorvanModel &) = default;

private:
    QString m_uuid;
    std::optional<Tag> m_typeContent;
    std::optional<Poster500> m_poster;
    QString m_street;
    std::optional<Tag> m_framerate;
    std::optional<Tag> m_height;
    std::optional<Tag> m_resolution;
    QString m_time = QStringLiteral("-- : --");
    bool m_isPurchased = false;
    qint64 m_paymentStatus = 0;
};
