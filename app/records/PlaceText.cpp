#include "PlaceText.h"

#include "DecimalText.h"

#include <QRegularExpression>
#include <cmath>

namespace {

std::optional<double> decimal(const QString &text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    // "nan" and "inf" read as numbers but are no place.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

Result<LatLng, FormatError> parsePointToLatLng(const QString &text) {
    static const QRegularExpression point(QStringLiteral("POINT \\(([^ ]+) ([^ ]+)\\)"));
    const QRegularExpressionMatch m = point.match(text);
    if (!m.hasMatch())
        return Unexpected(FormatError(QStringLiteral("Invalid POINT format: ") + text));
    const std::optional<double> longitude = decimal(m.captured(1));
    const std::optional<double> latitude = decimal(m.captured(2));
    if (!longitude)
        return Unexpected(FormatError(QStringLiteral("Invalid number in POINT: ") + m.captured(1)));
    if (!latitude)
        return Unexpected(FormatError(QStringLiteral("Invalid number in POINT: ") + m.captured(2)));
    return LatLng(*latitude, *longitude);
}

QString placeText(const LatLng &point) {
    return decimalText(point.longitude()) + u' ' + decimalText(point.latitude());
}
