#include "PurchaseAmounts.h"

#include <QLocale>
#include <QString>
#include <cmath>

namespace PurchaseAmounts {

std::optional<RecordError> priceError(QLatin1StringView key, double price) {
    if (std::isfinite(price) && price >= 0 && price <= kMaxPrice)
        return std::nullopt;
    return RecordError(RecordError::Kind::WrongType, QString(key), QStringLiteral("price from 0 to 1e9"),
                       QString::number(price, 'g', QLocale::FloatingPointShortest));
}

std::optional<RecordError> sizeError(QLatin1StringView key, qint64 size) {
    if (size >= 0 && size <= kMaxFileSize)
        return std::nullopt;
    return RecordError(RecordError::Kind::WrongType, QString(key),
                       QStringLiteral("size from 0 to 2^50 bytes"), QString::number(size));
}

} // namespace PurchaseAmounts
