#pragma once
// The short text that describes a file's container and streams, built from ffprobe's
// JSON description (-show_format -show_streams -print_format json). The raw upload sends
// it with each file; the server keeps it as the tool wrote it, so its headings and error
// prefixes are fixed texts, not translated.

#include <QByteArray>
#include <QString>

namespace MetadataReport {

// ffprobe ended with another code than 0.
inline const QString kProbeFailed = QStringLiteral("Ошибка получения метаданных: ");
// The description could not be read (not JSON, no size...).
inline const QString kReadFailed = QStringLiteral("Ошибка при получении метаданных: ");

// The report of the file at path, or kReadFailed followed by what was wrong.
QString build(const QString &path, const QByteArray &probeJson);

// Whether the container names (format_name, comma-separated) are those of an image.
// ffprobe names a single image "<format>_pipe" (png_pipe, jpeg_pipe): that is the image
// format too.
bool isImage(const QString &formatNames);

} // namespace MetadataReport
