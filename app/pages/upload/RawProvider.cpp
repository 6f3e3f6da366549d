/*
 * Sends the raw files of ways to the server in chunks and keeps one progress row per upload.
 * StartUploadNewRaw() checks a way's files, then creates and sends one transfer per file through
 * uploadFile(); StartAllUpload() keeps asking the server for the next way and runs each through
 * the same path. A Way in m_ways marks a running upload and holds its cancel flag, current
 * transfer and meter. The coroutines test a guard after each wait, because the provider may be
 * gone by then. m_stop ends work between files and ways, while cancel() on one way also interrupts
 * its transfer.
 */
#include "RawProvider.h"

#include "api/ApiPostBloc.h"
#include "api/ChunkTransfer.h"
#include "api/endpoints/RawUpload.h"
#include "common/Log.h"
#include "generated/S.h"
#include "mediatools/CustomFFmpegCli.h"
#include "pages/upload/RegisteredRawFiles.h"

#include <QCoro/QCoroSignal>
#include <QFileInfo>
#include <QTimer>

namespace {
namespace LORVANS_UNITY_ID {

RawProvider *g_instance = nullptr;

// Braced lists are built here, outside the coroutines: GCC 12 miscompiles them there.
QJsonObject createBody(const QString &wayId, const QString &rawId, const QString &metadata) {
    return {{QStringLiteral("way_id"), wayId},
            {QStringLiteral("raw_id"), rawId},
            {QStringLiteral("select_content"), QStringLiteral("raw")},
            {QStringLiteral("metadata"), metadata}};
}

QStringList createOrder() {
    return {QStringLiteral("way_id"), QStringLiteral("raw_id"), QStringLiteral("select_content"),
            QStringLiteral("metadata")};
}

ChunkTransfer::File rawFile(const QString &path, const QJsonObject &upload, const QString &wayId,
                            const QString &rawId) {
    // The ids are read through QVariant so that a JSON number works as well as a string: 17 gives
    // "17", a missing field an empty string. The way id in the server's answer goes first and the
    // caller's fills in when it is empty; the last object keeps the caller's id in either case.
    const QString uploadWay = upload.value(QStringLiteral("way_id")).toVariant().toString();
    return {path,
            upload.value(QStringLiteral("upload_id")).toVariant().toString(),
            upload.value(QStringLiteral("file_key")).toVariant().toString(),
            {{QStringLiteral("way_id"), uploadWay.isEmpty() ? wayId : uploadWay},
             {QStringLiteral("raw_id"), rawId}},
            {{QStringLiteral("way_id"), wayId}, {QStringLiteral("raw_id"), rawId}}};
}

// Without a loaded translation the fallback text is used with the argument appended, so a fallback
// has to end with its own separator.
QString say(QString (S::*text)(const QString &) const, const QString &argument, const QString &fallback) {
    const S *s = S::current();
    return s ? (s->*text)(argument) : fallback + argument;
}

} // namespace LORVANS_UNITY_ID
} // namespace

RawProvider::RawProvider(QObject *parent)
    : ScreenState(parent)
    , m_ticker(new QTimer(this)) {
    // One clock serves the meters of all ways; they are given its elapsed time with each count.
    m_clock.start();
    // Throughput and time left move on while a transfer stalls.
    m_ticker->setInterval(1000);
    connect(m_ticker, &QTimer::timeout, this, &RawProvider::tick);
}

RawProvider::~RawProvider() {
    if (LORVANS_UNITY_ID::g_instance == this)
        LORVANS_UNITY_ID::g_instance = nullptr;
    // The Way records are plain structs that no QObject parent deletes. A coroutine still waiting
    // finds its guard empty and returns without touching its Way.
    qDeleteAll(m_ways);
}

RawProvider *RawProvider::instance() {
    return LORVANS_UNITY_ID::g_instance;
}

void RawProvider::setInstance(RawProvider *provider) {
    LORVANS_UNITY_ID::g_instance = provider;
}

// Returns false when the start was refused and true when the upload ran, even if files failed or
// it was cancelled; wayEnded carries how many arrived. With three files of which one is abandoned,
// it reports 2 of 3 and the result is true.
QCoro::Task<bool> RawProvider::StartUploadNewRaw(QString wayId, QList<RawItem> items) {
    QPointer<RawProvider> self(this);
    m_total = int(items.size());
    emit changed();
    QCoro::Task<QSet<QString>> readingRegistered = RegisteredRawFiles::all();
    const QSet<QString> registered = co_await readingRegistered;
    if (!self)
        co_return false;
    // The whole list is checked before anything is sent, so a single unregistered or absent file
    // refuses the way and leaves no half-sent upload.
    for (const RawItem &item : std::as_const(items)) {
        if (!registered.contains(item.localLink())) {
            if (!m_ways.contains(wayId))
                removeProgress(wayId);
            tell(LORVANS_UNITY_ID::say(&S::raw_file_not_registered, item.localLink(),
                                       QStringLiteral("Файл не зарегистрирован этим клиентом: ")),
                 6);
            co_return false;
        }
        if (!QFileInfo(item.localLink()).isFile()) {
            // A way on its way keeps its row: this start is the one refused.
            if (!m_ways.contains(wayId))
                removeProgress(wayId);
            tell(LORVANS_UNITY_ID::say(&S::raw_file_not_found, item.localLink(),
                                       QStringLiteral("Файл не найден: ")),
                 4);
            co_return false;
        }
    }
    const QString firstLabel = items.isEmpty() ? QString() : items.first().localLink();
    // addProgress() is reached only when the way is not running, and it refuses a second row for
    // the same id. Nothing suspends between this test and the insert below, so two starts of one
    // way cannot both pass.
    if (m_ways.contains(wayId) || !addProgress(wayId, firstLabel)) {
        tell(
            LORVANS_UNITY_ID::say(&S::raw_already_uploading, wayId, QStringLiteral("Файл Уже загружается: ")),
            4);
        co_return false;
    }
    Way *way = new Way;
    m_ways.insert(wayId, way);

    auto *runner = new CustomFFmpegCli(this);
    QCoro::Task<Result<QString, MediaToolError>> checking = runner->checkInstallFFMPEG();
    const auto check = co_await checking;
    if (!self)
        co_return false;
    if (check) {
        qCInfo(lcUpload).noquote() << "FFMPEG установлен: версия " + check.value();
        if (const S *s = S::current())
            tell(s->ffmpeg_installed(check.value()), 2, SnackKind::Info);
    } else {
        // The files go without their metadata report: the report says why.
        tell(check.error().text(), 4, SnackKind::Error);
    }

    const int files = int(items.size());
    int sent = 0;
    // m_stop is looked at only between files: a stop during the second of five lets that file
    // finish and leaves out the other three. A cancelled way leaves the loop earlier, through the
    // breaks inside.
    for (int j = 0; j < files && !m_stop && !way->cancelled; ++j) {
        const RawItem item = items.at(j);
        const QString path = item.localLink();
        QCoro::Task<QString> probing = runner->getMetaData(path);
        const QString metadata = co_await probing;
        if (!self)
            co_return false;
        // A cancel during the probe had no transfer of this file to end; it only set the flag, so
        // the flag is tested before one is made.
        if (way->cancelled)
            break;
        auto *transfer =
            new ChunkTransfer(QStringLiteral("/way/raw-upload/"), ChunkTransfer::kRawChunkSize, this);
        transfer->setTimeout(m_options.requestTimeout);
        transfer->setFirstPause(m_options.chunkPause);
        // Stored before the first request, so that cancel() can reach the transfer while it is
        // being created. uploadFile() picks it up from here as well.
        way->transfer = transfer;
        const QJsonObject body = LORVANS_UNITY_ID::createBody(wayId, item.uuid(), metadata);
        const QStringList order = LORVANS_UNITY_ID::createOrder();
        QCoro::Task<Result<QJsonObject, TransferFailure>> creating = transfer->create(body, order);
        const auto created = co_await creating;
        if (!self)
            co_return false;
        // A file the server does not take is reported and skipped, and the loop goes on with the
        // next; only a cancel ends the way here.
        if (!created) {
            transfer->deleteLater();
            if (created.error().kind == TransferFailure::Kind::Cancelled)
                break;
            tell(created.error().text, 4);
            continue;
        }
        QCoro::Task<FileEnd> sending = uploadFile(path, created.value(), wayId, item.uuid(), j, files);
        const FileEnd end = co_await sending;
        if (!self)
            co_return false;
        transfer->deleteLater();
        if (end == FileEnd::Sent)
            ++sent;
        // Abandoned concerns this file alone and lets the loop go on; WayEnds leaves the remaining
        // files unsent.
        if (end == FileEnd::WayEnds)
            break;
    }
    runner->deleteLater();
    // Out of the map before it is deleted: tick(), cancel() and the transfer's callbacks look ways
    // up there and must not find a freed one. By the time wayEnded goes out, the same way can be
    // started again.
    m_ways.remove(wayId);
    delete way;
    removeProgress(wayId);
    emit wayEnded(wayId, sent, files);
    co_return true;
}

// Sends one file over the transfer stored in the way and turns its outcome into what the caller's
// loop does next. The connections belong to this file's transfer, which the caller deletes
// afterwards, so they do not pile up from file to file.
QCoro::Task<RawProvider::FileEnd> RawProvider::uploadFile(QString path, QJsonObject upload, QString wayId,
                                                          QString rawId, int index, int files) {
    QPointer<RawProvider> self(this);
    Way *way = m_ways.value(wayId);
    ChunkTransfer *transfer = way ? way->transfer.data() : nullptr;
    if (!transfer)
        co_return FileEnd::Abandoned;
    const S *s = S::current();
    const QString finalLabel =
        QString::number(index) + QStringLiteral(" ") + (s ? s->video() : QStringLiteral("Video"));
    const qint64 size = QFileInfo(path).size();
    const int chunks = ChunkTransfer::chunkCount(size, ChunkTransfer::kRawChunkSize);
    int accepted = 0;
    // i counts from 0: with three chunks the label reads "1/3", then "2/3", and the last chunk
    // brings the final label. accepted lives in this coroutine's frame and is compared with chunks
    // once the transfer has ended.
    connect(transfer, &ChunkTransfer::chunkAccepted, this,
            [this, wayId, finalLabel, &accepted](int i, int n) {
                accepted = i + 1;
                const QString label = i + 1 == n ? finalLabel : QStringLiteral("%1/%2").arg(i + 1).arg(n);
                updateProgress(wayId, [&label](RawProgress &p) { p.label = label; });
            });
    connect(transfer, &ChunkTransfer::resending, this, [this, chunks](const QString &text, int i) {
        qCInfo(lcUpload).noquote() << QStringLiteral("Чанк %1/%2 будет Повторно загружен").arg(i).arg(chunks);
        tell(text, 4);
    });
    connect(transfer, &ChunkTransfer::progress, this, [this, wayId, index, files](qint64 done, qint64 all) {
        Way *w = m_ways.value(wayId);
        if (!w)
            return;
        // metering is cleared after each file, so a following file of exactly the same size still
        // gets a fresh meter.
        if (!w->metering || all != w->meter.total()) {
            w->meter.start(all, m_clock.elapsed());
            w->metering = true;
        }
        w->meter.add(done, m_clock.elapsed());
        if (!m_ticker->isActive())
            m_ticker->start();
        // Each file takes an equal share of the bar, whatever its size: half of the second of four
        // files gives (1 + 0.5) / 4 = 0.375. An empty file counts as done, which also avoids
        // dividing by zero.
        const double part = all > 0 ? double(done) / double(all) : 1.0;
        updateProgress(wayId, [&](RawProgress &p) {
            p.value = std::clamp((index + part) / std::max(files, 1), 0.0, 1.0);
            p.sent = done;
            p.total = all;
            p.bytesPerSecond = w->meter.bytesPerSecond();
            p.secondsLeft = w->meter.secondsLeft();
        });
    });
    // With no chunks there is no accepted chunk to set the final label.
    if (chunks == 0)
        updateProgress(wayId, [&finalLabel](RawProgress &p) { p.label = finalLabel; });

    ChunkTransfer::File file = LORVANS_UNITY_ID::rawFile(path, upload, wayId, rawId);
    QCoro::Task<std::optional<TransferFailure>> sending = transfer->send(std::move(file));
    const std::optional<TransferFailure> failure = co_await sending;
    if (!self)
        co_return FileEnd::WayEnds;
    // The way is looked up again after the wait. With metering off, tick() passes over it and
    // stops the ticker when no other way is sending.
    if (Way *w = m_ways.value(wayId))
        w->metering = false;
    // The bar moves to the end of this file's share even when it failed, since the loop is done
    // with it: the second of four files leaves 0.5. A total of 0 tells the row that nothing is on
    // the wire.
    updateProgress(wayId, [&](RawProgress &p) {
        p.value = std::clamp(double(index + 1) / std::max(files, 1), 0.0, 1.0);
        p.sent = 0;
        p.total = 0;
        p.bytesPerSecond = 0;
        p.secondsLeft.reset();
    });
    if (!failure)
        co_return FileEnd::Sent;
    if (failure->kind == TransferFailure::Kind::Cancelled)
        co_return FileEnd::WayEnds;
    // With 3 chunks, a failure after 2 abandons this file only, while one after all 3 ends the
    // way. A failure of kind File abandons just the file in both cases.
    tell(failure->text, 4);
    // Every chunk went in but the completion failed: the way's upload ends there.
    co_return accepted == chunks && failure->kind != TransferFailure::Kind::File ? FileEnd::WayEnds
                                                                                 : FileEnd::Abandoned;
}

// Asks the server for one way at a time and sends it before asking again. A second call while a
// run is going on returns without starting another loop.
QCoro::Task<> RawProvider::StartAllUpload() {
    QPointer<RawProvider> self(this);
    const S *s = S::current();
    // The row of an ended run may still be there; addProgress() then leaves it, and the loop gives
    // it a new label.
    addProgress(kAllUpload, s ? s->raw_upload_all() : QStringLiteral("Upload All Raw Files"));
    if (m_allRunning)
        co_return;
    m_allRunning = true;
    auto *bloc = new ApiPostBloc(this);
    for (;;) {
        bloc->add(Endpoints::RawUpload::next());
        ApiState state = bloc->state();
        while (state.kind() == ApiState::Kind::Initial || state.kind() == ApiState::Kind::Await) {
            state = co_await qCoro(bloc, &ApiBloc::stateChanged);
            if (!self)
                co_return;
        }
        // A failed request ends the whole run. Like the other breaks it leads to the cleanup below
        // the loop, which lets a later call start again.
        if (const ApiErrorState *error = state.get<ApiErrorState>()) {
            tell(error->message, 4);
            removeProgress(kAllUpload);
            break;
        }
        const QJsonObject answer = state.get<ApiSuccessfulState>()->json;
        // Without a number in info this is 0: the way in this answer is still sent, then the loop
        // ends.
        const int remaining = answer.value(QStringLiteral("info")).toInt();
        const QJsonValue data = answer.value(QStringLiteral("data"));
        auto next = data.isObject() ? RawUploadItem::fromJson(data.toObject())
                                    : Result<RawUploadItem, RecordError>(Unexpected(RecordError()));
        // The stop may have come while the request was under way, so it is tested before the
        // answer is used.
        if (m_stop) {
            // The stop already took the row away; no further way starts.
            removeProgress(kAllUpload);
            break;
        }
        if (!next) {
            // Nothing (readable) left to send: the run is over.
            if (S::current())
                tell(S::current()->raw_all_uploaded(), 4, SnackKind::Success);
            removeProgress(kAllUpload);
            break;
        }
        const QString left = S::current() ? S::current()->raw_remaining(QString::number(remaining))
                                          : QStringLiteral("Осталось %1").arg(remaining);
        updateProgress(kAllUpload, [&left](RawProgress &p) {
            p.label = left;
            p.value = 0;
        });
        // The way gets a row of its own next to the all-ways row. A refused way is only logged,
        // and the loop asks for the next one.
        QCoro::Task<bool> way = StartUploadNewRaw(next.value().uuid(), next.value().raw());
        const bool ran = co_await way;
        if (!self)
            co_return;
        if (!ran)
            qCInfo(lcUpload).noquote() << "Ошибка " + next.value().uuid();
        // Ending here because nothing remains keeps the all-ways row on screen; cancel() takes it
        // away when the user closes it.
        if (remaining <= 0 || m_stop)
            break;
    }
    bloc->deleteLater();
    m_allRunning = false;
    emit allEnded();
}

// Interrupts nothing on the wire: the loops see m_stop before their next file or way.
void RawProvider::cancelUpload() {
    m_stop = true;
    removeProgress(kAllUpload);
    const S *s = S::current();
    tell(s ? s->o_cancel_all_raw_upload()
           : QStringLiteral(
                 "Поток остановлен, дождитесь загрузки полседнего материала и можете закрыть программу"),
         4, SnackKind::Info);
    emit changed();
}

void RawProvider::cancel(const QString &wayId) {
    if (wayId == kAllUpload) {
        // A run that has ended leaves its row until closed; closing it stops nothing.
        if (m_allRunning)
            cancelUpload();
        else
            removeProgress(kAllUpload);
        return;
    }
    // An id without a running upload is ignored, so a late click on a closing row does nothing.
    Way *way = m_ways.value(wayId);
    if (!way)
        return;
    // The flag is set first because the upload loop reads it, and it is all there is to set when
    // no transfer exists yet.
    way->cancelled = true;
    if (way->transfer)
        way->transfer->cancel();
}

// False means the way already has a row, which stays as it is.
bool RawProvider::addProgress(const QString &wayId, const QString &label) {
    for (const RawProgress &p : std::as_const(m_progress))
        if (p.wayId == wayId)
            return false;
    RawProgress row;
    row.wayId = wayId;
    row.label = label;
    m_progress = m_progress + QList<RawProgress>{row};
    emit changed();
    return true;
}

// Runs change on a copy and emits only when the rows differ, so an unknown id or an equal value
// causes no redraw.
void RawProvider::updateProgress(const QString &wayId, const std::function<void(RawProgress &)> &change) {
    QList<RawProgress> next = m_progress;
    for (RawProgress &p : next)
        if (p.wayId == wayId)
            change(p);
    if (next == m_progress)
        return;
    m_progress = next;
    emit changed();
}

void RawProvider::removeProgress(const QString &wayId) {
    QList<RawProgress> next;
    for (const RawProgress &p : std::as_const(m_progress))
        if (p.wayId != wayId)
            next.append(p);
    // Removing a row that is already gone emits nothing. Both the stop and the end of the run
    // remove the all-ways row, so this happens in normal use.
    if (next.size() == m_progress.size())
        return;
    m_progress = next;
    emit changed();
}

void RawProvider::tick() {
    bool any = false;
    for (auto it = m_ways.cbegin(); it != m_ways.cend(); ++it) {
        Way *way = it.value();
        if (!way->metering)
            continue;
        any = true;
        // Gives the meter the unchanged byte count at a later time, so a stalled transfer shows in
        // its figures.
        way->meter.add(way->meter.done(), m_clock.elapsed());
        updateProgress(it.key(), [way](RawProgress &p) {
            p.bytesPerSecond = way->meter.bytesPerSecond();
            p.secondsLeft = way->meter.secondsLeft();
        });
    }
    // The ticker stops itself once no way is sending; the next progress report from a transfer
    // starts it again.
    if (!any)
        m_ticker->stop();
}
