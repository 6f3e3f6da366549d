/*
 * Converts between the server's place text and LatLng. Both texts put longitude first while LatLng
 * takes latitude first, so the pair is swapped when reading and again when writing.
 */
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

// There is no POINT wrapper, so parsePointToLatLng does not read this text back.
QString placeText(const LatLng &point) {
    return decimalText(point.longitude()) + u' ' + decimalText(point.latitude());
}
