/*
 * Routes each key by isSecret: plain keys are served from m_values, read from the file on first
 * use and written back whole after a change, while the secret goes through a vault job that the
 * coroutine awaits. m_secretCache is consulted before the vault and updated before a write reaches
 * it, so it holds the newest value. Once the vault has failed, m_vaultDown stays set and the cache
 * alone answers.
 */
#include "KeychainSettingsStore.h"
#include "SettingsFile.h"
#include "host_log.h"

#include <qt6keychain/keychain.h>

#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QUuid>
#include <filesystem>
#include <memory>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

KeychainSettingsStore::KeychainSettingsStore(QString service, QString file)
    : m_service(std::move(service))
    , m_file(std::move(file)) {}

// Also handed to readSettingsFile, so a "token" entry found in the file is dropped on load.
bool KeychainSettingsStore::isSecret(const QString &key) {
    return key == u"token";
}

QString KeychainSettingsStore::defaultFile() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.config/lorvans");
    return dir + QStringLiteral("/settings.json");
}

void KeychainSettingsStore::loadFile() {
    if (m_loaded)
        return;
    // Set before the read, so a failed one is not retried and later reads cannot overwrite changes
    // in m_values.
    m_loaded = true;
    QFile f(m_file);
    if (!f.open(QIODevice::ReadOnly))
        return; // never written yet, or unreadable: empty
    std::optional<QJsonObject> values = readSettingsFile(f.readAll(), &isSecret);
    if (!values) {
        qCWarning(lcHost, "settings: %s is not readable, starting empty", qUtf8Printable(m_file));
        return;
    }
    m_values = *std::move(values);
}

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The settings folder, owner-only from the moment it exists (parents above it as the
// system makes them).
bool makeOwnerOnlyFolder(const QString &path) {
    const QFileInfo info(path);
    if (info.isDir())
        return true;
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    // mkdir makes one level only, hence mkpath for the parents. It fails when the folder exists,
    // so the second test accepts one created in the meantime.
    return QDir().mkdir(path, kOwnerOnly | QFileDevice::ExeOwner) || QFileInfo(path).isDir();
}

// Writes the whole file under a temporary name created owner-only, then renames it over
// the old one, so the file is never readable by others, not even for a moment, and a
// crash halfway leaves the previous settings whole.
bool writeOwnerOnly(const QString &path, const QByteArray &data) {
    const QString temp =
        path + QStringLiteral(".") + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".tmp");
    QFile f(temp);
    // NewOnly refuses an existing file, so the permissions apply to a file created here.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly))
        return false;
    bool ok = f.write(data) == data.size() && f.flush();
#ifdef Q_OS_UNIX
    // The data must reach the disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    ok = ok && ::fsync(f.handle()) == 0;
#endif
    f.close();
    std::error_code error;
    // Replaces an existing target, which QFile::rename refuses to do.
    if (ok)
        std::filesystem::rename(QFile::encodeName(temp).toStdString(), QFile::encodeName(path).toStdString(),
                                error);
    if (!ok || error) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

} // namespace

// A failure is only logged; m_values keeps the change, so the next save writes it too.
void KeychainSettingsStore::saveFile() {
    if (!makeOwnerOnlyFolder(QFileInfo(m_file).absolutePath()) ||
        !writeOwnerOnly(m_file, QJsonDocument(m_values).toJson(QJsonDocument::Indented)))
        qCWarning(lcHost, "settings: cannot write %s", qUtf8Printable(m_file));
}

QCoro::Task<std::optional<QString>> KeychainSettingsStore::read(QString key) {
    if (isSecret(key))
        co_return co_await readSecret(key);
    loadFile();
    const QJsonValue v = m_values.value(key);
    co_return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
}

QCoro::Task<> KeychainSettingsStore::write(QString key, std::optional<QString> value) {
    if (isSecret(key)) {
        co_await writeSecret(key, value);
        co_return;
    }
    loadFile();
    if (value)
        m_values.insert(key, *value);
    else
        m_values.remove(key);
    saveFile();
}

void KeychainSettingsStore::vaultFailed(const QString &why) {
    if (!m_vaultDown)
        qCWarning(lcHost, "settings: no credential vault (%s); the sign-in is kept for this run only",
                  qUtf8Printable(why));
    m_vaultDown = true;
}

QCoro::Task<std::optional<QString>> KeychainSettingsStore::readSecret(QString key) {
    // A cached nullopt is an answer too: the secret is known to be absent and the vault is not
    // asked again.
    if (m_secretCache.contains(key) || m_vaultDown)
        co_return m_secretCache.value(key);
    auto job = std::make_unique<QKeychain::ReadPasswordJob>(m_service);
    // The unique_ptr owns the job and error() is read after it finishes, so the job must not
    // delete itself.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    job->start();
    // Copied into the coroutine's frame before the wait, because reading m_alive afterwards would
    // itself need a living store.
    const std::weak_ptr<int> alive = m_alive;
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    if (alive.expired())
        co_return std::nullopt;
    // A write that happened while we waited is newer than what the vault said.
    if (m_secretCache.contains(key))
        co_return m_secretCache.value(key);
    // A missing entry is no failure: result stays nullopt and is cached below.
    std::optional<QString> result;
    if (job->error() == QKeychain::NoError) {
        result = job->textData();
    } else if (job->error() != QKeychain::EntryNotFound) {
        vaultFailed(job->errorString());
        co_return m_secretCache.value(key);
    }
    m_secretCache.insert(key, result);
    co_return result;
}

QCoro::Task<> KeychainSettingsStore::writeSecret(QString key, std::optional<QString> value) {
    // Cached before the vault is asked, so a read during the wait sees this value and a vault
    // failure does not lose it.
    m_secretCache.insert(key, value);
    if (m_vaultDown)
        co_return;
    std::unique_ptr<QKeychain::Job> job;
    if (value) {
        auto w = std::make_unique<QKeychain::WritePasswordJob>(m_service);
        w->setTextData(*value);
        job = std::move(w);
    } else {
        job = std::make_unique<QKeychain::DeletePasswordJob>(m_service);
    }
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    job->start();
    const std::weak_ptr<int> alive = m_alive;
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    if (alive.expired())
        co_return;
    // Deleting an entry that does not exist already has the wanted result; any other error marks
    // the vault as down.
    if (job->error() != QKeychain::NoError && !(job->error() == QKeychain::EntryNotFound && !value))
        vaultFailed(job->errorString());
}
