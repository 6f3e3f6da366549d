#include "ImageCache.h"

#include "common/Log.h"
#include "common/MemoryPolicy.h"

#include "api/HttpClient.h"
#include "common/PoolJob.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>

#include <cmath>

namespace {
constexpr int kTransferTimeoutMs = 30000;
// Posters decoded at their shown size cover at most about a screenful of pixels, so the
// shared cache keeps three: the one in view and one on either side of a scroll. Posters
// scrolled further away come back from the disk cache on a worker thread.
constexpr int kScreenfuls = 3;
// What the window is made at, for a screen smaller than it (offscreen's stand-in).
constexpr QSize kSmallestScreen(1280, 720);

// An image decoded, and whether it was decoded down from a larger picture.
struct Decoded {
    QImage image;
    bool reduced = false;
};

// Runs on a worker thread: touches nothing but its arguments. A picture larger than
// `bound` in both directions comes out at the least size that covers it.
Decoded decode(const QByteArray &bytes, const QSize &bound) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The format comes from the bytes, never from the address or a header.
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QSize source = reader.size();
    const bool reduce = bound.isValid() && !bound.isEmpty() && source.isValid() &&
                        source.width() > bound.width() && source.height() > bound.height();
    if (reduce)
        reader.setScaledSize(source.scaled(bound, Qt::KeepAspectRatioByExpanding));
    return {reader.read(), reduce};
}

// The larger of two wanted sizes; an invalid size (the picture's own) is the largest.
QSize largerWanted(const QSize &a, const QSize &b) {
    if (!a.isValid() || a.isEmpty() || !b.isValid() || b.isEmpty())
        return QSize();
    return a.expandedTo(b);
}

// Runs on a worker. Removes the folder's entries least recently written or read first
// until at most `target` bytes remain once it holds more than `limit`, and hands back
// what remains. Files of other names are not the cache's and are left alone, except
// what an interrupted write left beside an entry some time ago.
qint64 trimFolder(const QString &dir, qint64 limit, qint64 target) {
    static const QRegularExpression entryName(QStringLiteral("^[0-9a-f]{64}$"));
    static const QRegularExpression leftoverName(QStringLiteral("^[0-9a-f]{64}\\..+$"));
    const QDateTime staleBefore = QDateTime::currentDateTimeUtc().addSecs(-3600);
    // Oldest first.
    const QFileInfoList files =
        QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Time | QDir::Reversed);
    QFileInfoList entries;
    qint64 total = 0;
    for (const QFileInfo &info : files) {
        if (entryName.match(info.fileName()).hasMatch()) {
            entries.append(info);
            total += info.size();
        } else if (leftoverName.match(info.fileName()).hasMatch() && info.lastModified() < staleBefore) {
            QFile::remove(info.filePath());
        }
    }
    if (total <= limit)
        return total;
    for (const QFileInfo &info : std::as_const(entries)) {
        if (total <= target)
            break;
        // One in use elsewhere may refuse; it counts until a later trim.
        if (QFile::remove(info.filePath()))
            total -= info.size();
    }
    return total;
}
} // namespace

ImageCache::ImageCache(QString diskDir, qint64 memoryBytes, QNetworkAccessManager *manager, QObject *parent)
    : QObject(parent)
    , m_diskDir(std::move(diskDir))
    , m_manager(manager)
    , m_memory(memoryBytes) {
    m_clock.start();
    if (!m_diskDir.isEmpty() && !QDir().mkpath(m_diskDir))
        qCWarning(lcCache, "ImageCache: cannot create %s; keeping images in memory only",
                  qPrintable(m_diskDir));
    // What earlier runs left is counted (and trimmed) before the first write adds to it.
    trimDisk();
}

ImageCache::~ImageCache() {
    // Replies belong to the manager; stop those still there from calling back (at the end
    // of a run the manager may have gone first, taking its replies with it).
    const auto replies = m_inFlight.values();
    m_inFlight.clear();
    for (QNetworkReply *reply : replies) {
        if (!reply)
            continue;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    // Suspended get() calls end now with a null image, as a failed load would: a waiter left
    // suspended would keep its frame, and every frame awaiting it, to the end of the run.
    // Nothing of this object is used after the last resume.
    const QHash<QUrl, QList<Waiter *>> waiting = std::exchange(m_waiters, {});
    for (const QList<Waiter *> &waiters : waiting) {
        for (Waiter *waiter : waiters) {
            waiter->image = QImage();
            waiter->handle.resume();
        }
    }
}

ImageCache &ImageCache::shared() {
    static ImageCache *cache = [] {
        // Decoded posters are large blocks made on workers.
        MemoryPolicy::useForPictures();
        const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        const QString dir = base.isEmpty() ? QString() : base + QStringLiteral("/images");
        auto *made = new ImageCache(dir, 0, nullptr, QCoreApplication::instance());
        made->setMemoryLimit(boundFor(screenPixels()));
        // A screen plugged in later may need more; the bound never shrinks under what is shown.
        if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            QObject::connect(gui, &QGuiApplication::screenAdded, made, [made] {
                made->setMemoryLimit(std::max(made->memoryLimit(), boundFor(screenPixels())));
            });
        return made;
    }();
    return *cache;
}

QList<QSize> ImageCache::screenPixels() {
    QList<QSize> sizes;
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return sizes;
    for (const QScreen *screen : QGuiApplication::screens())
        sizes.append((QSizeF(screen->size()) * screen->devicePixelRatio()).toSize());
    return sizes;
}

qint64 ImageCache::boundFor(const QList<QSize> &screens) {
    qint64 largest = qint64(kSmallestScreen.width()) * kSmallestScreen.height();
    for (const QSize &size : screens)
        largest = std::max(largest, qint64(size.width()) * size.height());
    // Four bytes a pixel: posters are decoded as 32-bit images.
    return kScreenfuls * largest * 4;
}

bool ImageCache::isAllowed(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QStringLiteral("http") || scheme == QStringLiteral("https"));
}

QSize ImageCache::shownPixels(const QSizeF &logical) {
    const qreal ratio =
        qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? qApp->devicePixelRatio() : 1.0;
    return shownPixels(logical, ratio);
}

QSize ImageCache::shownPixels(const QSizeF &logical, qreal devicePixelRatio, int step) {
    const int unit = std::max(1, step);
    auto up = [unit](qreal v) { return int(std::ceil(std::ceil(v - 1e-6) / unit)) * unit; };
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    return {up(logical.width() * ratio), up(logical.height() * ratio)};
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

bool ImageCache::covers(const QUrl &url, const QSize &shownPixels) const {
    if (!m_memory.contains(url))
        return false;
    const auto reduced = m_decodedFor.constFind(url);
    if (reduced == m_decodedFor.cend())
        return true; // the picture's own pixels: there are no more
    return shownPixels.isValid() && !shownPixels.isEmpty() && reduced->width() >= shownPixels.width() &&
           reduced->height() >= shownPixels.height();
}

void ImageCache::request(const QUrl &url, const QSize &shownPixels) {
    if (!isAllowed(url)) {
        qCWarning(lcCache, "ImageCache: not an http(s) address: %s", qPrintable(url.toDisplayString()));
        settleLater(url, {});
        return;
    }
    const auto wanted = m_wanted.constFind(url);
    m_wanted.insert(url, wanted == m_wanted.cend() ? shownPixels : largerWanted(*wanted, shownPixels));
    if (const QImage *image = m_memory.object(url)) {
        if (covers(url, m_wanted.value(url))) {
            settleLater(url, *image);
            return;
        }
        // Too few pixels for the new size: the one in memory stays shown until the file is
        // decoded again.
    }
    if (m_inFlight.contains(url) || m_decoding.contains(url))
        return;
    const auto failed = m_failedAt.constFind(url);
    if (failed != m_failedAt.cend()) {
        if (m_clock.elapsed() - *failed < m_retryDelayMs) {
            settleLater(url, {});
            return;
        }
        m_failedAt.erase(failed);
    }
    if (const QString path = diskPath(url); !path.isEmpty() && QFile::exists(path)) {
        loadFromDisk(url, path);
        return;
    }
    download(url);
}

QCoro::Task<QImage> ImageCache::get(QUrl url) {
    // The picture's own pixels: one decoded down for a small place is not it.
    if (const QImage image = cached(url); !image.isNull() && covers(url, QSize()))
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

QCoro::Task<> ImageCache::loadFromDisk(QUrl url, QString path) {
    QPointer<ImageCache> self(this);
    m_decoding.insert(url);
    ++m_decodes;
    // Named, not a temporary in the co_await: GCC 12 corrupts the heap with those.
    const QSize bound = m_wanted.value(url);
    PoolJob<Decoded> job = PoolJob<Decoded>::run(this, [path, bound] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return Decoded{};
        Decoded decoded = decode(file.readAll(), bound);
        // A hit keeps the entry fresh: trimming goes by modification time.
        if (!decoded.image.isNull())
            file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
        return decoded;
    });
    // The answer comes on a later turn, when get()'s waiter is in place.
    const std::optional<Decoded> done = co_await job;
    if (!done || !self)
        co_return;
    const Decoded &decoded = *done;
    m_decoding.remove(url);
    if (decoded.image.isNull()) {
        // A damaged (or just trimmed) entry is dropped and fetched again.
        QFile::remove(path);
        download(url);
        co_return;
    }
    keep(url, decoded.image, decoded.reduced ? bound : QSize());
    settleLater(url, decoded.image);
    decodeAgainIfOutgrown(url, decoded.reduced ? bound : QSize());
}

void ImageCache::decodeAgainIfOutgrown(const QUrl &url, const QSize &bound) {
    if (!bound.isValid())
        return;
    const QSize wanted = m_wanted.value(url);
    if (wanted.isValid() && !wanted.isEmpty() && bound.width() >= wanted.width() &&
        bound.height() >= wanted.height())
        return;
    if (const QString path = diskPath(url); !path.isEmpty() && QFile::exists(path))
        loadFromDisk(url, path);
    else if (!m_inFlight.contains(url))
        download(url); // kept in memory only: the file is fetched again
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

QCoro::Task<> ImageCache::onReplyFinished(QNetworkReply *reply, QUrl url) {
    QPointer<ImageCache> self(this);
    reply->deleteLater();
    m_inFlight.remove(url);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool ok = reply->error() == QNetworkReply::NoError && status == 200;
    const QString problem = reply->error() != QNetworkReply::NoError ? reply->errorString()
                            : status != 200                          ? QStringLiteral("HTTP %1").arg(status)
                                                                     : QStringLiteral("not an image");
    QImage image;
    QSize reducedFor;
    if (ok) {
        m_decoding.insert(url);
        ++m_decodes;
        // Decoded and, when it is an image, written to disk on a worker; hands back the
        // bytes written, 0 for none.
        const QSize bound = m_wanted.value(url);
        PoolJob<std::pair<Decoded, qint64>> job = PoolJob<std::pair<Decoded, qint64>>::run(
            this, [bytes = reply->readAll(), path = diskPath(url), bound] {
                Decoded decoded = decode(bytes, bound);
                qint64 written = 0;
                if (!decoded.image.isNull() && !path.isEmpty()) {
                    QSaveFile file(path);
                    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
                        written = bytes.size();
                    else
                        qCWarning(lcCache, "ImageCache: cannot write %s: %s", qPrintable(path),
                                  qPrintable(file.errorString()));
                }
                return std::pair{decoded, written};
            });
        const std::optional<std::pair<Decoded, qint64>> done = co_await job;
        if (!done || !self)
            co_return;
        const std::pair<Decoded, qint64> &result = *done;
        m_decoding.remove(url);
        image = result.first.image;
        reducedFor = result.first.reduced ? bound : QSize();
        if (result.second > 0)
            wrote(result.second);
    }
    if (image.isNull()) {
        qCWarning(lcCache, "ImageCache: could not load %s (%s)", qPrintable(url.toDisplayString()),
                  qPrintable(problem));
        m_failedAt.insert(url, m_clock.elapsed());
        settle(url, {});
        co_return;
    }
    keep(url, image, reducedFor);
    settle(url, image);
    decodeAgainIfOutgrown(url, reducedFor);
}

void ImageCache::keep(const QUrl &url, const QImage &image, const QSize &reducedFor) {
    // An image larger than the whole bound is handed out but not kept.
    m_memory.insert(url, new QImage(image), image.sizeInBytes());
    if (reducedFor.isValid())
        m_decodedFor.insert(url, reducedFor);
    else
        m_decodedFor.remove(url);
}

void ImageCache::setDiskLimit(qint64 bytes) {
    m_diskLimit = bytes;
    trimDisk();
}

void ImageCache::wrote(qint64 bytes) {
    m_diskBytes += bytes;
    if (m_diskBytes > m_diskLimit)
        trimDisk();
}

QCoro::Task<> ImageCache::trimDisk() {
    if (m_diskDir.isEmpty())
        co_return;
    if (m_trimming) {
        m_trimAgain = true;
        co_return;
    }
    QPointer<ImageCache> self(this);
    m_trimming = true;
    do {
        m_trimAgain = false;
        // Down to nine tenths, so that the next few writes do not each start a trim.
        PoolJob<qint64> job = PoolJob<qint64>::run(
            this, [dir = m_diskDir, limit = m_diskLimit] { return trimFolder(dir, limit, limit / 10 * 9); });
        const std::optional<qint64> kept = co_await job;
        if (!kept || !self)
            co_return;
        m_diskBytes = *kept;
        ++m_trims;
        emit diskTrimmed();
        if (!self)
            co_return;
    } while (m_trimAgain);
    m_trimming = false;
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
