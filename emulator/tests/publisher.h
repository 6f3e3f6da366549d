#pragma once

#include "testserver.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <string>
#include <vector>

// Content for uploads, made in the test: size bytes that differ with the seed, after head (a file
// format's opening bytes).
QByteArray testBytes(qsizetype size, quint32 seed, const QByteArray &head = QByteArray());
QByteArray webpBytes(qsizetype size, quint32 seed);
QByteArray mp4Bytes(qsizetype size, quint32 seed);
QString base64Sha256(const QByteArray &bytes);
QString hexSha256(const QByteArray &bytes);

struct FormPart {
    std::string name;
    std::string value;
    std::string filename; // non-empty: a file part
};
std::string multipartBody(const std::vector<FormPart> &parts, const std::string &boundary);

// An upload as the client keeps it after creating it.
struct CreatedUpload {
    bool raw = false;
    QString uploadId;
    QString fileKey;
    QString wayId;
    QString rawId;
    QString kind;
    QString format;
    QString localLink;
};

// A signed-in author speaking the publishing endpoints the way the client does.
class Publisher {
public:
    static constexpr qsizetype kPreviewChunk = 5 * 1024 * 1024;
    static constexpr qsizetype kRawChunk = 15 * 1024 * 1024;

    Publisher(Http http, QString token)
        : m_http(http)
        , m_token(std::move(token)) {}

    // The upload form's body; keys given in changes replace (or, when null-valued, stay null).
    static QJsonObject wayForm(const QJsonObject &changes = {});
    Answer addWay(const QJsonObject &body) const;
    // A new way from the form's body; empty when it was not created.
    QString createWay(const QJsonObject &changes = {}) const;

    Answer createUpload(const QJsonObject &body) const;
    Answer createRawUpload(const QJsonObject &body) const;
    // Creates a preview or poster upload of size bytes; nothing when refused.
    std::optional<CreatedUpload> startFile(const QString &way, const QString &kind, const QString &format,
                                           qsizetype size, const QJsonValue &time = QJsonValue()) const;
    // Registers raw file index of count for the way; the raw file's id, or empty.
    QString registerRaw(const QString &way, int index, int count, qsizetype size,
                        const QString &localLink = QStringLiteral("D:\\Drives\\clip.MP4")) const;
    std::optional<CreatedUpload> startRaw(const QString &way, const QString &rawId) const;

    // The chunk's form fields in the client's order; hash empty: the right one.
    static std::vector<FormPart> chunkFields(const CreatedUpload &upload, qsizetype number, qsizetype chunks,
                                             const QByteArray &bytes, const QString &hash = QString());
    Answer sendChunk(const CreatedUpload &upload, qsizetype number, qsizetype chunks, const QByteArray &bytes,
                     const QString &hash = QString()) const;
    Answer sendParts(const CreatedUpload &upload, const char *method,
                     const std::vector<FormPart> &parts) const;
    Answer complete(const CreatedUpload &upload, qsizetype chunks) const;

    // Every chunk in order, then the completion; the completion's answer.
    Answer sendAll(const CreatedUpload &upload, const QByteArray &content) const;
    static qsizetype chunkSize(const CreatedUpload &upload) { return upload.raw ? kRawChunk : kPreviewChunk; }
    static qsizetype chunkCount(const CreatedUpload &upload, qsizetype size);

    // Preview and poster of a new way, so that it is published; its uuid, or empty.
    QString publishedWay(const QJsonObject &changes = {}) const;

    httplib::Headers auth() const { return Http::token(m_token); }
    const Http &http() const { return m_http; }

private:
    Http m_http;
    QString m_token;
};

// Whether a chunk answer is the refusal the client sends the chunk again for.
inline bool refusedChunk(const Answer &answer) {
    return answer.json.value(QStringLiteral("data")) == QStringLiteral("False");
}
