#pragma once
// The user's texts for failed requests, from the two select messages of the
// current locale; a kind without a text of its own gets the "other" text.
// A kind may be an enumeration value (its name is the key), a text (the key
// itself) or a number (its decimal digits, e.g. a status code).

#include "ErrorKinds.h"

#include <QString>

class ExceptionText {
public:
    static QString kuvExceptionTextError(TransportErrorKind kind);
    static QString kuvExceptionTextError(const QString &kind);

    static QString standardExceptionTextError(StandardExceptionType kind);
    static QString standardExceptionTextError(const QString &kind);
    static QString standardExceptionTextError(qint64 kind);

    // The key a kind is looked up by.
    static QString keyOf(TransportErrorKind kind);
    static QString keyOf(StandardExceptionType kind);
};
