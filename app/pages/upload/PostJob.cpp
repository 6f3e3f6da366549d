/*
 * Publishes one way: creates it on the server, prepares the preview with the media tool if it is a
 * video, uploads the preview and its poster in chunks, then registers the raw files one by one.
 * run() drives these steps and stops at the first that fails. The job can be cancelled or deleted
 * during a wait, so the coroutines hold a QPointer to it and test it, and the cancel mark, before
 * going on. Progress is split into m_count equal steps, one for the preview and one for each raw
 * file.
 */
#include "PostJob.h"

#include "api/ApiPostBloc.h"
#include "api/ChunkTransfer.h"
#include "api/endpoints/Upload.h"
#include "common/FilePrivate.h"
#include "common/Log.h"
#include "generated/S.h"
#include "mediatools/CustomFFmpegCli.h"
#include "pages/upload/RegisteredRawFiles.h"
#include "records/WayUploadRequest.h"

#include <QCoro/QCoroSignal>
#include <QFileInfo>
#include <QTime>
#include <QTimer>
#include <cmath>

namespace {
namespace LORVANS_UNITY_ID {

// Braced lists are built here, outside the coroutines: GCC 12 miscompiles them there.
double mebibytes(qint64 bytes) {
    // 1572864 bytes give 1.5; the fraction is kept.
    return double(bytes) / 1024.0 / 1024.0;
}

QJsonObject previewBody(const QString &wayId, const QString &kind, const QString &format, qint64 size,
                        const QString &path, const QJsonValue &time) {
    return {{QStringLiteral("way_id"), wayId},    {QStringLiteral("select_content"), kind},
            {QStringLiteral("format"), format},   {QStringLiteral("file_size"), mebibytes(size)},
            {QStringLiteral("local_link"), path}, {QStringLiteral("time"), time}};
}

// Lists the keys of previewBody() in sending order, since QJsonObject sorts its own. A key added
// to one belongs in the other too.
QStringList previewOrder() {
    return {QStringLiteral("way_id"),    QStringLiteral("select_content"), QStringLiteral("format"),
            QStringLiteral("file_size"), QStringLiteral("local_link"),     QStringLiteral("time")};
}

ChunkTransfer::File previewFile(const QString &path, const QJsonObject &upload, const QString &kind,
                                const QString &wayId, const QString &format) {
    // Going through QVariant accepts an upload_id that is a number as well as one that is a
    // string; QJsonValue::toString() alone would give an empty text for a number.
    return {path,
            upload.value(QStringLiteral("upload_id")).toVariant().toString(),
            upload.value(QStringLiteral("file_key")).toVariant().toString(),
            {{QStringLiteral("select_content"), kind},
             {QStringLiteral("way_id"), wayId},
             {QStringLiteral("format"), format}},
            {{QStringLiteral("select_content"), kind},
             {QStringLiteral("way_id"), wayId},
             {QStringLiteral("format"), format},
             {QStringLiteral("local_link"), path}}};
}

// index counts from 0 while total is the full count, so the last of three files is sent as 2 of 3.
QJsonObject rawBody(const QString &wayId, int index, int total, const QString &format, qint64 size,
                    const QString &path) {
    return {{QStringLiteral("way_id"), wayId},    {QStringLiteral("select_content"), QStringLiteral("raw")},
            {QStringLiteral("select_id"), index}, {QStringLiteral("raw_count"), total},
            {QStringLiteral("format"), format},   {QStringLiteral("file_size"), mebibytes(size)},
            {QStringLiteral("local_link"), path}};
}

QStringList rawOrder() {
    return {QStringLiteral("way_id"),    QStringLiteral("select_content"), QStringLiteral("select_id"),
            QStringLiteral("raw_count"), QStringLiteral("format"),         QStringLiteral("file_size"),
            QStringLiteral("local_link")};
}

} // namespace LORVANS_UNITY_ID
} // namespace

PostJob::PostJob(int id, Request request, Options timing, QObject *parent)
    : QueueJob(id, parent)
    , m_request(std::move(request))
    , m_options(timing)
    , m_runner(new CustomFFmpegCli(this))
    , m_pause(new QTimer(this)) {
    m_pause->setSingleShot(true);
    if (!m_options.workingFolder.isEmpty())
        m_runner->setWorkingFolder(m_options.workingFolder);
    // With three raw files m_count is 4, so 50 percent of a tool's work shows as 0.125. run() sets
    // m_count before it starts the tool.
    connect(m_runner, &CustomFFmpegCli::progress, this, [this](const FFMPEGStatus &status) {
        // The poster cut and the conversion each fill the first step from 0.
        if (status.status == FFMPEGProgressStatus::started && status.percent)
            setValue(*status.percent / 100.0 / m_count);
    });
}

PostJob::~PostJob() {
    // The mark comes first: a QPointer to the job is not yet null while this destructor runs, so a
    // coroutine resumed by the runner's cancel() would be stopped by cancelled() alone.
    markCancelled();
    m_runner->cancel();
    m_runner->clear();
}

// Formats a length in seconds as minutes and seconds: "3725.9" gives "62:05", because hours stay
// within the minutes. Text that is not a finite number of zero or more gives a null string, which
// run() sends as JSON null.
QString PostJob::GetDateTime(const QString &probedSeconds) {
    bool ok = false;
    const double seconds = probedSeconds.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds < 0)
        return {};
    // Whole microseconds past midnight; whole days are lost, fractions of a second dropped.
    const qint64 micros = qint64(std::llround(seconds * 1e6)) % (24ll * 3600 * 1000000);
    const qint64 wholeSeconds = micros / 1000000;
    const qint64 minutes = wholeSeconds / 60;
    return QStringLiteral("%1:%2")
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(wholeSeconds % 60, 2, 10, QLatin1Char('0'));
}

// The part after the last dot of the file name, without the dot and with its case kept: "a.tar.gz"
// gives "gz", "clip" gives nothing. Dots in folder names do not count.
QString PostJob::extension(const QString &path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1);
}

void PostJob::cancel() {
    // Only the first cancel acts; repeated calls return here.
    if (!markCancelled())
        return;
    m_runner->cancel();
    if (m_transfer)
        m_transfer->cancel();
    // A stopped timer would never time out, so a running pause is restarted at zero and ends on
    // the next pass of the event loop.
    if (m_pause->isActive())
        m_pause->start(0);
    emit woken();
}

void PostJob::setValue(double value) {
    emit valueChanged(std::clamp(value, 0.0, 1.0));
}

void PostJob::say(const QString &text, int seconds, SnackKind kind) {
    // A cancelled job stays silent, whichever step notices the cancel.
    if (!cancelled())
        tell(text, seconds, kind);
}

QString PostJob::headed(const QString &text) const {
    return QStringLiteral("id = %1 \n").arg(id()) + text;
}

// Pauses the job without blocking the window. True means the full time passed and the job may go
// on; false means it was cancelled or deleted, and the caller must stop without touching members.
QCoro::Task<bool> PostJob::wait(std::chrono::milliseconds length) {
    QPointer<PostJob> self(this);
    if (cancelled())
        co_return false;
    // The timer can fire only from the event loop, so starting it before the wait is set up loses
    // no timeout, even for a length of zero.
    m_pause->start(length);
    Wake wake(this, m_pause, &QTimer::timeout);
    co_await wake;
    co_return self && !cancelled();
}

QCoro::Task<bool> PostJob::run() {
    QPointer<PostJob> self(this);
    const S *s = S::current();
    m_count = int(m_request.raws.size()) + 1;

    const auto check = co_await m_runner->checkInstallFFMPEG();
    if (!self || cancelled())
        co_return false;
    if (check) {
        qCInfo(lcUpload).noquote() << "FFMPEG установлен: версия " + check.value();
        say(s->ffmpeg_installed(check.value()), 2);
    } else {
        // The job goes on: an image preview needs no tool.
        say(check.error().text(), 4, SnackKind::Error);
    }

    // The job waits for the machine or for a cancel, whichever comes first.
    QCoro::Task<std::optional<ApiState>> creating =
        postAndWait(Endpoints::Upload::createWay(m_request.body, m_request.keyOrder));
    const std::optional<ApiState> answered = co_await creating;
    if (!self || !answered)
        co_return false;
    const ApiState &state = *answered;
    // From here until the way's identifier is known, each failure emits notCreated(). Later
    // failures only return false, since the way then exists on the server.
    if (const ApiErrorState *error = state.get<ApiErrorState>()) {
        say(error->message, 4, SnackKind::Error);
        emit notCreated();
        co_return false;
    }
    const WayUploadRequest *answer = state.answer<WayUploadRequest>();
    if (!answer) {
        emit notCreated();
        co_return false;
    }
    if (!answer->wayId()) {
        say(answer->info(), 3, SnackKind::Error);
        emit notCreated();
        co_return false;
    }
    const QString wayId = *answer->wayId();
    say(headed(s->upload_preview()), 3);
    setValue(0);

    const QString ext = extension(m_request.preview);
    QString toSend = m_request.preview;
    // An extension found in both lists counts as an image and is sent without conversion.
    const bool video = !answer->imageFormats().contains(ext) && answer->videoFormats().contains(ext);
    // The accepted formats come with the answer that creates the way, so the preview's type cannot
    // be checked any earlier.
    if (!answer->imageFormats().contains(ext) && !video) {
        say(s->o_error_formats() + QStringLiteral(" | ") + ext, 4, SnackKind::Error);
        co_return false;
    }
    if (video) {
        qCInfo(lcUpload) << "Старт";
        const QString source = m_request.preview;
        QCoro::Task<Result<QString, MediaToolError>> probing = m_runner->getTimeVideo(source);
        auto made = co_await probing;
        if (!self || cancelled())
            co_return false;
        // made carries the outcome along the chain of probing, cutting the poster and converting.
        // Once one step fails the next are skipped, and its error is the one shown below.
        if (made) {
            QCoro::Task<Result<QString, MediaToolError>> cutting = m_runner->runGetImageFromVideo(source);
            made = co_await cutting;
            if (!self || cancelled())
                co_return false;
        }
        if (made) {
            QCoro::Task<Result<QString, MediaToolError>> converting = m_runner->runConvertVideo(source);
            made = co_await converting;
            if (!self || cancelled())
                co_return false;
        }
        if (!made) {
            say(made.error().text(), 4, SnackKind::Error);
            co_return false;
        }
        // The last step's value replaces the chosen file: the converted video is uploaded, not the
        // source.
        toSend = made.value();
        qCInfo(lcUpload).noquote() << "Конец = " + toSend;
    }

    const QString time = GetDateTime(m_runner->time());
    const double step = 1.0 / m_count;
    const QJsonValue timeValue = time.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(time);
    const QString previewKind = QStringLiteral("preview");
    // A video shares the first step between two uploads. With m_count at 4, the preview fills 0 to
    // 0.225 and the poster 0.225 to 0.25; an image fills 0 to 0.25 alone.
    const double previewStep = video ? step * 0.9 : step;
    QCoro::Task<bool> sendingPreview = sendPreviewFile(toSend, wayId, previewKind, 0, previewStep, timeValue);
    // False also covers a job that was deleted meanwhile, so nothing of it may be used after this
    // return.
    if (!co_await sendingPreview)
        co_return false;
    if (video) {
        const QString posterKind = QStringLiteral("poster");
        const QString poster = m_runner->imgPreview();
        QCoro::Task<bool> sendingPoster =
            sendPreviewFile(poster, wayId, posterKind, step * 0.9, step * 0.1, QJsonValue(QJsonValue::Null));
        if (!co_await sendingPoster)
            co_return false;
    }
    if (!self || cancelled())
        co_return false;
    say(headed(s->upload_raw()), 2);

    // Kept before the server hears of them: only files this client registered are ever sent.
    QCoro::Task<> remembering = RegisteredRawFiles::add(m_request.raws);
    co_await remembering;
    if (!self || cancelled())
        co_return false;
    const int raws = int(m_request.raws.size());
    for (int i = 0; i < raws; ++i) {
        const QString raw = m_request.raws.at(i);
        QCoro::Task<bool> registering = registerRaw(raw, wayId, i, raws);
        if (!co_await registering)
            co_return false;
        QCoro::Task<bool> before = wait(m_options.rawPause);
        if (!co_await before)
            co_return false;
        // The preview took the first step, so raw file i completes step i + 2: with three files
        // the bar goes to 0.5, 0.75 and 1.
        setValue(double(i + 2) / m_count);
        QCoro::Task<bool> after = wait(m_options.rawPause);
        if (!co_await after)
            co_return false;
        say(headed(s->upload_raw() + QStringLiteral(" ") + QString::number(i)), 3);
    }
    say(headed(s->upladed_way()), 3, SnackKind::Success);
    co_return true;
}

// Uploads one file as preview or poster, mapping its bytes onto the progress range that begins at
// from and is step long. Parameters are taken by value because the coroutine outlives the call
// expression, and references could dangle after the first suspension.
QCoro::Task<bool> PostJob::sendPreviewFile(QString path, QString wayId, QString kind, double from,
                                           double step, QJsonValue time) {
    QPointer<PostJob> self(this);
    const QFileInfo info(path);
    // Checked just before sending, since the file may have been moved or deleted while the job
    // waited in the queue.
    if (!info.isFile()) {
        say(S::current()->upload_file_gone(path), 4, SnackKind::Error);
        co_return false;
    }
    const QString format = extension(path);
    const QJsonObject body = LORVANS_UNITY_ID::previewBody(wayId, kind, format, info.size(), path, time);
    const QStringList order = LORVANS_UNITY_ID::previewOrder();
    auto *transfer =
        new ChunkTransfer(QStringLiteral("/way/upload/"), ChunkTransfer::kPreviewChunkSize, this);
    // Lets cancel() reach the transfer that is running now.
    m_transfer = transfer;
    transfer->setTimeout(m_options.requestTimeout);
    transfer->setFirstPause(m_options.chunkPause);
    connect(transfer, &ChunkTransfer::resending, this,
            [this](const QString &text) { say(text, 4, SnackKind::Error); });
    connect(transfer, &ChunkTransfer::progress, this, [this, from, step](qint64 sent, qint64 total) {
        emit transferProgress(sent, total);
        // With from 0 and step 0.225, half of the bytes sent gives 0.1125. The test avoids
        // dividing by a total of zero.
        if (total > 0)
            setValue(from + step * double(sent) / double(total));
    });
    QCoro::Task<Result<QJsonObject, TransferFailure>> creating = transfer->create(body, order);
    const auto created = co_await creating;
    if (!self || cancelled())
        co_return false;
    if (!created) {
        say(created.error().text, 4, SnackKind::Error);
        co_return false;
    }
    const QJsonObject upload = created.value();
    ChunkTransfer::File file = LORVANS_UNITY_ID::previewFile(path, upload, kind, wayId, format);
    QCoro::Task<std::optional<TransferFailure>> sending = transfer->send(std::move(file));
    const auto failure = co_await sending;
    // Only deletion is tested here, so a cancelled job still resets its byte counters and releases
    // the transfer below.
    if (!self)
        co_return false;
    emit transferProgress(0, 0);
    transfer->deleteLater();
    if (failure) {
        if (failure->kind != TransferFailure::Kind::Cancelled)
            say(failure->text, 4, SnackKind::Error);
        co_return false;
    }
    // A cancel that came while the last bytes went out still ends the job, although the file has
    // arrived.
    co_return !cancelled();
}

// Tells the server about one raw file: its number, format, size and path. Only create() is called,
// never send(), so none of the file's content leaves the machine here.
QCoro::Task<bool> PostJob::registerRaw(QString path, QString wayId, int index, int total) {
    QPointer<PostJob> self(this);
    qCInfo(lcUpload).noquote() << path;
    const QFileInfo info(path);
    const QJsonObject body =
        LORVANS_UNITY_ID::rawBody(wayId, index, total, extension(path), info.size(), path);
    const QStringList order = LORVANS_UNITY_ID::rawOrder();
    auto *transfer =
        new ChunkTransfer(QStringLiteral("/way/upload/"), ChunkTransfer::kPreviewChunkSize, this);
    m_transfer = transfer;
    transfer->setTimeout(m_options.requestTimeout);
    QCoro::Task<Result<QJsonObject, TransferFailure>> creating = transfer->create(body, order);
    const auto created = co_await creating;
    if (!self)
        co_return false;
    // The outcome is already held in created, so the transfer is released before the checks,
    // whichever way they end.
    transfer->deleteLater();
    if (cancelled())
        co_return false;
    if (!created) {
        say(created.error().text, 4, SnackKind::Error);
        co_return false;
    }
    co_return true;
}
