/*
 * Finds the text to show for a failure kind or a server answer. Enum values are first turned into
 * their key names, so the enum overloads end in the string ones, which look the text up in S. An
 * answer is tried by its "info" key first and shown whole when that gives no text.
 */
#include "ExceptionText.h"

#include "JsonDisplay.h"
#include "generated/S.h"

#include <QMetaEnum>

namespace {

template <typename Enum> QString enumKey(Enum value) {
    const QMetaEnum meta = QMetaEnum::fromType<Enum>();
    // Null for a number that the enum does not declare.
    const char *name = meta.valueToKey(static_cast<int>(value));
    if (!name)
        return QStringLiteral("other");
    // A qualified name ("Type.value") counts by its last part.
    const QString text = QString::fromLatin1(name);
    // Without a dot lastIndexOf gives -1, so mid(0) keeps the whole name.
    return text.mid(text.lastIndexOf(u'.') + 1);
}

} // namespace

QString ExceptionText::keyOf(TransportErrorKind kind) {
    return enumKey(kind);
}

QString ExceptionText::keyOf(StandardExceptionType kind) {
    return enumKey(kind);
}

QString ExceptionText::transportText(TransportErrorKind kind) {
    return transportText(keyOf(kind));
}

QString ExceptionText::transportText(const QString &kind) {
    return S::of(nullptr).kuvExceptionType(kind);
}

QString ExceptionText::standardExceptionTextError(StandardExceptionType kind) {
    return standardExceptionTextError(keyOf(kind));
}

QString ExceptionText::standardExceptionTextError(const QString &kind) {
    return S::of(nullptr).standartServerExceptions(kind);
}

QString ExceptionText::standardExceptionTextError(qint64 kind) {
    return standardExceptionTextError(QString::number(kind));
}

std::optional<QString> ExceptionText::infoText(const QString &info) {
    static const QString serverWords = QStringLiteral("standartServerExceptions");
    // "other" is refused even if it is among the choices, because enumKey uses it for unknown
    // values; answerText then shows the answer itself.
    if (info.isEmpty() || info == u"other" || !S::selectChoices(serverWords).contains(info))
        return std::nullopt;
    return standardExceptionTextError(info);
}

QString ExceptionText::answerText(const QJsonObject &answer) {
    const QJsonValue info = answer.value(QStringLiteral("info"));
    if (info.isString()) {
        if (std::optional<QString> text = infoText(info.toString()))
            return *text;
    }
    return jsonDisplay(answer);
}

bool ExceptionText::isServerUnavailable(int statusCode) {
    // A plain 500 does not count, only these three gateway and availability statuses.
    return statusCode == 502 || statusCode == 503 || statusCode == 504;
}

QString ExceptionText::serverUnavailableText() {
    return S::of(nullptr).server_unavailable();
}
