#pragma once
// The one loader behind every map's tiles. Decoded tiles stay in memory up to a bound
// in bytes; the files go through the caching HTTP client, so a tile seen before is read
// from disk while the server says it is fresh. Only tiles a map shows are fetched (the
// tile servers forbid bulk downloads): each map says which tiles it wants, most wanted
// first; at most a few requests run at once, and a request for a tile no map wants any
// more is cancelled. A tile that fails is asked again after a growing pause, never in a loop.

#include "TileMath.h"

#include <QCache>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

class TileLoader : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxInFlight = 4;
    // A tile is some tens of kilobytes; a body past this is no tile and is not read on.
    static constexpr qint64 kMaxTileBytes = 1024 * 1024;
    static constexpr qint64 kSharedMemoryBytes = 24ll * 1024 * 1024;
    static constexpr int kFirstRetryMs = 15000;
    static constexpr int kLastRetryMs = 600000;

    // host: "https://a.tile.example.org"; manager null: the shared caching HTTP client.
    TileLoader(QString host, qint64 memoryBytes, QNetworkAccessManager *manager = nullptr,
               QObject *parent = nullptr);
    ~TileLoader() override;
    // Tiles of the configured tile host, for every map of the run.
    static TileLoader &shared();

    // host/z/x/y.png with x and y wrapped into the level.
    QUrl url(const TileId &tile) const;
    // The decoded tile when in memory, else a null image; never touches disk or network.
    QImage cached(const TileId &tile) const;
    // What one map (by its address) shows now, most wanted first; replaces what it wanted.
    void want(const void *map, const QList<TileId> &tiles);
    // The map is gone: nothing is fetched for it any more.
    void release(const void *map);

    qint64 memoryUsage() const { return m_memory.totalCost(); }
    qint64 memoryLimit() const { return m_memory.maxCost(); }
    void setMemoryLimit(qint64 bytes) { m_memory.setMaxCost(bytes); }
    // Counters for tests and benchmarks: requests sent, and those the network (not the
    // disk cache) answered.
    int requestCount() const { return m_requests; }
    int networkCount() const { return m_network; }
    int inFlight() const { return int(m_inFlight.size()); }
    int cancelledCount() const { return m_cancelled; }
    // Pauses before a failed tile is asked again, for tests.
    void setRetryDelays(int firstMs, int lastMs);

signals:
    void tileLoaded(const TileId &tile);
    void tileFailed(const TileId &tile);

private:
    struct Failure {
        qint64 at = 0;
        int delayMs = 0;
    };
    void cancelUnwanted();
    bool isWanted(const TileId &tile) const;
    bool mayAsk(const TileId &tile);
    void pump();
    void fetch(const TileId &tile);
    QCoro::Task<> onFinished(QNetworkReply *reply, TileId tile);
    void fail(const TileId &tile);
    void scheduleRetry(int ms);

    QString m_host;
    QNetworkAccessManager *m_manager;
    mutable QCache<TileId, QImage> m_memory;
    QHash<const void *, QList<TileId>> m_wanted;
    QHash<TileId, QPointer<QNetworkReply>> m_inFlight;
    QSet<TileId> m_decoding;
    QHash<TileId, Failure> m_failures;
    QElapsedTimer m_clock;
    QTimer m_retry;
    int m_firstRetryMs = kFirstRetryMs;
    int m_lastRetryMs = kLastRetryMs;
    int m_requests = 0;
    int m_network = 0;
    int m_cancelled = 0;
};
