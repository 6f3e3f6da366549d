#include "ExceptionText.h"

#include "generated/S.h"

#include <QMetaEnum>

namespace {

template <typename Enum> QString enumKey(Enum value) {
    const QMetaEnum meta = QMetaEnum::fromType<Enum>();
    const char *name = meta.valueToKey(static_cast<int>(value));
    if (!name)
        return QStringLiteral("other");
    // A qualified name ("Type.value") counts by its last part.
    const QString text = QString::fromLatin1(name);
    return text.mid(text.lastIndexOf(u'.') + 1);
}

} // namespace

QString ExceptionText::keyOf(TransportErrorKind kind) {
    return enumKey(kind);
}

QString ExceptionText::keyOf(StandardExceptionType kind) {
    return enumKey(kind);
}

QString ExceptionText::kuvExceptionTextError(TransportErrorKind kind) {
    return kuvExceptionTextError(keyOf(kind));
}

QString ExceptionText::kuvExceptionTextError(const QString &kind) {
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
