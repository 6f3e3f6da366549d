#pragma once
// Reads the pairs back out of an error message written in the display form of a
// JSON object ("{info: code_no_found, log: ...}"), to find the server's error word.
// The reading is deliberately simple: a value that itself holds a comma or a colon
// does not survive, and a message that is no such object gives no pairs at all.

#include <QString>
#include <QVariantMap>

class ParseError {
public:
    explicit ParseError(const QString &message);

    // "True"/"False" as booleans, integers, decimal numbers, other texts without double
    // quotes; a later key replaces an earlier one.
    const QVariantMap &values() const { return m_values; }
    // The text under "info"; empty when there is none.
    QString info() const;

private:
    QVariantMap m_values;
};
