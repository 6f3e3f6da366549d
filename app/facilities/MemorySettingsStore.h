#pragma once
// A settings store that lives for the run only: the default when the host
// registered none, and the store of tools that must not touch a user's settings.

#include "SettingsStore.h"

#include <QHash>

class MemorySettingsStore final : public SettingsStore {
public:
    explicit MemorySettingsStore(QHash<QString, QString> values = {})
        : m_values(std::move(values)) {}
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, std::optional<QString> value) override;

private:
    QHash<QString, QString> m_values;
};
