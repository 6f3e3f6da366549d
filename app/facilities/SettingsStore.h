#pragma once
// The secure per-user key-value store every setting lives in. Texts by key;
// reading a key never written gives no value; writing no value deletes the key.
// Header-only on purpose: the host implements it without linking the app library.

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, std::optional<QString> value) = 0;
};
