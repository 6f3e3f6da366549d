#pragma once
// A text that does not have the form a reader expects; the message says which text.

#include <QString>

class FormatError {
public:
    explicit FormatError(QString message)
        : m_message(std::move(message)) {}

    QString message() const { return m_message; }

private:
    QString m_message;
};
