#include "PlaceText.h"

#include "DecimalText.h"

#include <QRegularExpression>

Result<LatLng, FormatError> parsePointToLatLng(const QString &text) {
    // Each half is just a run of non-blanks; "POINT (x 5)" matches here and fails later in
    // readDecimal.
    static const QRegularExpression point(QStringLiteral("POINT \\(([^ ]+) ([^ ]+)\\)"));
    const QRegularExpressionMatch m = point.match(text);
    if (!m.hasMatch())
        return Unexpected(FormatError(QStringLiteral("Invalid POINT format: ") + text));
    const std::optional<double> longitude = readDecimal(m.captured(1));
    const std::optional<double> latitude = readDecimal(m.captured(2));
    if (!longitude)
        return Unexpected(FormatError(QStringLiteral("Invalid number in POINT: ") + m.captured(1)));
    if (!latitude)
        return Unexpected(FormatError(QStringLiteral("Invalid number in POINT: ") + m.captured(2)));
    return LatLng(*latitude, *longitude);
}

std::optional<LatLng> readPointLoosely(const QString &text) {
    static const QRegularExpression point(QStringLiteral("POINT\\s*\\(([^)]+)\\)"));
    const QRegularExpressionMatch m = point.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QStringList parts = m.captured(1).split(u' ');
    if (parts.size() < 2)
        return std::nullopt;
    const std::optional<double> longitude = readDecimal(parts[0]);
    const std::optional<double> latitude = readDecimal(parts[1]);
    if (!longitude || !latitude)
        return std::nullopt;
    return LatLng(*latitude, *longitude);
}

// There is no POINT wrapper, so parsePointToLatLng does not read this text back.
QString placeText(const LatLng &point) {
    return decimalText(point.longitude()) + u' ' + decimalText(point.latitude());
}
