#pragma once
// The sign-in token in the settings store. A store that fails to read counts as
// "no token", so a request still goes out; a failed write is reported to the caller.
// Only a token that can stand in a header as it is gets stored or sent: one with a line
// break would add headers (or a whole request) of the server's choosing to every request.

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace TokenStore {

// The most a token may hold; a longer one would get every request refused.
constexpr int kMaxLength = 4096;
// A token is 1 to kMaxLength printable ASCII characters without blanks or separators
// (the characters of an HTTP token, and the '/' and '=' of base64).
bool acceptable(const QString &token);

// The stored token; a stored one that is not acceptable is deleted and reads as none.
QCoro::Task<std::optional<QString>> read();
// Writes the token, or deletes it for no value; false when the store failed.
QCoro::Task<bool> write(std::optional<QString> token);

} // namespace TokenStore
