#pragma once
// The full record of one way, as the way page shows it: video, date, author, place,
// raw files, tags, texts and price.

#include "Preview.h"
#include "RawData.h"
#include "RecordError.h"
#include "Tag.h"
#include "User.h"
#include "common/Result.h"

#include <QList>
#include <QString>
#include <optional>

class QJsonObject;

class DriveModel {
public:
    static Result<DriveModel, RecordError> fromJson(const QJsonObject &json);

    // "dd.MM.yyyy HH:mm" in UTC; "-- --" when the server sent no date; empty when it sent
    // one that could not be read.
    QString dateRecord() const { return m_dateRecord; }
    User user() const { return m_user; }
    std::optional<Preview> preview() const { return m_preview; }
    // Present only for the author; then the page also shows the raw files and the comment.
    std::optional<QList<RawData>> raw() const { return m_raw; }
    std::optional<Tag> typeContent() const { return m_typeContent; }
    // "POINT (longitude latitude)"; see parsePointToLatLng.
    std::optional<QString> geo() const { return m_geo; }
    QString street() const { return m_street; }
    QString time() const { return m_time; }
    QList<Tag> tags() const { return m_tags; }
    std::optional<QString> task() const { return m_task; }
    std::optional<QString> extra() const { return m_extra; }
    std::optional<QString> comment() const { return m_comment; }
    std::optional<QString> priceRub() const { return m_priceRub; }
    std::optional<QString> priceUsd() const { return m_priceUsd; }
    qint64 paymentStatus() const { return m_paymentStatus; }
    // Only status 1 means for sale.
    bool isForSale() const { return m_paymentStatus == 1; }
    bool isPurchased() const { return m_isPurchased; }

    friend bool operator==(const DriveModel &, const DriveModel &) = default;

private:
    QString m_dateRecord = QStringLiteral("-- --");
    User m_user;
    std::optional<Preview> m_preview;
    std::optional<QList<RawData>> m_raw;
    std::optional<Tag> m_typeContent;
    std::optional<QString> m_geo;
    QString m_street = QStringLiteral("-");
    QString m_time = QStringLiteral("-- --");
    QList<Tag> m_tags;
    std::optional<QString> m_task;
    std::optional<QString> m_extra;
    std::optional<QString> m_comment;
    std::optional<QString> m_priceRub;
    std::optional<QString> m_priceUsd;
    qint64 m_paymentStatus = 0;
    bool m_isPurchased = false;
};
