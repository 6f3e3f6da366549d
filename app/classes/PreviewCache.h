#pragma once
// The way previews downloaded this run, as files the player loops from. The player
// opens its source again at the end of every loop; from the network that is one more
// download of the whole preview a loop, from here it is a read of a local file. A page
// opened again within the run finds its preview here too.
//
// At most kMaxEntries previews and kMaxBytes are kept; the least recently used one
// that no page plays goes first, file and all. The files live in a folder of their own
// under the per-user cache folder and are removed when the cache ends (at exit); the
// folders a run left behind when it was killed go when the next run starts.

#include <QCoro/QCoroTask>
#include <QHash>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>
#include <optional>

class QNetworkAccessManager;

class PreviewCache : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxEntries = 4;
    static constexpr qint64 kMaxBytes = 256ll * 1024 * 1024;

    // baseDir: where the cache makes its folder. manager null: the shared HTTP client.
    explicit PreviewCache(const QString &baseDir, QNetworkAccessManager *manager = nullptr,
                          QObject *parent = nullptr);
    ~PreviewCache() override;

    // The app-wide cache, its folder in the per-user cache folder.
    static PreviewCache &shared();

    // Only http(s) addresses are downloaded; others are played as they stand.
    static bool isCachable(const QUrl &url);

    // The local file of url, downloaded once and shared by concurrent askers; none when
    // it cannot be had or kept (a failed download, a preview past the bound, no folder).
    QCoro::Task<std::optional<QString>> file(QUrl url);

    // A page plays url: its file is kept while at least one page holds it.
    void hold(const QUrl &url);
    void release(const QUrl &url);

    void setLimits(int maxEntries, qint64 maxBytes);
    // Forgets every preview and removes the files (downloads under way end with none).
    void clear();

    int entryCount() const;
    qint64 bytes() const;
    // Downloads started, for tests and benchmarks.
    int downloadCount() const { return m_downloads; }

signals:
    // A download of url ended, kept or not.
    void settled(const QUrl &url);

private:
    struct Entry {
        QString path;
        qint64 bytes = 0;
        quint64 lastUse = 0;
        bool ready = false;
    };

    QCoro::Task<> download(QUrl url, QString path);
    void evict(const QUrl &keep = QUrl());
    void drop(const QUrl &url);
    QString pathFor(const QUrl &url) const;
    // Removes the folders of runs that ended without removing them.
    void removeLeftovers(const QString &baseDir) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    // Held while this run uses its folder; released before the folder goes.
    std::unique_ptr<QLockFile> m_lock;
    QNetworkAccessManager *m_manager;
    QHash<QUrl, Entry> m_entries;
    QHash<QUrl, int> m_holds;
    quint64 m_clock = 0;
    int m_maxEntries = kMaxEntries;
    qint64 m_maxBytes = kMaxBytes;
    int m_downloads = 0;
    int m_generation = 0;
};
