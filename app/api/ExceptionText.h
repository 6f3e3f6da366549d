#pragma once
// The user's texts for failed requests, from the two select messages of the
// current locale; a kind without a text of its own gets the "other" text.
// A kind may be an enumeration value (its name is the key), a text (the key
// itself) or a number (its decimal digits, e.g. a status code).

#include "ErrorKinds.h"

#include <QJsonObject>
#include <QString>
#include <optional>

class ExceptionText {
public:
    static QString transportText(TransportErrorKind kind);
    static QString transportText(const QString &kind);

    static QString standardExceptionTextError(StandardExceptionType kind);
    static QString standardExceptionTextError(const QString &kind);
    static QString standardExceptionTextError(qint64 kind);

    // The key a kind is looked up by.
    static QString keyOf(TransportErrorKind kind);
    static QString keyOf(StandardExceptionType kind);

    // The text of a word the server puts under an answer's "info", when the tables know
    // the word (a choice of the server's words other than the "other" fallback); none
    // for a word they do not know, whose answer is then shown as it came.
    static std::optional<QString> infoText(const QString &info);
    // What a user is told about an answer object: its known info word's text, or the
    // display form of the whole answer.
    static QString answerText(const QJsonObject &answer);
    // The gateway in front of the server answered for it (502, 503, 504): the server
    // cannot be reached now, whatever body the gateway wrote.
    static bool isServerUnavailable(int statusCode);
    static QString serverUnavailableText();
};
