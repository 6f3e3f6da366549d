#pragma once
// The way of one purchase: what its card shows and the raw files it can download (its
// `time` is not read: nothing shows it).

#include "Poster.h"
#include "PurchasedRaw.h"
#include "RecordError.h"
#include "common/Result.h"

#include <QList>
#include <QString>

class QJsonObject;

class PurchasedLorvan {
public:
    static Result<PurchasedLorvan, RecordError> fromJson(const QJsonObject &json);

    // Opens the way page and names the way in download requests.
    QString uuid() const { return m_uuid; }
    const Poster &poster() const { return m_poster; }
    QString street() const { return m_street; }
    // In the server's order; a chip's number is its position from 1.
    const QList<PurchasedRaw> &raw() const { return m_raw; }

    friend bool operator==(const PurchasedLorvan &, const PurchasedLorvan &) = default;

private:
    QString m_uuid;
    Poster m_poster;
    QString m_street;
    QList<PurchasedRaw> m_raw;
};
