/*
 * Reads two entries independently, so a missing or mistyped one leaves only its own field unset.
 */
#include "CartChange.h"

CartChange CartChange::fromJson(const QJsonObject &json) {
    CartChange change;
    if (const QJsonValue added = json.value(QStringLiteral("bAdded")); added.isBool())
        change.added = added.toBool();
    if (const QJsonValue count = json.value(QStringLiteral("count")); count.isDouble())
        change.count = count.toInt();
    return change;
}
