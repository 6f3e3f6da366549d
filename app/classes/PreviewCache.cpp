#include "PreviewCache.h"

#include "api/HttpClient.h"
#include "api/UserAgent.h"
#include "common/Log.h"

#include <QCoreApplication>
#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroSignal>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStandardPaths>

namespace {
// A stalled download gives up after this long without a byte, as the requests do.
constexpr int kPreviewStallMs = 60000;
} // namespace

PreviewCache::PreviewCache(const QString &baseDir, QNetworkAccessManager *manager, QObject *parent)
    : QObject(parent)
    , m_manager(manager ? manager : &HttpClient::manager()) {
    if (!baseDir.isEmpty() && QDir().mkpath(baseDir)) {
        // A folder of this run's own: two programs running side by side never share files.
        m_dir = std::make_unique<QTemporaryDir>(baseDir + QStringLiteral("/previews-XXXXXX"));
        if (!m_dir->isValid()) {
            qCWarning(lcCache, "no preview folder under %s", qUtf8Printable(baseDir));
            m_dir.reset();
        } else {
            m_lock = std::make_unique<QLockFile>(m_dir->filePath(QStringLiteral("lock")));
            m_lock->lock();
            removeLeftovers(baseDir);
        }
    }
}

void PreviewCache::removeLeftovers(const QString &baseDir) const {
    const QDir base(baseDir);
    const QString own = QFileInfo(m_dir->path()).fileName();
    for (const QFileInfo &folder : base.entryInfoList({QStringLiteral("previews-*")}, QDir::Dirs)) {
        if (folder.fileName() == own)
            continue;
        // A lock whose process is gone is stale and taken; a folder without a lock may be
        // one another run has only just made, so that is left alone for a minute.
        QLockFile lock(QDir(folder.filePath()).filePath(QStringLiteral("lock")));
        // Stale only when its process is gone, however long a run has been going.
        lock.setStaleLockTime(0);
        const bool hadLock = QFile::exists(lock.fileName());
        if (!lock.tryLock(0))
            continue;
        if (hadLock || folder.lastModified().secsTo(QDateTime::currentDateTime()) > 60) {
            lock.unlock();
            QDir(folder.filePath()).removeRecursively();
        }
    }
}

// The folder and every file in it go with the temporary folder.
PreviewCache::~PreviewCache() {
    clear();
    m_lock.reset();
}

PreviewCache &PreviewCache::shared() {
    static PreviewCache *cache = [] {
        const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        auto *made = new PreviewCache(base, nullptr, QCoreApplication::instance());
        // The files go at the end of the run, also when the application object outlives
        // the event loop for a while.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, made, &PreviewCache::clear);
        return made;
    }();
    return *cache;
}

bool PreviewCache::isCachable(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QStringLiteral("http") || scheme == QStringLiteral("https"));
}

QString PreviewCache::pathFor(const QUrl &url) const {
    // Named by a hash so that no address a server sends can choose the path.
    const QByteArray hash = QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Sha256).toHex();
    return m_dir->filePath(QString::fromLatin1(hash) + QStringLiteral(".video"));
}

QCoro::Task<std::optional<QString>> PreviewCache::file(QUrl url) {
    if (!isCachable(url) || !m_dir)
        co_return std::nullopt;
    auto it = m_entries.find(url);
    if (it != m_entries.end() && it->ready) {
        it->lastUse = ++m_clock;
        // A copy: co_return would move the entry's own path out (the compiler treats the
        // expression as a value to move from).
        co_return std::optional<QString>(it->path);
    }
    if (it == m_entries.end()) {
        Entry entry;
        entry.path = pathFor(url);
        m_entries.insert(url, entry);
        download(url, entry.path);
        // A download that could not even start has dropped its entry already.
        if (!m_entries.contains(url))
            co_return std::nullopt;
    }
    QPointer<PreviewCache> self(this);
    for (;;) {
        const QUrl settledUrl = co_await qCoro(this, &PreviewCache::settled);
        if (!self)
            co_return std::nullopt;
        if (settledUrl != url)
            continue;
        it = m_entries.find(url);
        if (it == m_entries.end() || !it->ready)
            co_return std::nullopt;
        it->lastUse = ++m_clock;
        co_return std::optional<QString>(it->path);
    }
}

QCoro::Task<> PreviewCache::download(QUrl url, QString path) {
    QPointer<PreviewCache> self(this);
    const int generation = m_generation;
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCWarning(lcCache, "cannot write a preview file: %s", qUtf8Printable(file->errorString()));
        drop(url);
        co_return;
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, getInfoApp());
    request.setTransferTimeout(kPreviewStallMs);
    QNetworkReply *reply = m_manager->get(request);
    reply->setParent(this);
    ++m_downloads;
    qint64 written = 0;
    bool tooBig = false;
    bool writeFailed = false;
    QFile *out = file.get();
    connect(reply, &QIODevice::readyRead, reply, [&, reply, out] {
        const QByteArray chunk = reply->readAll();
        if (written + chunk.size() > m_maxBytes) {
            tooBig = true;
            reply->abort();
            return;
        }
        if (out->write(chunk) != chunk.size()) {
            writeFailed = true;
            reply->abort();
            return;
        }
        written += chunk.size();
    });
    co_await reply;
    // The lambda above refers to this frame: it must not run once the frame is gone.
    reply->disconnect();
    reply->deleteLater();
    if (!self)
        co_return;
    file->close();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool ok = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300 && !tooBig &&
                    !writeFailed && generation == m_generation;
    if (!ok) {
        if (tooBig)
            qCInfo(lcCache, "preview past %lld bytes, played from the server", m_maxBytes);
        else
            qCInfo(lcCache, "preview download failed (%d): %s", status, qUtf8Printable(reply->errorString()));
        QFile::remove(path);
        if (generation == m_generation)
            drop(url);
        emit settled(url);
        co_return;
    }
    Entry &entry = m_entries[url];
    entry.ready = true;
    entry.bytes = written;
    entry.lastUse = ++m_clock;
    // Not this one: its askers are about to play it.
    evict(url);
    emit settled(url);
}

void PreviewCache::drop(const QUrl &url) {
    const auto it = m_entries.constFind(url);
    if (it == m_entries.constEnd())
        return;
    if (it->ready)
        QFile::remove(it->path);
    m_entries.erase(it);
}

void PreviewCache::hold(const QUrl &url) {
    ++m_holds[url];
    auto it = m_entries.find(url);
    if (it != m_entries.end())
        it->lastUse = ++m_clock;
}

void PreviewCache::release(const QUrl &url) {
    auto it = m_holds.find(url);
    if (it == m_holds.end())
        return;
    if (--*it <= 0)
        m_holds.erase(it);
    evict();
}

void PreviewCache::setLimits(int maxEntries, qint64 maxBytes) {
    m_maxEntries = maxEntries;
    m_maxBytes = maxBytes;
    evict();
}

int PreviewCache::entryCount() const {
    int n = 0;
    for (const Entry &e : m_entries)
        n += e.ready ? 1 : 0;
    return n;
}

qint64 PreviewCache::bytes() const {
    qint64 n = 0;
    for (const Entry &e : m_entries)
        n += e.ready ? e.bytes : 0;
    return n;
}

// Least recently used first, never a preview a page plays (its file is opened again at
// every loop); the bound may be passed while pages hold more than it allows.
void PreviewCache::evict(const QUrl &keep) {
    while (entryCount() > m_maxEntries || bytes() > m_maxBytes) {
        std::optional<QUrl> oldest;
        quint64 oldestUse = 0;
        for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
            if (!it->ready || m_holds.contains(it.key()) || it.key() == keep)
                continue;
            if (!oldest || it->lastUse < oldestUse) {
                oldest = it.key();
                oldestUse = it->lastUse;
            }
        }
        if (!oldest)
            return;
        drop(*oldest);
    }
}

void PreviewCache::clear() {
    ++m_generation;
    const QList<QUrl> urls = m_entries.keys();
    for (const QUrl &url : urls)
        drop(url);
    // Downloads under way end with nothing (their entries are gone).
    for (QNetworkReply *reply : findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly))
        reply->abort();
}
