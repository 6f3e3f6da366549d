#pragma once
// The settings store of the desktop: the token lives in the OS credential vault
// (Secret Service, Credential Manager, Keychain); the other keys are not secrets
// and live in a per-user JSON file. Without a vault the token is kept for the
// run only, with one warning; it is never written to a file and never printed.

#include "facilities/SettingsStore.h"

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <memory>
#include <optional>

class KeychainSettingsStore final : public SettingsStore {
public:
    // service: the vault's service name; file: where the plain keys live.
    KeychainSettingsStore(QString service, QString file);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, std::optional<QString> value) override;

    static bool isSecret(const QString &key);
    static QString defaultFile();
    // True once the vault failed and the token is kept in memory.
    bool vaultUnavailable() const { return m_vaultDown; }

private:
    QCoro::Task<std::optional<QString>> readSecret(QString key);
    QCoro::Task<> writeSecret(QString key, std::optional<QString> value);
    void loadFile();
    void saveFile();
    void vaultFailed(const QString &why);

    QString m_service;
    QString m_file;
    QJsonObject m_values;
    bool m_loaded = false;
    bool m_vaultDown = false;
    // The latest secret written or read this run; the vault is asynchronous and a
    // read right after a write must see that write.
    QHash<QString, std::optional<QString>> m_secretCache;
    // A vault job can finish after the store is gone (the window closed while it ran);
    // the waiting coroutine checks this before it touches the store again.
    std::shared_ptr<int> m_alive = std::make_shared<int>();
};
