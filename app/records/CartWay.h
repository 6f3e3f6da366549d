#pragma once
// The way inside a cart or order item (the object under `lorvan`): what the cart shows of it.
// A poster, when the answer carries one, is read leniently: it only decorates the row, so a
// poster of another shape shows none rather than refusing the cart.

#include "Framerate.h"
#include "RecordError.h"
#include "Tag.h"
#include "common/Result.h"

#include <QList>
#include <QString>

class QJsonObject;

class CartWay {
public:
    static Result<CartWay, RecordError> fromJson(const QJsonObject &json);

    // The way's identifier, which the cart needs to remove the item.
    QString uuid() const { return m_uuid; }
    QString street() const { return m_street; }
    // The way's tags, when the answer carries them; empty otherwise.
    QList<Tag> tags() const { return m_tags; }
    // The picture a cart row shows (`poster.poster_250`, else `poster.poster_32`); empty
    // when the answer has none.
    QString posterUrl() const { return m_poster; }

    friend bool operator==(const CartWay &, const CartWay &) = default;

private:
    QString m_uuid;
    QString m_street;
    QList<Tag> m_tags;
    QString m_poster;
};
