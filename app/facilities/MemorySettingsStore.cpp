/*
 * Keeps settings in an in-memory hash; neither coroutine awaits anything, and writing no value for
 * an absent key changes nothing.
 */
#include "MemorySettingsStore.h"

QCoro::Task<std::optional<QString>> MemorySettingsStore::read(QString key) {
    auto it = m_values.constFind(key);
    co_return it == m_values.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

QCoro::Task<> MemorySettingsStore::write(QString key, std::optional<QString> value) {
    if (value)
        m_values.insert(key, *value);
    else
        m_values.remove(key);
    co_return;
}
