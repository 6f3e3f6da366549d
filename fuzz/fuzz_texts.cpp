// Feeds arbitrary bytes to the readers of what the client finds on the user's machine: the
// recording time in a file name, the upload form's stored tags, the registered raw files
// and the settings file. Each
// reads every input to an answer or a refusal, and what it writes back reads back the same.

#include "SettingsFile.h"
#include "pages/upload/DateTimeParser.h"
#include "pages/upload/RegisteredRawFiles.h"
#include "pages/upload/WayDescription.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cstddef>
#include <cstdint>

namespace {

void require(bool condition) {
    if (!condition)
        __builtin_trap();
}

// A name that matches one of the camera forms always gives a date-time.
void readFileName(const QString &name) {
    const std::optional<QDateTime> when = DateTimeParser::parseDateTimeFromFileName(name);
    if (when)
        require(when->isValid());
}

bool allTagsEmpty(const WayDescription &description) {
    for (const QString &key : WayDescription::tagKeys()) {
        if (!description.tags(key).isEmpty())
            return false;
    }
    return true;
}

// Taken tags write back and read back as the same lists; refused ones leave the form empty.
void readStoredTags(const QByteArray &bytes) {
    WayDescription description;
    description.setTags(WayDescription::tagKeys().first(), {QStringLiteral("kept")});
    if (!description.readStoredTags(bytes)) {
        require(allTagsEmpty(description));
        return;
    }
    WayDescription again;
    require(again.readStoredTags(description.storedTags()));
    for (const QString &key : WayDescription::tagKeys())
        require(again.tags(key) == description.tags(key));
}

// Registered paths are non-empty texts and are stored and read back as they were.
void readRawFiles(const QString &stored) {
    const QStringList paths = RegisteredRawFiles::pathsOf(stored);
    for (const QString &path : paths)
        require(!path.isEmpty());
    require(RegisteredRawFiles::pathsOf(RegisteredRawFiles::storedText(paths)) == paths);
}

bool secret(const QString &key) {
    return key == u"token";
}

// The settings kept are texts under keys that are not secrets, and save and load unchanged.
void readSettings(const QByteArray &bytes) {
    const std::optional<QJsonObject> values = readSettingsFile(bytes, &secret);
    if (!values)
        return;
    for (auto it = values->begin(); it != values->end(); ++it)
        require(it.value().isString() && !secret(it.key()));
    const std::optional<QJsonObject> again = readSettingsFile(QJsonDocument(*values).toJson(), &secret);
    require(again.has_value());
    require(*again == *values);
}

void silence(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    qInstallMessageHandler(silence);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);
    readFileName(text);
    readRawFiles(text);
    readStoredTags(bytes);
    readSettings(bytes);
    return 0;
}
