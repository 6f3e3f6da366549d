#pragma once
// The way inside a cart or order item (the object under `lorvan`): what the cart shows of it.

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

    friend bool operator==(const CartWay &, const CartWay &) = default;

private:
    QString m_uuid;
    QString m_street;
    QList<Tag> m_tags;
};
