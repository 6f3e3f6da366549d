#pragma once
// One upload of a new way, run by the upload queue (PostProvider) when its turn comes:
//
//   tool check -> create the way (POST /way/add) -> refused: end
//     -> image preview: send it as it is
//     -> video preview: probe its duration, cut the poster, convert it (watermarked VP9)
//        -> send the preview, then the poster
//     -> register each raw file (their contents go later, from the raw upload)
//   -> end: the working files go, also on failure and cancel
//
// The job tells the user what happens through notices and the queue its progress (0 to 1)
// and its bytes on the wire. cancel() ends it at once: a running tool is ended, the
// transfer stops within one chunk, nothing further is sent.

#include "pages/upload/QueueJob.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <chrono>

class ChunkTransfer;
class CustomFFmpegCli;
class QTimer;

class PostJob : public QueueJob {
    Q_OBJECT
public:
    struct Request {
        QString preview;  // the preview file picked in the form
        QStringList raws; // the raw files, full paths, in the order picked
        QJsonObject body; // the form's body for /way/add
        QStringList keyOrder;
    };
    struct Options {
        // The two pauses around each raw file's registration.
        std::chrono::milliseconds rawPause{1000};
        // The first pause before a chunk is sent again (it doubles each time).
        std::chrono::milliseconds chunkPause{1000};
        std::chrono::milliseconds requestTimeout{50000};
        // Where the media tools write; empty: the application's working folder.
        QString workingFolder;
    };

    PostJob(int id, Request request, Options timing, QObject *parent = nullptr);
    ~PostJob() override;

    // Its steps: the raw files plus one.
    int steps() const override { return int(m_request.raws.size()) + 1; }
    QCoro::Task<bool> run() override;
    void cancel() override;

    // The preview's duration as minutes and seconds ("02:05", "62:05"); empty when the
    // probe gave no number.
    static QString GetDateTime(const QString &probedSeconds);
    // The text after the last "." of the file's name, case kept; empty without one.
    static QString extension(const QString &path);

    const Request &request() const { return m_request; }

signals:
    // The server did not create the way (an error or a refusal): nothing of it is there.
    void notCreated();

private:
    QCoro::Task<bool> sendPreviewFile(QString path, QString wayId, QString kind, double from, double step,
                                      QJsonValue time);
    QCoro::Task<bool> registerRaw(QString path, QString wayId, int index, int total);
    QCoro::Task<bool> wait(std::chrono::milliseconds length);
    void setValue(double value);
    void say(const QString &text, int seconds, SnackKind kind = SnackKind::Info);
    QString headed(const QString &text) const;

    Request m_request;
    Options m_options;
    int m_count = 1;
    CustomFFmpegCli *m_runner;
    QPointer<ChunkTransfer> m_transfer;
    QTimer *m_pause;
};
