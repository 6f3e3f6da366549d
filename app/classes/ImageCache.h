#pragma once
// The one network image cache behind every server image (posters, markers):
// decoded images in memory, least recently used dropped first once their bytes
// pass a bound, and the downloaded files in a disk folder, so a poster is
// fetched once per run and decoded once while it stays in memory. The folder has
// a bound of its own: past it, the files least recently written or read go first.
// Reading, decoding, writing and trimming files run on worker threads, never in a
// paint.

#include <QCache>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QString>
#include <QUrl>

#include <coroutine>

class QNetworkAccessManager;
class QNetworkReply;

class ImageCache : public QObject {
    Q_OBJECT
public:
    // diskDir empty: memory only. manager null: the shared HTTP client.
    ImageCache(QString diskDir, qint64 memoryBytes, QNetworkAccessManager *manager = nullptr,
               QObject *parent = nullptr);
    ~ImageCache() override;

    // What the disk folder may hold unless told otherwise.
    static constexpr qint64 kDefaultDiskLimit = 200LL * 1024 * 1024;

    // The app-wide cache: files in the per-user cache folder, decoded images bounded by
    // boundFor() the screens there are.
    static ImageCache &shared();
    // Bytes of decoded images for three screenfuls of the largest of these screens (device
    // pixels), at least of a 1280x720 one.
    static qint64 boundFor(const QList<QSize> &screens);
    // Each screen's size in device pixels.
    static QList<QSize> screenPixels();

    // The image when it is in memory, else a null image. Never touches disk or
    // network, so a painting delegate can call it on every paint.
    QImage cached(const QUrl &url) const;
    // Starts loading when the image is not in memory; ends in loaded() or failed(),
    // always on a later turn of the event loop. shownPixels: the largest size the image is
    // drawn at, in device pixels (the size shown × the device pixel ratio). A larger picture
    // is decoded down to the least size that covers it, keeping its shape; one asked for
    // later at more pixels (a window moved to a denser screen) is decoded again from the
    // file. Empty: the picture's own size.
    void request(const QUrl &url, const QSize &shownPixels = {});
    // Whether the image in memory has the pixels to be drawn at shownPixels.
    bool covers(const QUrl &url, const QSize &shownPixels) const;
    // The image at its own size, or a null image when it cannot be had or the cache goes
    // before it settles.
    QCoro::Task<QImage> get(QUrl url);

    static bool isAllowed(const QUrl &url);
    // What a picture shown at `logical` pixels needs on the densest screen there is (for a
    // widget asking before it knows its screen), rounded up to whole pixels.
    static QSize shownPixels(const QSizeF &logical);
    // The same on a device of that ratio, rounded up to a step of `step` pixels so that a
    // size that grows a little as a window is resized asks for no new decode each time.
    static QSize shownPixels(const QSizeF &logical, qreal devicePixelRatio, int step = 1);
    // Where the file for url lives; empty without a disk folder.
    QString diskPath(const QUrl &url) const;

    qint64 memoryLimit() const { return m_memory.maxCost(); }
    void setMemoryLimit(qint64 bytes) { m_memory.setMaxCost(bytes); }
    qint64 memoryUsage() const { return m_memory.totalCost(); }
    // A failed address is not asked again for this long (default one minute).
    void setRetryDelay(int ms) { m_retryDelayMs = ms; }

    qint64 diskLimit() const { return m_diskLimit; }
    // Trims the folder at once (on a worker) when it holds more.
    void setDiskLimit(qint64 bytes);
    // The folder's bytes as of the last trim plus what was written since.
    qint64 diskUsage() const { return m_diskBytes; }

    // Counters for tests and benchmarks.
    int downloadCount() const { return m_downloads; }
    int decodeCount() const { return m_decodes; }
    int trimCount() const { return m_trims; }

signals:
    void loaded(const QUrl &url);
    void failed(const QUrl &url);
    // Either of the two above; image is null on failure.
    void finished(const QUrl &url, const QImage &image);
    // A trim of the disk folder ended; diskUsage() is what it left.
    void diskTrimmed();

private:
    // A get() suspended until its address settles.
    struct Waiter {
        std::coroutine_handle<> handle;
        QImage image;
    };

    QCoro::Task<> loadFromDisk(QUrl url, QString path);
    // After a decode for `bound`: asks again when a larger size was asked for meanwhile.
    void decodeAgainIfOutgrown(const QUrl &url, const QSize &bound);
    void download(const QUrl &url);
    QCoro::Task<> onReplyFinished(QNetworkReply *reply, QUrl url);
    void keep(const QUrl &url, const QImage &image, const QSize &reducedFor);
    void wrote(qint64 bytes);
    QCoro::Task<> trimDisk();
    void settleLater(const QUrl &url, const QImage &image);
    void settle(const QUrl &url, const QImage &image);

    QString m_diskDir;
    QNetworkAccessManager *m_manager;
    mutable QCache<QUrl, QImage> m_memory; // cost: decoded bytes
    // The largest size asked for each address (an invalid size: the picture's own), and the
    // size an image in memory was decoded down to cover (none: its own size).
    QHash<QUrl, QSize> m_wanted;
    QHash<QUrl, QSize> m_decodedFor;
    // Guarded: at the end of a run the manager (and its replies) may go first.
    QHash<QUrl, QPointer<QNetworkReply>> m_inFlight;
    QSet<QUrl> m_decoding; // read from disk or decoded on a worker now
    QHash<QUrl, QList<Waiter *>> m_waiters;
    QHash<QUrl, qint64> m_failedAt; // m_clock time of the last failure
    QElapsedTimer m_clock;
    int m_retryDelayMs = 60000;
    qint64 m_diskLimit = kDefaultDiskLimit;
    qint64 m_diskBytes = 0;
    bool m_trimming = false;
    bool m_trimAgain = false;
    int m_downloads = 0;
    int m_decodes = 0;
    int m_trims = 0;
};
