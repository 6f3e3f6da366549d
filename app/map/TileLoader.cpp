/*
 * Fetches map tiles over HTTP, decodes them in pool jobs and keeps the images in a memory cache.
 * Maps register the tiles they need with want(), which drops requests no map needs and lets pump()
 * start new ones within the in-flight limit. onFinished() stores the image and emits tileLoaded,
 * or has fail() record a growing pause, and then pumps again to fill the free slot. One timer
 * wakes pump() when a pause ends.
 */
#include "TileLoader.h"

#include "api/HttpClient.h"
#include "api/Urls.h"
#include "api/UserAgent.h"
#include "common/Log.h"
#include "common/PoolJob.h"

#include <QAbstractNetworkCache>
#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

constexpr int kTileTransferTimeoutMs = 20000;
// Set on a reply aborted for its size, so that onFinished() can tell even when the reply reports
// no error.
constexpr char kRefusedProperty[] = "lorvansTileRefused";

QImage decodeTile(const QByteArray &bytes) {
    QImage image = QImage::fromData(bytes);
    if (image.isNull())
        return image;
    // Drawn many times a second while panning: the format the painter blends fastest.
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                         : QImage::Format_RGB32);
}

} // namespace

TileLoader::TileLoader(QString host, qint64 memoryBytes, QNetworkAccessManager *manager, QObject *parent)
    : QObject(parent)
    , m_host(std::move(host))
    , m_manager(manager)
    , m_memory(memoryBytes) {
    // The address template adds its own slash: "host//" becomes "host".
    while (m_host.endsWith(u'/'))
        m_host.chop(1);
    m_clock.start();
    m_retry.setSingleShot(true);
    // A coarse timer may fire slightly early; mayAsk() would then find the pause unfinished and
    // only arm the timer again.
    m_retry.setTimerType(Qt::PreciseTimer);
    connect(&m_retry, &QTimer::timeout, this, [this] { pump(); });
}

TileLoader::~TileLoader() {
    for (const QPointer<QNetworkReply> &reply : std::as_const(m_inFlight))
        if (reply) {
            // abort() emits finished at once, and onFinished() would then change m_inFlight under
            // this loop.
            reply->disconnect(this);
            reply->abort();
        }
}

TileLoader &TileLoader::shared() {
    static TileLoader *loader =
        new TileLoader(Urls::tileHost(), kSharedMemoryBytes, nullptr, QCoreApplication::instance());
    return *loader;
}

QUrl TileLoader::url(const TileId &tile) const {
    return QUrl(QStringLiteral("%1/%2/%3/%4.png")
                    .arg(m_host)
                    .arg(tile.z)
                    .arg(TileMath::wrap(tile.x, tile.z))
                    .arg(TileMath::wrap(tile.y, tile.z)));
}

QImage TileLoader::cached(const TileId &tile) const {
    const QImage *image = m_memory.object(tile);
    return image ? *image : QImage();
}

// Replaces the map's earlier list. Cancelling comes first, so the slots it frees are filled by the
// same call.
void TileLoader::want(const void *map, const QList<TileId> &tiles) {
    m_wanted.insert(map, tiles);
    cancelUnwanted();
    pump();
}

void TileLoader::release(const void *map) {
    m_wanted.remove(map);
    cancelUnwanted();
}

void TileLoader::cancelUnwanted() {
    // Requests for tiles that left every map end now, making room for the ones in view.
    for (auto it = m_inFlight.begin(); it != m_inFlight.end();) {
        if (isWanted(it.key())) {
            ++it;
            continue;
        }
        QPointer<QNetworkReply> reply = it.value();
        it = m_inFlight.erase(it);
        ++m_cancelled;
        if (reply) {
            // Disconnected first, so onFinished() does not run and no failure is recorded: the
            // tile has no pause to sit out if it comes back into view. The reply must therefore be
            // deleted here.
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
        }
    }
}

void TileLoader::setRetryDelays(int firstMs, int lastMs) {
    m_firstRetryMs = firstMs;
    m_lastRetryMs = lastMs;
}

bool TileLoader::isWanted(const TileId &tile) const {
    for (const QList<TileId> &tiles : m_wanted)
        if (tiles.contains(tile))
            return true;
    return false;
}

// Not a pure test: for a tile still pausing it also arms the retry timer.
bool TileLoader::mayAsk(const TileId &tile) {
    if (m_memory.contains(tile) || m_inFlight.contains(tile) || m_decoding.contains(tile))
        return false;
    const auto failure = m_failures.constFind(tile);
    if (failure == m_failures.constEnd())
        return true;
    // A failure at 10000 ms with a 4000 ms pause has 2500 ms left when the clock reads 11500.
    const qint64 left = failure->at + failure->delayMs - m_clock.elapsed();
    if (left <= 0)
        return true;
    // Still pausing: come back when the pause is over.
    scheduleRetry(int(left));
    return false;
}

// A tile listed by two maps is fetched once, since fetch() puts it in m_inFlight before mayAsk()
// sees it again.
void TileLoader::pump() {
    for (const QList<TileId> &tiles : std::as_const(m_wanted)) {
        for (const TileId &tile : tiles) {
            if (m_inFlight.size() >= kMaxInFlight)
                return;
            if (mayAsk(tile))
                fetch(tile);
        }
    }
}

void TileLoader::fetch(const TileId &tile) {
    QNetworkAccessManager &nam = m_manager ? *m_manager : HttpClient::cachingManager();
    QNetworkRequest request(url(tile));
    request.setTransferTimeout(kTileTransferTimeoutMs);
    // The tile servers want to know who asks.
    request.setHeader(QNetworkRequest::UserAgentHeader, getInfoApp());
    // A copy in the disk cache is used even when stale.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    QNetworkReply *reply = nam.get(request);
    ++m_requests;
    m_inFlight.insert(tile, reply);
    // The total is -1 while the length is unknown, so the bytes received are checked too. With the
    // reply as context, this connection is untouched by disconnect(this).
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received <= kMaxTileBytes && total <= kMaxTileBytes)
            return;
        // The whole body may be in already, in which case the abort fails nothing.
        reply->setProperty(kRefusedProperty, true);
        reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, tile] { onFinished(reply, tile); });
}

// Takes the tile by value, because the coroutine outlives the signal that started it.
QCoro::Task<> TileLoader::onFinished(QNetworkReply *reply, TileId tile) {
    QPointer<TileLoader> self(this);
    reply->deleteLater();
    m_inFlight.remove(tile);
    const bool fromCache = reply->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool();
    if (!fromCache)
        ++m_network;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool refused = reply->property(kRefusedProperty).toBool();
    // What the disk cache kept of such a body is no tile either.
    if (QAbstractNetworkCache *cache = refused ? reply->manager()->cache() : nullptr)
        cache->remove(reply->url());
    if (refused || reply->error() != QNetworkReply::NoError || status != 200) {
        qCDebug(lcMap, "tile %d/%d/%d: %s", tile.z, tile.x, tile.y,
                qUtf8Printable(refused ? QStringLiteral("past the size of a tile")
                               : reply->error() != QNetworkReply::NoError
                                   ? reply->errorString()
                                   : QStringLiteral("HTTP %1").arg(status)));
        // Recorded before pumping, or pump() would ask for the same tile again immediately.
        fail(tile);
        pump();
        co_return;
    }
    // No longer in flight and not yet in memory, the tile is kept from a second fetch by this set.
    m_decoding.insert(tile);
    // Named, not a temporary in the co_await: GCC 12 corrupts the heap with those.
    PoolJob<QImage> job =
        PoolJob<QImage>::run(this, [bytes = reply->readAll()] { return decodeTile(bytes); });
    // The loader may be destroyed during the wait, so self is tested before any member is touched.
    const std::optional<QImage> decoded = co_await job;
    if (!decoded || !self)
        co_return;
    const QImage &image = *decoded;
    m_decoding.remove(tile);
    if (image.isNull()) {
        qCDebug(lcMap, "tile %d/%d/%d is not an image", tile.z, tile.x, tile.y);
        fail(tile);
    } else {
        // A later failure starts again from the first delay.
        m_failures.remove(tile);
        // The cost is in bytes: a 256 by 256 tile at 4 bytes a pixel counts 262144. Inserted
        // before the signal, so a slot can already get it from cached().
        m_memory.insert(tile, new QImage(image), image.sizeInBytes());
        emit tileLoaded(tile);
    }
    pump();
}

void TileLoader::fail(const TileId &tile) {
    Failure &failure = m_failures[tile];
    failure.at = m_clock.elapsed();
    // A delay of 0 marks a first failure. With delays of 1000 and 5000 ms, the pauses run 1000,
    // 2000, 4000, 5000, 5000.
    failure.delayMs = failure.delayMs == 0 ? m_firstRetryMs : std::min(failure.delayMs * 2, m_lastRetryMs);
    scheduleRetry(failure.delayMs);
    emit tileFailed(tile);
}

// The timer keeps the earliest wake-up: with 3000 ms remaining, a call for 1000 restarts it and
// one for 5000 changes nothing. The longer pause is armed again by mayAsk() on a later pump.
void TileLoader::scheduleRetry(int ms) {
    if (!m_retry.isActive() || m_retry.remainingTime() > ms)
        m_retry.start(ms);
}
