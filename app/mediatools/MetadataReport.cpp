/*
 * Builds a plain-text report from the JSON that ffprobe prints about a file. The container's
 * format name decides first whether the file counts as an image; that choice steers the container
 * label and which stream section follows. The report grows in a fixed order, and a required value
 * that is missing or unreadable replaces all of it with kReadFailed and a reason. Nothing is kept
 * between calls but the constant set of image names.
 */
#include "MetadataReport.h"

#include "common/FilePrivate.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace {
namespace LORVANS_UNITY_ID {

// Built on the first call and shared afterwards. Entries must be in lower case, because
// imageFormat lowers a name before looking it up.
const QSet<QString> &imageFormats() {
    static const QSet<QString> names = {
        u"png"_s,  u"apng"_s,  u"pnga"_s,       u"jpg"_s, u"jpeg"_s, u"jpeg2000"_s, u"j2k"_s,
        u"webp"_s, u"webp2"_s, u"webp-alpha"_s, u"gif"_s, u"gifv"_s, u"tif"_s,      u"tiff"_s,
        u"hdr"_s,  u"exr"_s,   u"psd"_s,        u"psb"_s, u"arw"_s,  u"cr2"_s,      u"cr3"_s,
        u"nef"_s,  u"dng"_s,   u"raf"_s,        u"orf"_s, u"rw2"_s,
    };
    return names;
}

// The image format a container name stands for, or none.
std::optional<QString> imageFormat(const QString &formatNames) {
    // The name can be a comma-separated list, and the first part that matches wins: "png_pipe"
    // becomes "png", while "mov,mp4,m4a" matches nothing.
    for (const QString &part : formatNames.split(u',')) {
        QString name = part.toLower();
        if (name.endsWith(u"_pipe"))
            name.chop(5);
        if (imageFormats().contains(name))
            return name;
    }
    return std::nullopt;
}

// A value as the tool gave it: texts unchanged, numbers as written, a missing one "null".
QString valueText(const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Below 2^53 a double holds whole numbers exactly, so 1920 prints as "1920" with no
        // exponent. Other values get 17 digits, enough to read back the same double.
        if (std::trunc(number) == number && std::abs(number) < 9007199254740992.0)
            return QString::number(qint64(number));
        return QString::number(number, 'g', 17);
    }
    case QJsonValue::Bool:
        return value.toBool() ? u"true"_s : u"false"_s;
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    // Looking up an absent key yields Undefined, so a missing field ends up here too.
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return u"null"_s;
}

// The first stream of a codec type, or none.
std::optional<QJsonObject> firstStream(const QJsonArray &streams, const QString &type) {
    // An element that is not an object turns into an empty one and matches no codec type.
    for (const QJsonValue &stream : streams) {
        if (stream.toObject().value(u"codec_type").toString() == type)
            return stream.toObject();
    }
    return std::nullopt;
}

// A number the tool writes as text or as a number.
std::optional<double> numberOf(const QJsonValue &value) {
    if (value.isDouble())
        return value.toDouble();
    bool ok = false;
    const double number = value.toString().toDouble(&ok);
    return ok && std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

// Takes whole numbers only: the text "1048576" passes and "12.5" gives none, while a JSON number
// 12.0 counts as 12.
std::optional<qint64> integerOf(const QJsonValue &value) {
    if (value.isDouble()) {
        const double number = value.toDouble();
        return std::trunc(number) == number ? std::optional<qint64>(qint64(number)) : std::nullopt;
    }
    bool ok = false;
    const qint64 number = value.toString().toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

// Tries the sources from most to least specific. An image never reaches the brand test; otherwise
// "isom" means mp4, then the long name's last part is used ("QuickTime / MOV" gives "MOV"), then
// the first short name ("matroska,webm" gives "matroska").
QString containerName(const QString &path, const QJsonObject &format, const std::optional<QString> &image) {
    if (image) {
        // The file's own extension; a file without one is named by what the tool found.
        const QString suffix = QFileInfo(path).suffix().toLower();
        return suffix.isEmpty() ? *image : suffix;
    }
    if (format.value(u"tags").toObject().value(u"major_brand").toString() == u"isom")
        return u"mp4"_s;
    const QJsonValue longName = format.value(u"format_long_name");
    if (longName.isString())
        return longName.toString().split(u'/').last().trimmed();
    const QJsonValue name = format.value(u"format_name");
    if (name.isString())
        return name.toString().split(u',').first();
    return u"unknown"_s;
}

} // namespace LORVANS_UNITY_ID
} // namespace

namespace MetadataReport {

bool isImage(const QString &formatNames) {
    return LORVANS_UNITY_ID::imageFormat(formatNames).has_value();
}

// The path serves only to name an image's container by its extension; the file itself is not
// opened here.
QString build(const QString &path, const QByteArray &probeJson) {
    using namespace LORVANS_UNITY_ID;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(probeJson, &parseError);
    // A valid JSON array parses without an error, so the object test is needed as well.
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return kReadFailed + u"the tool's description is not a JSON object ("_s + parseError.errorString() +
               u")"_s;
    const QJsonObject root = document.object();
    if (!root.value(u"format").isObject())
        return kReadFailed + u"format is missing"_s;
    const QJsonObject format = root.value(u"format").toObject();
    // When streams is missing or not an array this is empty: the report still succeeds, without
    // any stream section.
    const QJsonArray streams = root.value(u"streams").toArray();

    const QJsonValue formatName = format.value(u"format_name");
    const std::optional<QString> image =
        formatName.isString() ? imageFormat(formatName.toString()) : std::nullopt;

    QString report = u"=== MetaData ===\n"_s;
    report += u"Container: "_s + containerName(path, format, image) + u'\n';
    // Duration may be absent, and its line is then left out; one that is present but unreadable
    // fails the whole report.
    if (format.contains(u"duration")) {
        const auto duration = numberOf(format.value(u"duration"));
        if (!duration)
            return kReadFailed + u"format.duration is not a number"_s;
        report += u"Duration: "_s + QString::number(*duration, 'f', 2) + u" sec\n"_s;
    }
    // Size, unlike duration, is required. 1572864 bytes / 1048576 prints as "1.50 MB".
    const auto size = integerOf(format.value(u"size"));
    if (!size)
        return kReadFailed + u"format.size is missing or not an integer"_s;
    report += u"Size: "_s + QString::number(double(*size) / 1048576.0, 'f', 2) + u" MB\n"_s;

    const auto video = firstStream(streams, u"video"_s);
    // A picture's data is listed as a video stream too, so the format name has to separate the two
    // cases. An image's report ends in this branch, with or without such a stream.
    if (image) {
        if (video) {
            report += u"\n=== Image Info ===\n"_s;
            report += u"Codec: "_s + valueText(video->value(u"codec_name")) + u'\n';
            report += u"Resolution: "_s + valueText(video->value(u"width")) + u'x' +
                      valueText(video->value(u"height")) + u'\n';
            // An image without a bit rate gets no line for it, whereas the video section below
            // prints "null bps".
            if (video->contains(u"bit_rate"))
                report += u"Bitrate: "_s + valueText(video->value(u"bit_rate")) + u" bps\n"_s;
        }
        return report;
    }
    if (video) {
        report += u"\n=== Video Stream ===\n"_s;
        report += u"Codec: "_s + valueText(video->value(u"codec_name")) + u'\n';
        report += u"Codec_Long: "_s + valueText(video->value(u"codec_long_name")) + u'\n';
        report += u"Resolution: "_s + valueText(video->value(u"width")) + u'x' +
                  valueText(video->value(u"height")) + u'\n';
        report += u"Bitrate: "_s + valueText(video->value(u"bit_rate")) + u" bps\n"_s;
        // The rate stays as the tool wrote it, a fraction such as "30000/1001", and is not divided
        // out.
        report += u"FPS: "_s + valueText(video->value(u"avg_frame_rate")) + u'\n';
        // Sound is described only next to a video stream; for a file with audio alone the report
        // ends after the size line.
        if (const auto audio = firstStream(streams, u"audio"_s)) {
            report += u"\n=== Audio Stream ===\n"_s;
            report += u"Codec: "_s + valueText(audio->value(u"codec_name")) + u'\n';
            report += u"Bitrate: "_s + valueText(audio->value(u"bit_rate")) + u" bps\n"_s;
            report += u"Rate: "_s + valueText(audio->value(u"sample_rate")) + u" Hz\n"_s;
            report += u"Channels: "_s + valueText(audio->value(u"channels")) + u'\n';
        }
    }
    return report;
}

} // namespace MetadataReport
