#pragma once
// Sends the contents of raw files the platform knows only by their local paths: one way's
// files (StartUploadNewRaw) or all waiting ways one after another (StartAllUpload). One for
// the run, owned by the application root; its notices are the root's to show. Every
// running upload has a progress row (the way's id, or kAllUpload for the run through all
// ways) that RawProgressList shows with its throughput and time left.
//
// cancelUpload() is the stop: no further file and no further way starts, the file on the
// wire is finished; it holds for the rest of the run. cancel(wayId) ends one way's
// upload within one chunk.

#include "api/TransferMeter.h"
#include "common/ScreenState.h"
#include "records/RawItem.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QPointer>
#include <chrono>
#include <optional>

class ChunkTransfer;
class QTimer;

struct RawProgress {
    QString wayId;
    QString label;
    double value = 0; // 0 to 1
    // The file on the wire now; total 0 when none is.
    qint64 sent = 0;
    qint64 total = 0;
    double bytesPerSecond = 0;
    std::optional<qint64> secondsLeft;

    bool operator==(const RawProgress &) const = default;
};

class RawProvider : public ScreenState {
    Q_OBJECT
public:
    static inline const QString kAllUpload = QStringLiteral("All_Upload");

    struct Options {
        // The first pause before a refused chunk goes again (it doubles each time).
        std::chrono::milliseconds chunkPause{1000};
        std::chrono::milliseconds requestTimeout{50000};
    };

    explicit RawProvider(QObject *parent = nullptr);
    ~RawProvider() override;

    // The holder of the run; null before the root made it.
    static RawProvider *instance();
    static void setInstance(RawProvider *provider);

    // Sends the files of one way; false when it refused to start (a file missing, the way
    // already on its way).
    QCoro::Task<bool> StartUploadNewRaw(QString wayId, QList<RawItem> items);
    // Sends the files of every waiting way, one way after another.
    QCoro::Task<> StartAllUpload();
    void cancelUpload();
    // Ends one way's upload: the chunk on the wire is dropped, no further file goes.
    void cancel(const QString &wayId);

    QList<RawProgress> progress() const { return m_progress; }
    int total() const { return m_total; }
    bool stopped() const { return m_stop; }
    bool busy(const QString &wayId) const { return m_ways.contains(wayId); }

    void setOptions(Options options) { m_options = options; }

signals:
    void changed();
    // One way's upload ended; sent counts the files that arrived.
    void wayEnded(const QString &wayId, int sent, int files);
    // The run through all ways ended.
    void allEnded();

private:
    struct Way {
        QPointer<ChunkTransfer> transfer;
        bool cancelled = false;
        TransferMeter meter;
        bool metering = false;
    };
    enum class FileEnd { Sent, Abandoned, WayEnds };

    QCoro::Task<FileEnd> uploadFile(QString path, QJsonObject upload, QString wayId, QString rawId, int index,
                                    int files);
    bool addProgress(const QString &wayId, const QString &label);
    void updateProgress(const QString &wayId, const std::function<void(RawProgress &)> &change);
    void removeProgress(const QString &wayId);
    void tick();

    QList<RawProgress> m_progress;
    QHash<QString, Way *> m_ways;
    int m_total = 0;
    bool m_stop = false;
    bool m_allRunning = false;
    Options m_options;
    QElapsedTimer m_clock;
    QTimer *m_ticker;
};
