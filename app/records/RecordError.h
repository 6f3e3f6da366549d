#pragma once
// Why a server answer could not be read as a record: the first key that was missing or
// had the wrong shape, where it sits in the answer, and what was expected there.

#include <QString>

class RecordError {
public:
    enum class Kind {
        Missing,    // a required key is absent
        WrongType,  // present with another JSON type (null included where it is not allowed)
        NotInteger, // a number where a whole number is required: fractional or out of range
        OutOfRange, // a value of the right type the record cannot take (a negative price)
    };

    RecordError() = default;
    RecordError(Kind kind, QString key, QString expected, QString found);
    // For a value below the key itself, such as one element of a list ("tags[2]").
    RecordError(Kind kind, QString key, QString path, QString expected, QString found);

    Kind kind() const { return m_kind; }
    // The key whose value was wrong, as the answer names it ("type").
    QString key() const { return m_key; }
    // Where that value sits from the top of the answer ("data.tags[2].type").
    QString path() const { return m_path; }
    QString expected() const { return m_expected; }
    // Short description of what was there instead ("null", "text", "1.5"); empty when missing.
    QString found() const { return m_found; }
    // One line for logs and error states.
    QString message() const;

    // The same error seen from the enclosing object, which holds it under `segment`
    // ("data", "tags[2]").
    RecordError nestedIn(const QString &segment) const;

private:
    Kind m_kind = Kind::Missing;
    QString m_key;
    QString m_path;
    QString m_expected;
    QString m_found;
};
