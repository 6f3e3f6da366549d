// The chunked transfer against the loopback emulator, as the upload queue uses it:
//
// - a 2 GiB raw file in 15 MiB chunks to /way/raw-upload/: the peak resident memory of
//   this process while it goes out against the same process idle just before (goal: at
//   most 45 MiB more, three chunks), and the longest gap between the ticks of a 1 ms timer
//   on the UI thread meanwhile (goal: at most 50 ms);
// - a 512 MiB preview in 5 MiB chunks to /way/upload/ through ChunkTransfer::send against
//   curl sending the same multipart chunks with the same hashes to the same emulator
//   (goal: at least 0.9 of curl's throughput). Runs alternate; medians are compared.
//
// The big files lie in a temporary folder and go with it.
//
//   build-release/bench/bench_upload [runs]      (BENCH_UPLOAD_SKIP_RAW=1: the throughput only)

#include "ApiFixture.h"
#include "Emulator.h"
#include "TestSupport.h"
#include "WayForm.h"
#include "api/ChunkTransfer.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kMiB = 1024 * 1024;
// kMiB is a qint64, so the product is computed in 64 bits. 2048 MiB is 2147483648 bytes, one more
// than a 32-bit int can hold.
constexpr qint64 kRawSize = 2048 * kMiB;
constexpr qint64 kPreviewSize = 512 * kMiB;
constexpr double kMemoryGoalMiB = 45;
constexpr double kStallGoalMs = 50;
constexpr double kThroughputGoal = 0.9;

// The task is a by-value parameter, so it lives in this coroutine's frame until the result is
// stored. The target of `out` must outlive that moment; await() guarantees it by not returning
// before the optional is filled.
template <typename T> QCoro::Task<> keep(QCoro::Task<T> task, std::optional<T> *out) {
    *out = co_await std::move(task);
}

// The task to its end, the events of this thread served meanwhile.
template <typename T> T await(QCoro::Task<T> task) {
    std::optional<T> out;
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle. Completion is seen through `out` alone.
    keep(std::move(task), &out);
    // WaitForMoreEvents sleeps between events instead of spinning, so the wait adds little CPU
    // time to the measurement. The stall ticker in main() also fires from inside this loop. A task
    // that finishes without suspending skips the loop.
    while (!out)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return std::move(*out);
}

// Takes a copy, so the caller's run order survives the sort. The list must not be empty. With an
// even count the upper middle value is taken: for 4 runs, index 2, the third smallest.
double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Patterned bytes that differ from one MiB to the next, starting like an mp4.
bool writePatterned(const QString &path, qint64 size) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(kMiB, Qt::Uninitialized);
    for (qint64 at = 0; at < size; at += kMiB) {
        for (qint64 i = 0; i < kMiB; i += 8) {
            // The multiplier is odd, so multiplying modulo 2^64 maps different offsets to
            // different words. A chunk that is lost, repeated or stored in the wrong place
            // therefore changes the file's SHA-256.
            const quint64 word = quint64(at + i) * 0x9E3779B97F4A7C15ull;
            memcpy(block.data() + i, &word, 8);
        }
        // Done after the fill, which would otherwise overwrite it. The literal is split because
        // "\x18f" would be read as one longer hex escape, and the length is given because the text
        // starts with zero bytes: 4 + 8 = 12.
        if (at == 0)
            memcpy(block.data(),
                   "\0\0\0\x18"
                   "ftypisom",
                   12);
        // Only the last block can be shorter: for a size of 2.5 MiB the third pass writes 0.5 MiB.
        const qint64 length = std::min<qint64>(kMiB, size - at);
        if (file.write(block.constData(), length) != length)
            return false;
    }
    return true;
}

// A sparse file: the disk holds nothing of it, reading gives zeros.
bool writeSparse(const QString &path, qint64 size) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.resize(size);
}

// From /proc/self/status, in MiB.
double statusMiB(const QByteArray &key) {
    // The key has to include the colon. From "VmRSS:  204800 kB" the rest is trimmed to "204800
    // kB", its first word is taken and divided by 1024, giving 200. A result of -1 means the file
    // or the key was not found.
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// Starts the peak (VmHWM) afresh at the current resident size.
void resetPeak() {
    QFile refs(u"/proc/self/clear_refs"_s);
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// The emulator and the signed-in user's token, shared by the helpers that create ways and uploads.
// start() must have succeeded and the token must be set before newWay(), previewUpload() or
// rawUpload() is called, as they send it with their requests.
struct Bench {
    TestSupport::Emulator emulator;
    QString token;

    QString newWay() {
        return emulator.call("POST", u"/api/way/add"_s, TestSupport::wayForm(u"Bench street"_s), token)
            .body[u"data"_s]
            .toString();
    }
    // A created preview upload of the file: its id and key.
    ChunkTransfer::File previewUpload(const QString &path, qint64 size) {
        // Each upload gets a way of its own, so repeated runs with the same file do not meet an
        // earlier run's upload.
        const QString way = newWay();
        // file_size is sent in MiB, not bytes: the 512 MiB preview goes out as 512.0.
        const QJsonObject body{{u"way_id"_s, way},      {u"select_content"_s, u"preview"_s},
                               {u"format"_s, u"mp4"_s}, {u"file_size"_s, double(size) / double(kMiB)},
                               {u"local_link"_s, path}, {u"time"_s, u"00:10"_s}};
        const QJsonValue created = emulator.call("POST", u"/api/way/upload/"_s, body, token).body;
        // The ids pass through QVariant so that a JSON number and a JSON string both end up as
        // text. Of the two field lists, one accompanies each chunk and the other the completion.
        // way_id has to stay among the chunk fields, because storedSha256() looks it up there.
        return {path,
                created[u"upload_id"_s].toVariant().toString(),
                created[u"file_key"_s].toVariant().toString(),
                {{u"select_content"_s, u"preview"_s}, {u"way_id"_s, way}, {u"format"_s, u"mp4"_s}},
                {{u"select_content"_s, u"preview"_s},
                 {u"way_id"_s, way},
                 {u"format"_s, u"mp4"_s},
                 {u"local_link"_s, path}}};
    }
    // A registered raw file of a new way and its created content upload.
    ChunkTransfer::File rawUpload(const QString &path, qint64 size) {
        const QString way = newWay();
        // A raw file takes two requests. This one registers the file with the way and yields
        // raw_id; the next one uses raw_id to create the upload whose id and key the chunks carry.
        const QJsonObject registration{{u"way_id"_s, way},      {u"select_content"_s, u"raw"_s},
                                       {u"select_id"_s, 0},     {u"raw_count"_s, 1},
                                       {u"format"_s, u"mov"_s}, {u"file_size"_s, double(size) / double(kMiB)},
                                       {u"local_link"_s, path}};
        const QString raw = emulator.call("POST", u"/api/way/upload/"_s, registration, token)
                                .body[u"raw_id"_s]
                                .toVariant()
                                .toString();
        const QJsonObject body{
            {u"way_id"_s, way}, {u"raw_id"_s, raw}, {u"select_content"_s, u"raw"_s}, {u"metadata"_s, u""_s}};
        const QJsonValue created = emulator.call("POST", u"/api/way/raw-upload/"_s, body, token).body;
        return {path,
                created[u"upload_id"_s].toVariant().toString(),
                created[u"file_key"_s].toVariant().toString(),
                {{u"raw_id"_s, raw}, {u"way_id"_s, way}},
                {{u"raw_id"_s, raw}, {u"way_id"_s, way}}};
    }
    // The stored file's SHA-256 (hex) once its upload completed, else empty.
    QString storedSha256(const ChunkTransfer::File &file) {
        QString way;
        // The way is not a member of its own in the file description, so it is recovered from the
        // chunk fields.
        for (const auto &[name, value] : file.chunkFields)
            if (name == u"way_id")
                way = value;
        const QString uploadId = file.uploadId;
        const QJsonArray uploads =
            emulator.call("GET", u"/__emulator/uploads?way="_s + way).body[u"uploads"_s].toArray();
        // Both conditions matter: an upload whose chunks went out but whose completion did not
        // happen gives an empty string, which callers treat as a failed transfer.
        for (const QJsonValue &u : uploads)
            if (u[u"upload_id"_s].toVariant().toString() == uploadId && u[u"completed"_s].toBool())
                return u[u"sha256"_s].toString();
        return {};
    }
};

QString fileSha256(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Hashing from the device reads the file piece by piece, so 512 MiB never have to be held in
    // memory at once.
    hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}

QString quoted(const QString &text) {
    QString out = text;
    // Backslashes must be doubled first. In the other order the backslash put before a quote would
    // be doubled as well and the quote would end the string early. For example, a"b becomes
    // "a\"b".
    out.replace(u'\\', u"\\\\"_s).replace(u'"', u"\\\""_s);
    return u'"' + out + u'"';
}

// A curl configuration that sends the file's chunks (written as files of their own, with
// their hashes made beforehand) and the completion over one connection, as the client does.
bool curlConfig(const QString &configPath, const QString &dir, const QString &origin, const QString &token,
                const ChunkTransfer::File &file, qint64 size) {
    QFile source(file.path);
    QFile config(configPath);
    if (!source.open(QIODevice::ReadOnly) || !config.open(QIODevice::WriteOnly))
        return false;
    // 512 MiB in 5 MiB chunks makes 103: 102 full ones cover 510 MiB and the last holds 2 MiB.
    const int chunks = ChunkTransfer::chunkCount(size, ChunkTransfer::kPreviewChunkSize);
    QString text;
    // curl forgets a transfer's options at "next", so the address, headers and output are repeated
    // in each section. The empty "Expect:" header keeps curl from pausing for the server's
    // go-ahead before a large body.
    const auto common = [&] {
        text += u"url = "_s + quoted(origin + u"/api/way/upload/"_s) + u'\n';
        text += u"header = \"Authorization: Token "_s + token + u"\"\n"_s;
        text += u"header = \"Accept: application/json\"\nheader = \"Expect:\"\nsilent\nshow-error\n"_s;
        text += u"output = \"/dev/null\"\n"_s;
    };
    // form-string takes the value literally, so a leading @ or < or a ";type=" in it has no
    // special meaning. The chunk itself needs plain "form", where @ names the file to send.
    const auto field = [&](const QString &name, const QString &value) {
        text += u"form-string = "_s + quoted(name + u'=' + value) + u'\n';
    };
    for (int i = 0; i < chunks; ++i) {
        // Reads are sequential, so chunk i starts at i times the chunk size. The chunk files keep
        // the same names from run to run and are overwritten, so the disk holds one set.
        const QByteArray bytes = source.read(ChunkTransfer::kPreviewChunkSize);
        const QString chunkPath = dir + u"/chunk_"_s + QString::number(i);
        QFile chunk(chunkPath);
        if (!chunk.open(QIODevice::WriteOnly) || chunk.write(bytes) != bytes.size())
            return false;
        // "next" separates sections, so none stands before the first.
        if (i > 0)
            text += u"next\n"_s;
        common();
        text += u"request = \"PATCH\"\n"_s;
        field(u"upload_id"_s, file.uploadId);
        field(u"file_key"_s, file.fileKey);
        field(u"chunk_number"_s, QString::number(i));
        field(u"chunks"_s, QString::number(chunks));
        text += u"form = "_s + quoted(u"chunk=@"_s + chunkPath + u";filename=chunk_"_s + QString::number(i)) +
                u'\n';
        for (const auto &[name, value] : file.chunkFields)
            field(name, value);
        field(u"hashsum"_s, ChunkTransfer::hashsum(bytes));
    }
    // The completion comes last because curl works through the sections in order, and it states
    // the same chunk count as the chunks did.
    text += u"next\n"_s;
    common();
    text += u"request = \"PUT\"\n"_s;
    field(u"upload_id"_s, file.uploadId);
    field(u"file_key"_s, file.fileKey);
    field(u"chunks"_s, QString::number(chunks));
    for (const auto &[name, value] : file.completeFields)
        field(name, value);
    return config.write(text.toUtf8()) > 0;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(u"lorvans.*.info=false\nlorvans.*.debug=false"_s);
    // atoi gives 0 for text that is no number, and max() lifts 0 and negative values to one run,
    // so the medians always have a value.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    ApiFixture::setUpProcess();
    Bench bench;
    QString error;
    if (!bench.emulator.start(&error)) {
        std::fprintf(stderr, "bench_upload: %s\n", qPrintable(error));
        return 1;
    }
    bench.token = bench.emulator.signIn(u"demo"_s, u"demo123"_s);
    TestSupport::installRecordingStore({{u"token"_s, bench.token}});

    // The 2 GiB raw file: memory and the UI thread's longest stall.
    if (!qEnvironmentVariableIsSet("BENCH_UPLOAD_SKIP_RAW")) {
        const QString path = dir.filePath(u"raw.mov"_s);
        if (!writeSparse(path, kRawSize))
            return 1;
        ChunkTransfer::File file = bench.rawUpload(path, kRawSize);
        ChunkTransfer transfer(u"/way/raw-upload/"_s, ChunkTransfer::kRawChunkSize);
        QElapsedTimer clock;
        clock.start();
        qint64 lastTick = 0;
        qint64 longestGap = 0;
        QTimer ticker;
        // Qt's default coarse timer may shift its ticks to save wake-ups, which would blur gaps of
        // a few milliseconds.
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(1);
        // The timer runs on the thread that also serves the transfer, so whatever blocks that
        // thread delays the next tick and shows up as a longer gap.
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longestGap = std::max(longestGap, now - lastTick);
            lastTick = now;
        });
        // The order matters: the idle size is read first, then the peak restarts from about that
        // level, and lastTick is renewed so that the time since the clock started does not count
        // as a gap.
        const double idle = statusMiB("VmRSS:");
        resetPeak();
        lastTick = clock.nsecsElapsed();
        ticker.start();
        QElapsedTimer took;
        took.start();
        const std::optional<TransferFailure> failure = await(transfer.send(file));
        const double seconds = took.nsecsElapsed() / 1e9;
        ticker.stop();
        // Read before storedSha256() is called, so the memory used by the check stays out of the
        // figure.
        const double peak = statusMiB("VmHWM:");
        // The file is all zeros, so only completion is checked here; the preview runs below
        // compare the contents by hash.
        if (failure || bench.storedSha256(file).isEmpty()) {
            std::fprintf(stderr, "bench_upload: the raw file did not arrive: %s\n",
                         failure ? qPrintable(failure->text) : "not completed");
            return 1;
        }
        QFile::remove(path);
        const double grown = peak - idle;
        const double stallMs = longestGap / 1e6;
        std::printf("2 GiB raw file in 15 MiB chunks: %.1f s (%.0f MiB/s)\n", seconds, 2048 / seconds);
        std::printf(
            "resident memory: idle %.1f MiB, peak while sending %.1f MiB: +%.1f MiB (goal <= +%.0f) %s\n",
            idle, peak, grown, kMemoryGoalMiB, grown <= kMemoryGoalMiB ? "ok" : "OVER");
        std::printf("longest UI-thread stall (1 ms timer): %.1f ms (goal <= %.0f) %s\n", stallMs,
                    kStallGoalMs, stallMs <= kStallGoalMs ? "ok" : "OVER");
    }

    // Throughput of the preview transfer against curl.
    const QString preview = dir.filePath(u"preview.mp4"_s);
    if (!writePatterned(preview, kPreviewSize))
        return 1;
    const QString expected = fileSha256(preview);
    const QString curlDir = dir.filePath(u"curl"_s);
    QDir().mkpath(curlDir);
    QList<double> client, curl;
    for (int run = 0; run < runs; ++run) {
        {
            // The upload is created before the timer starts, so only the chunks and the completion
            // are timed.
            const ChunkTransfer::File file = bench.previewUpload(preview, kPreviewSize);
            ChunkTransfer transfer(u"/way/upload/"_s, ChunkTransfer::kPreviewChunkSize);
            QElapsedTimer took;
            took.start();
            const std::optional<TransferFailure> failure = await(transfer.send(file));
            // Recorded before the check, but a failed check ends the program, so no broken run
            // reaches the medians.
            client.append(took.nsecsElapsed() / 1e9);
            if (failure || bench.storedSha256(file) != expected) {
                std::fprintf(stderr, "bench_upload: the client's preview did not arrive whole: %s (%s, %s)\n",
                             failure ? qPrintable(failure->text) : "hash differs",
                             qPrintable(bench.storedSha256(file)), qPrintable(expected));
                return 1;
            }
        }
        {
            const ChunkTransfer::File file = bench.previewUpload(preview, kPreviewSize);
            const QString config = dir.filePath(u"curl.conf"_s);
            // Splitting and hashing the chunks happens here, outside curl's timed span; starting
            // the curl process falls inside it.
            if (!curlConfig(config, curlDir, bench.emulator.origin(), bench.token, file, kPreviewSize))
                return 1;
            QProcess process;
            process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            QElapsedTimer took;
            took.start();
            process.start(u"curl"_s, {u"--config"_s, config});
            // -1 waits without a limit. A curl that could not be started makes waitForFinished()
            // return false.
            const bool ran = process.waitForFinished(-1) && process.exitCode() == 0;
            curl.append(took.nsecsElapsed() / 1e9);
            // Without its fail option curl exits with 0 even when the server answers with an HTTP
            // error, so the stored hash is what proves the arrival.
            if (!ran || bench.storedSha256(file) != expected) {
                std::fprintf(stderr, "bench_upload: curl's preview did not arrive whole\n");
                return 1;
            }
        }
    }
    const double clientS = median(client);
    const double curlS = median(curl);
    // Both sides send the same number of bytes, so the throughput ratio is the inverse of the time
    // ratio: curl 1.9 s against client 2.0 s gives 0.95, which meets the goal.
    const double ratio = curlS / clientS;
    std::printf("512 MiB preview in 5 MiB chunks (%d runs each, medians): ChunkTransfer::send %.2f s "
                "(%.0f MiB/s), curl %.2f s (%.0f MiB/s)\n",
                runs, clientS, 512 / clientS, curlS, 512 / curlS);
    std::printf("throughput ratio client / curl: %.3f (goal >= %.2f) %s\n", ratio, kThroughputGoal,
                ratio >= kThroughputGoal ? "ok" : "UNDER");
    // A missed goal only shows in the printed text; the exit code is 1 just for runs that could
    // not be carried out.
    return 0;
}
