#pragma once
// The sign-in token in the settings store. A store that fails to read counts as
// "no token", so a request still goes out; a failed write is reported to the caller.

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace TokenStore {

QCoro::Task<std::optional<QString>> read();
// Writes the token, or deletes it for no value; false when the store failed.
QCoro::Task<bool> write(std::optional<QString> token);

} // namespace TokenStore
