/*
 * Holds one read failure and words it as a single line; the key stays as first reported while the
 * path grows as the error passes outwards.
 */
#include "RecordError.h"

RecordError::RecordError(Kind kind, QString key, QString expected, QString found)
    : RecordError(kind, key, key, std::move(expected), std::move(found)) {}

RecordError::RecordError(Kind kind, QString key, QString path, QString expected, QString found)
    : m_kind(kind)
    , m_key(std::move(key))
    , m_path(std::move(path))
    , m_expected(std::move(expected))
    , m_found(std::move(found)) {}

QString RecordError::message() const {
    switch (m_kind) {
    case Kind::Missing:
        return m_path + QStringLiteral(": missing (expected ") + m_expected + u')';
    case Kind::WrongType:
    case Kind::NotInteger:
    case Kind::OutOfRange:
        break;
    }
    return m_path + QStringLiteral(": expected ") + m_expected + QStringLiteral(", found ") + m_found;
}

// Works on a copy, so calls chain from the inside out: "type" nested in "tags[2]", then in "data",
// gives "data.tags[2].type".
RecordError RecordError::nestedIn(const QString &segment) const {
    RecordError outer = *this;
    outer.m_path = segment + u'.' + m_path;
    return outer;
}
