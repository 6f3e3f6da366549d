#include "ImageCache.h"

#include "api/HttpClient.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>

namespace {
constexpr int kTransferTimeoutMs = 30000;
constexpr qint64 kSharedMemoryBytes = 64LL * 1024 * 1024;
} // namespace

ImageCache::ImageCache(QString diskDir, qint64 memoryBytes, QNetworkAccessManager *manager, QObject *parent)
    : QObject(parent)
    , m_diskDir(std::move(diskDir))
    , m_manager(manager)
    , m_memory(memoryBytes) {
    m_clock.start();
    if (!m_diskDir.isEmpty() && !QDir().mkpath(m_diskDir))
        qWarning("ImageCache: cannot create %s; keeping images in memory only", qPrintable(m_diskDir));
}

ImageCache::~ImageCache() {
    // Replies belong to the manager, which outlives us; stop them from calling back.
    // Suspended get() calls are left as they are: like any awaited object that goes
    // away, they never resume.
    const auto replies = m_inFlight.values();
    m_inFlight.clear();
    for (QNetworkReply *reply : replies) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

ImageCache &ImageCache::shared() {
    static ImageCache *cache = [] {
        const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        const QString dir = base.isEmpty() ? QString() : base + QStringLiteral("/images");
        return new ImageCache(dir, kSharedMemoryBytes, nullptr, QCoreApplication::instance());
    }();
    return *cache;
}

bool ImageCache::isAllowed(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QStringLiteral("http") || scheme == QStringLiteral("https"));
}

QString ImageCache::diskPath(const QUrl &url) const {
    if (m_diskDir.isEmpty())
        return {};
    // Named by a hash so that no address a server sends can choose the path.
    const QByteArray hash = QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Sha256).toHex();
    return m_diskDir + QLatin1Char('/') + QString::fromLatin1(hash);
}

QImage ImageCache::cached(const QUrl &url) const {
    const QImage *image = m_memory.object(url);
    return image ? *image : QImage();
}

void ImageCache::request(const QUrl &url) {
    if (!isAllowed(url)) {
        qWarning("ImageCache: not an http(s) address: %s", qPrintable(url.toDisplayString()));
        settleLater(url, {});
        return;
    }
    if (const QImage *image = m_memory.object(url)) {
        settleLater(url, *image);
        return;
    }
    if (m_inFlight.contains(url))
        return;
    const auto failed = m_failedAt.constFind(url);
    if (failed != m_failedAt.cend()) {
        if (m_clock.elapsed() - *failed < m_retryDelayMs) {
            settleLater(url, {});
            return;
        }
        m_failedAt.erase(failed);
    }
    if (loadFromDisk(url))
        return;
    download(url);
}

QCoro::Task<QImage> ImageCache::get(QUrl url) {
    if (const QImage image = cached(url); !image.isNull())
        co_return image;
    // Waiters are resumed once each by settle(); a signal awaiter would be resumed
    // again by every further answer already queued for the same address.
    struct Awaiter {
        ImageCache *cache;
        QUrl url;
        Waiter waiter;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) {
            waiter.handle = handle;
            cache->m_waiters[url].append(&waiter);
        }
        QImage await_resume() { return std::move(waiter.image); }
    };
    request(url);
    // request() never settles inside the call, so the waiter is in place in time.
    // A named local: GCC 12 corrupted the heap with a temporary awaiter here.
    Awaiter awaiter{this, url, {}};
    QImage image = co_await awaiter;
    co_return image;
}

bool ImageCache::loadFromDisk(const QUrl &url) {
    const QString path = diskPath(url);
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    file.close();
    const QImage image = decode(bytes);
    if (image.isNull()) {
        // A damaged entry is dropped and fetched again.
        QFile::remove(path);
        return false;
    }
    keep(url, image);
    settleLater(url, image);
    return true;
}

void ImageCache::download(const QUrl &url) {
    QNetworkAccessManager &nam = m_manager ? *m_manager : HttpClient::manager();
    QNetworkRequest req(url);
    req.setTransferTimeout(kTransferTimeoutMs);
    QNetworkReply *reply = nam.get(req);
    ++m_downloads;
    m_inFlight.insert(url, reply);
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] { onReplyFinished(reply, url); });
}

void ImageCache::onReplyFinished(QNetworkReply *reply, const QUrl &url) {
    reply->deleteLater();
    m_inFlight.remove(url);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QImage image;
    QByteArray bytes;
    if (reply->error() == QNetworkReply::NoError && status == 200) {
        bytes = reply->readAll();
        image = decode(bytes);
    }
    if (image.isNull()) {
        qWarning("ImageCache: could not load %s (%s)", qPrintable(url.toDisplayString()),
                 reply->error() != QNetworkReply::NoError ? qPrintable(reply->errorString())
                 : status != 200                          ? qPrintable(QStringLiteral("HTTP %1").arg(status))
                                                          : "not an image");
        m_failedAt.insert(url, m_clock.elapsed());
        settle(url, {});
        return;
    }
    storeOnDisk(url, bytes);
    keep(url, image);
    settle(url, image);
}

QImage ImageCache::decode(const QByteArray &bytes) {
    ++m_decodes;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The format comes from the bytes, never from the address or a header.
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

void ImageCache::keep(const QUrl &url, const QImage &image) {
    // An image larger than the whole bound is handed out but not kept.
    m_memory.insert(url, new QImage(image), image.sizeInBytes());
}

void ImageCache::storeOnDisk(const QUrl &url, const QByteArray &bytes) {
    const QString path = diskPath(url);
    if (path.isEmpty())
        return;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        qWarning("ImageCache: cannot write %s: %s", qPrintable(path), qPrintable(file.errorString()));
}

void ImageCache::settleLater(const QUrl &url, const QImage &image) {
    QTimer::singleShot(0, this, [this, url, image] { settle(url, image); });
}

void ImageCache::settle(const QUrl &url, const QImage &image) {
    const QList<Waiter *> waiters = m_waiters.take(url);
    QPointer<ImageCache> self(this);
    if (image.isNull())
        emit failed(url);
    else
        emit loaded(url);
    if (self)
        emit finished(url, image);
    // Resumed last: they no longer need this object.
    for (Waiter *waiter : waiters) {
        waiter->image = image;
        waiter->handle.resume();
    }
}
