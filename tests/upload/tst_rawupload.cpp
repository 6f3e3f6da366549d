// The raw file upload against the emulator with real files: a way's files arrive byte for
// byte, chunk boundaries, refused chunks, missing files, a way started twice, the stop, one
// way cancelled, the run through all ways, and the Upload RAW screens.

#include "ScreenTest.h"
#include "TestMain.h"
#include "WayForm.h"
#include "api/ChunkTransfer.h"
#include "main/Main.h"
#include "main/Router.h"
#include "pages/account/Login.h"
#include "pages/common/AccountGate.h"
#include "pages/common/UploadPages.h"
#include "pages/common/WaitingBody.h"
#include "pages/index/Index.h"
#include "pages/profile/Profile.h"
#include "pages/profile/ProfileMenu.h"
#include "pages/profile/widgets/ProfileMenuButton.h"
#include "pages/upload/RawProgressList.h"
#include "pages/upload/RawProvider.h"
#include "pages/upload/RegisteredRawFiles.h"
#include "pages/upload/UploadRawPage.h"
#include "theme/AppBar.h"
#include "theme/SnackBar.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace TestSupport;
using namespace Qt::StringLiterals;

namespace {
namespace LORVANS_UNITY_ID {

const QString kRawPath = u"/api/way/raw-upload/"_s;

// Bytes that differ from chunk to chunk, so a chunk sent in the wrong place shows.
QByteArray content(qint64 size, int seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 x = 2463534242u + quint32(seed) * 7919u;
    for (qint64 i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes[i] = char(x & 0xff);
    }
    return bytes;
}

QString sha256Hex(const QByteArray &bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

struct LocalWay {
    QString id;
    QList<RawItem> raws;
    QList<QByteArray> bytes;
};

} // namespace LORVANS_UNITY_ID
} // namespace

class RawUploadTest : public ScreenTest {
    Q_OBJECT
    static constexpr qint64 kRawChunk = ChunkTransfer::kRawChunkSize;

public:
    RawUploadTest()
        : ScreenTest({.server = Server::Emulator}) {}

private:
    QString m_token;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RawProvider> m_provider;
    std::unique_ptr<Main> m_root;
    QStringList m_notices;
    QStringList m_registered;
    int m_serial = 0;

    RawProvider *provider() const { return m_root ? m_root->rawUploads() : m_provider.get(); }

    // A way of the signed-in author whose raw files (of these sizes) lie in the folder.
    // registered: as the upload form does it, the client remembers the paths it registers.
    LORVANS_UNITY_ID::LocalWay makeWay(const QList<qint64> &sizes, const QString &street = u"Тверская"_s,
                                       bool registered = true) {
        LORVANS_UNITY_ID::LocalWay way;
        const auto added = m_emulator.call("POST", u"/api/way/add"_s, TestSupport::wayForm(street), m_token);
        way.id = added.body.toObject().value(u"data"_s).toString();
        if (way.id.isEmpty())
            return way;
        for (qsizetype i = 0; i < sizes.size(); ++i) {
            const QString path = m_dir->filePath(u"way %1 file %2.mov"_s.arg(way.id.left(8)).arg(i));
            const QByteArray bytes = LORVANS_UNITY_ID::content(sizes.at(i), m_serial * 31 + int(i));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                return {};
            file.close();
            way.bytes.append(bytes);
            if (registered)
                rememberRegistered(path);
            m_emulator.call("POST", u"/api/way/upload/"_s,
                            QJsonObject{{u"way_id"_s, way.id},
                                        {u"select_content"_s, u"raw"_s},
                                        {u"select_id"_s, int(i)},
                                        {u"raw_count"_s, int(sizes.size())},
                                        {u"format"_s, u"mov"_s},
                                        {u"file_size"_s, double(sizes.at(i)) / 1024.0 / 1024.0},
                                        {u"local_link"_s, path}},
                            m_token);
        }
        const auto list = m_emulator.call("GET", u"/api/way/raw-upload-list/"_s, {}, m_token);
        const auto read = RawUploadList::fromJson(list.body.toObject());
        if (read)
            for (const RawUploadItem &item : read.value().data())
                if (item.uuid() == way.id)
                    way.raws = item.raw();
        return way;
    }

    // What the client's own registration keeps, in the store of now and of later screens.
    void rememberRegistered(const QString &path) {
        m_registered << path;
        bool done = false;
        QCoro::connect(RegisteredRawFiles::add({path}), this, [&done] { done = true; });
        waitUntil([&] { return done; });
    }
    QString registeredJson() const {
        return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(m_registered)).toJson());
    }

    // The raw uploads the emulator holds for the way, by raw file.
    QHash<QString, QJsonObject> uploadsOf(const QString &wayId) const {
        QHash<QString, QJsonObject> out;
        const auto reply = m_emulator.call("GET", u"/__emulator/uploads?way="_s + wayId);
        for (const QJsonValue &u : reply.body.toObject().value(u"uploads"_s).toArray()) {
            const QJsonObject upload = u.toObject();
            if (upload.value(u"kind"_s).toString() == u"raw"_s || !upload.value(u"raw_id"_s).isNull())
                out.insert(upload.value(u"raw_id"_s).toString(), upload);
        }
        return out;
    }

    void injectPatchFault(const QJsonObject &fault) {
        QJsonObject body = fault;
        body.insert(u"path_prefix"_s, LORVANS_UNITY_ID::kRawPath);
        body.insert(u"method"_s, u"PATCH"_s);
        m_emulator.call("POST", u"/__emulator/faults"_s, body);
    }

    int sentRequests(const QByteArray &method) const {
        int n = 0;
        for (const JournalEntry &e : m_emulator.requests(LORVANS_UNITY_ID::kRawPath))
            if (e.method == QString::fromLatin1(method))
                ++n;
        return n;
    }

    bool runWay(const LORVANS_UNITY_ID::LocalWay &way, bool *ran, int timeoutMs = 60000) {
        bool done = false;
        QCoro::connect(provider()->StartUploadNewRaw(way.id, way.raws), this, [&](bool result) {
            *ran = result;
            done = true;
        });
        return waitUntil([&] { return done; }, timeoutMs);
    }

    // Through the profile menu's entry when viaMenu, else through the opener.
    void openScreen(const QHash<QString, QString> &stored = {}, bool viaMenu = false) {
        QHash<QString, QString> settings = stored;
        settings.insert(u"read_rules"_s, u"true"_s);
        settings.insert(u"language_code"_s, u"en"_s);
        if (!settings.contains(u"token"_s))
            settings.insert(u"token"_s, m_token);
        if (!settings.contains(u"raw_files"_s))
            settings.insert(u"raw_files"_s, registeredJson());
        installRecordingStore(settings);
        m_root = std::make_unique<Main>();
        m_root->resize(1280, 720);
        m_root->show();
        m_root->start(u"/index"_s);
        QVERIFY(waitUntil([&] { return m_root->started(); }));
        if (!viaMenu) {
            openUploadRaw();
            return;
        }
        auto *index = qobject_cast<Index *>(m_root->router()->currentScreen());
        QVERIFY(index);
        index->select(4);
        auto *profile = qobject_cast<Profile *>(index->currentModule());
        QVERIFY(profile);
        ProfileMenu *menu = nullptr;
        QVERIFY(waitUntil([&] { return (menu = qobject_cast<ProfileMenu *>(profile->gate()->current())); },
                          10000));
        auto *entry = menu->findChild<ProfileMenuButton *>(u"uploadRaw"_s);
        QVERIFY(entry);
        QTest::mouseClick(entry, Qt::LeftButton);
    }
    UploadRawPage *rawPage() const {
        return m_root ? qobject_cast<UploadRawPage *>(m_root->router()->currentScreen()) : nullptr;
    }

private slots:
    void init() {
        ScreenTest::init();
        m_emulator.clearFaults();
        const QString name = u"raw%1x%2"_s.arg(++m_serial).arg(QDateTime::currentMSecsSinceEpoch() % 100000);
        m_token = m_emulator.createUser(QJsonObject{{u"username"_s, name},
                                                    {u"password"_s, QString(u"pw-"_s + name)},
                                                    {u"name"_s, QString(u"Raw "_s + name)}});
        QVERIFY(!m_token.isEmpty());
        installRecordingStore(
            {{u"token"_s, m_token}, {u"read_rules"_s, u"true"_s}, {u"language_code"_s, u"en"_s}});
        m_dir = std::make_unique<QTemporaryDir>();
        m_registered.clear();
        m_provider = std::make_unique<RawProvider>();
        m_provider->setOptions({std::chrono::milliseconds(1), std::chrono::milliseconds(20000)});
        m_notices.clear();
        connect(m_provider.get(), &ScreenState::notice, this,
                [this](const Notice &n) { m_notices.append(n.text); });
        m_emulator.clearRequests();
    }
    void cleanup() {
        m_root.reset();
        m_provider.reset();
        m_dir.reset();
        S::load(u"en"_s);
        ScreenTest::cleanup();
    }

    void wayArrivesByteIdentical_data() {
        QTest::addColumn<QList<qint64>>("sizes");
        QTest::addColumn<QList<int>>("chunks");
        QTest::newRow("two small files") << QList<qint64>{1000, 70000} << QList<int>{1, 1};
        QTest::newRow("exactly 15 MiB") << QList<qint64>{kRawChunk} << QList<int>{1};
        QTest::newRow("15 MiB and one byte") << QList<qint64>{kRawChunk + 1} << QList<int>{2};
        QTest::newRow("zero bytes") << QList<qint64>{0} << QList<int>{0};
    }
    // The server's list names the files; a file this client never registered (whatever the
    // server says of it, and though it lies on the disk) is neither read nor sent.
    void aFileTheClientNeverRegisteredIsNotSent() {
        const auto way = makeWay({3000, 4000}, u"Чужая"_s, false);
        QCOMPARE(way.raws.size(), 2);
        QVERIFY(QFileInfo(way.raws.first().localLink()).isFile());
        rememberRegistered(way.raws.first().localLink()); // one of the two only
        bool ran = true;
        QVERIFY(runWay(way, &ran));
        QVERIFY(!ran);
        QCOMPARE(sentRequests("POST") + sentRequests("PATCH") + sentRequests("PUT"), 0);
        QCOMPARE(m_notices.size(), 1);
        QVERIFY2(m_notices.first().contains(way.raws.at(1).localLink()), qPrintable(m_notices.first()));
        QVERIFY(m_provider->progress().isEmpty());
    }

    // Each file arrives as it lies on the disk, in its number of chunks; the row goes at the end.
    void wayArrivesByteIdentical() {
        QFETCH(QList<qint64>, sizes);
        QFETCH(QList<int>, chunks);
        const auto way = makeWay(sizes);
        QCOMPARE(way.raws.size(), sizes.size());
        QSignalSpy ended(m_provider.get(), &RawProvider::wayEnded);
        QStringList labels;
        bool inRange = true;
        connect(m_provider.get(), &RawProvider::changed, this, [&] {
            for (const RawProgress &p : m_provider->progress()) {
                if (labels.isEmpty() || labels.last() != p.label)
                    labels.append(p.label);
                inRange = inRange && p.value >= 0 && p.value <= 1;
            }
        });
        bool ran = false;
        QVERIFY(runWay(way, &ran));
        QVERIFY(ran);
        QCOMPARE(m_provider->total(), int(sizes.size()));
        QCOMPARE(ended.size(), 1);
        QCOMPARE(ended.first().at(1).toInt(), int(sizes.size()));
        QVERIFY(m_provider->progress().isEmpty());
        const auto stored = uploadsOf(way.id);
        for (qsizetype i = 0; i < way.raws.size(); ++i) {
            const QJsonObject upload = stored.value(way.raws.at(i).uuid());
            QVERIFY2(upload.value(u"completed"_s).toBool(), qPrintable(way.raws.at(i).uuid()));
            QCOMPARE(upload.value(u"chunks"_s).toInt(), chunks.at(i));
            QCOMPARE(upload.value(u"sha256"_s).toString(), LORVANS_UNITY_ID::sha256Hex(way.bytes.at(i)));
        }
        int patches = 0;
        for (int c : chunks)
            patches += c;
        QCOMPARE(sentRequests("PATCH"), patches);
        QCOMPARE(sentRequests("PUT"), int(sizes.size()));
        // The first label is the first file's path; every file ends with its index and "Video".
        QVERIFY(inRange);
        QCOMPARE(labels.first(), way.raws.first().localLink());
        QCOMPARE(labels.last(), u"%1 Video"_s.arg(sizes.size() - 1));
        if (chunks.first() == 2)
            QVERIFY(labels.contains(u"1/2"_s));
        // The server no longer waits for the way's files.
        const auto list = m_emulator.call("GET", u"/api/way/raw-upload-list/"_s, {}, m_token);
        QVERIFY(!QJsonDocument(list.body.toObject()).toJson().contains(way.id.toUtf8()));
    }

    // A chunk refused twice goes again after a pause and the file still arrives intact.
    void chunkRefusedTwiceThenAccepted() {
        const auto way = makeWay({kRawChunk + 500});
        injectPatchFault({{u"count"_s, 2}, {u"refuse_chunk"_s, true}});
        bool ran = false;
        QVERIFY(runWay(way, &ran));
        QVERIFY(ran);
        const QJsonObject upload = uploadsOf(way.id).value(way.raws.first().uuid());
        QVERIFY(upload.value(u"completed"_s).toBool());
        QCOMPARE(upload.value(u"sha256"_s).toString(), LORVANS_UNITY_ID::sha256Hex(way.bytes.first()));
        QCOMPARE(sentRequests("PATCH"), 2 + 2);
        int resends = 0;
        for (const QString &n : std::as_const(m_notices))
            if (n.contains(u"try"_s, Qt::CaseInsensitive) || n.contains(u"еще раз"_s))
                ++resends;
        QCOMPARE(resends, 2);
    }

    // Five refusals after the first try end that file with the text; the next file goes on.
    void fiveRefusalsEndTheFileNotTheWay() {
        const auto way = makeWay({3000, 4000});
        injectPatchFault({{u"count"_s, 1 + ChunkTransfer::kMaxResends}, {u"refuse_chunk"_s, true}});
        QSignalSpy ended(m_provider.get(), &RawProvider::wayEnded);
        bool ran = false;
        QVERIFY(runWay(way, &ran));
        QVERIFY(ran);
        QCOMPARE(ended.first().at(1).toInt(), 1);
        const auto stored = uploadsOf(way.id);
        QVERIFY(!stored.value(way.raws.at(0).uuid()).value(u"completed"_s).toBool());
        QVERIFY(stored.value(way.raws.at(1).uuid()).value(u"completed"_s).toBool());
        QCOMPARE(stored.value(way.raws.at(1).uuid()).value(u"sha256"_s).toString(),
                 LORVANS_UNITY_ID::sha256Hex(way.bytes.at(1)));
        QCOMPARE(sentRequests("PATCH"), 1 + ChunkTransfer::kMaxResends + 1);
        QCOMPARE(sentRequests("PUT"), 1);
    }

    // A file no longer on the disk: the way is refused with the text naming it, nothing sent.
    void missingFileSendsNothing() {
        S::load(u"ru"_s);
        const auto way = makeWay({100, 200});
        QVERIFY(QFile::remove(way.raws.at(1).localLink()));
        bool ran = true;
        QVERIFY(runWay(way, &ran));
        QVERIFY(!ran);
        QCOMPARE(m_notices, QStringList{u"Файл не найден: "_s + way.raws.at(1).localLink()});
        QVERIFY(m_provider->progress().isEmpty());
        QCOMPARE(m_emulator.requests(LORVANS_UNITY_ID::kRawPath).size(), 0);
    }

    // A second start of a way on its way is refused with the way's id; the first goes on.
    void sameWayTwice() {
        S::load(u"ru"_s);
        const auto way = makeWay({kRawChunk + 10});
        QJsonObject slow{{u"delay_ms"_s, 700}, {u"after"_s, true}, {u"count"_s, 2}};
        injectPatchFault(slow);
        bool firstRan = false, firstDone = false;
        QCoro::connect(m_provider->StartUploadNewRaw(way.id, way.raws), this, [&](bool r) {
            firstRan = r;
            firstDone = true;
        });
        QVERIFY(waitUntil([&] { return m_provider->busy(way.id); }));
        bool second = true;
        QVERIFY(runWay(way, &second));
        QVERIFY(!second);
        QVERIFY(m_notices.contains(u"Файл Уже загружается: "_s + way.id));
        QCOMPARE(m_provider->progress().size(), 1);
        QVERIFY(waitUntil([&] { return firstDone; }, 60000));
        QVERIFY(firstRan);
        QCOMPARE(uploadsOf(way.id).value(way.raws.first().uuid()).value(u"sha256"_s).toString(),
                 LORVANS_UNITY_ID::sha256Hex(way.bytes.first()));
        QCOMPARE(sentRequests("POST"), 1);
    }

    // The stop lets the file on the wire finish and starts no further one, also later.
    void stopAfterTheCurrentFile() {
        const auto way = makeWay({kRawChunk + 10, 500});
        injectPatchFault({{u"delay_ms"_s, 500}, {u"after"_s, true}, {u"count"_s, 1}});
        QSignalSpy ended(m_provider.get(), &RawProvider::wayEnded);
        QCoro::connect(m_provider->StartUploadNewRaw(way.id, way.raws), this, [](bool) {});
        QVERIFY(m_emulator.waitForRequests(LORVANS_UNITY_ID::kRawPath, 2, 20000)); // create and chunk 0
        m_provider->cancelUpload();
        QVERIFY(waitUntil([&] { return !ended.isEmpty(); }, 60000));
        QCOMPARE(ended.first().at(1).toInt(), 1);
        const auto stored = uploadsOf(way.id);
        QCOMPARE(stored.value(way.raws.at(0).uuid()).value(u"sha256"_s).toString(),
                 LORVANS_UNITY_ID::sha256Hex(way.bytes.at(0)));
        QVERIFY(!stored.contains(way.raws.at(1).uuid()));
        QCOMPARE(m_notices.count(S::current()->o_cancel_all_raw_upload()), 1);
        QVERIFY(m_provider->stopped());
        // A way started after the stop gets its row but sends nothing.
        const auto later = makeWay({100});
        m_emulator.clearRequests();
        bool ran = false;
        QVERIFY(runWay(later, &ran));
        QVERIFY(ran);
        QCOMPARE(m_emulator.requests(LORVANS_UNITY_ID::kRawPath).size(), 0);
    }

    // A way's own cancel drops the chunk on the wire: nothing more of that way is sent.
    void cancelOneWayWithinAChunk() {
        const auto way = makeWay({2 * kRawChunk + 10, 700});
        injectPatchFault({{u"delay_ms"_s, 3000}, {u"after"_s, true}, {u"count"_s, 1}});
        QSignalSpy ended(m_provider.get(), &RawProvider::wayEnded);
        QCoro::connect(m_provider->StartUploadNewRaw(way.id, way.raws), this, [](bool) {});
        QVERIFY(m_emulator.waitForRequests(LORVANS_UNITY_ID::kRawPath, 2, 20000));
        m_provider->cancel(way.id);
        QVERIFY(waitUntil([&] { return !ended.isEmpty(); }, 10000));
        QCOMPARE(ended.first().at(1).toInt(), 0);
        QVERIFY(m_provider->progress().isEmpty());
        QVERIFY(!m_provider->stopped());
        QCOMPARE(sentRequests("PATCH"), 1);
        QCOMPARE(sentRequests("PUT"), 0);
        QVERIFY(!uploadsOf(way.id).contains(way.raws.at(1).uuid()));
    }

    // A file that vanishes while it goes ends with a text naming it; the next file arrives.
    // While a chunk's answer stalls, the row keeps its throughput and time left.
    void vanishedFileEndsClearly() {
        const auto way = makeWay({2 * kRawChunk + 5, 900});
        injectPatchFault({{u"delay_ms"_s, 2500}, {u"after"_s, true}, {u"count"_s, 1}});
        QSignalSpy ended(m_provider.get(), &RawProvider::wayEnded);
        QCoro::connect(m_provider->StartUploadNewRaw(way.id, way.raws), this, [](bool) {});
        QVERIFY(m_emulator.waitForRequests(LORVANS_UNITY_ID::kRawPath, 2, 20000));
        QVERIFY(waitUntil([&] {
            const QList<RawProgress> rows = m_provider->progress();
            return rows.size() == 1 && rows.first().total == 2 * kRawChunk + 5 && rows.first().sent > 0;
        }));
        QVERIFY(QFile::remove(way.raws.at(0).localLink()));
        QVERIFY(waitUntil([&] { return !ended.isEmpty(); }, 60000));
        QCOMPARE(ended.first().at(1).toInt(), 1);
        QVERIFY(m_notices.contains(S::current()->upload_file_gone(way.raws.at(0).localLink())));
        const auto stored = uploadsOf(way.id);
        QVERIFY(!stored.value(way.raws.at(0).uuid()).value(u"completed"_s).toBool());
        QCOMPARE(stored.value(way.raws.at(1).uuid()).value(u"sha256"_s).toString(),
                 LORVANS_UNITY_ID::sha256Hex(way.bytes.at(1)));
    }

    // All waiting ways go one after another; a way with a missing file is skipped; the row
    // stays with the last count once nothing remains.
    void allWaysRun() {
        S::load(u"ru"_s);
        const auto first = makeWay({300, 400}, u"Первая"_s);
        const auto broken = makeWay({500, 600}, u"Сломанная"_s);
        const auto last = makeWay({kRawChunk + 3}, u"Последняя"_s);
        QVERIFY(QFile::remove(broken.raws.at(1).localLink()));
        QSignalSpy allEnded(m_provider.get(), &RawProvider::allEnded);
        QCoro::connect(m_provider->StartAllUpload(), this, [] {});
        QCOMPARE(m_provider->progress().first().wayId, RawProvider::kAllUpload);
        QVERIFY(waitUntil([&] { return !allEnded.isEmpty(); }, 90000));
        for (const auto *way : {&first, &last}) {
            const auto stored = uploadsOf(way->id);
            for (qsizetype i = 0; i < way->raws.size(); ++i)
                QCOMPARE(stored.value(way->raws.at(i).uuid()).value(u"sha256"_s).toString(),
                         LORVANS_UNITY_ID::sha256Hex(way->bytes.at(i)));
        }
        QVERIFY(uploadsOf(broken.id).isEmpty());
        QVERIFY(m_notices.contains(u"Файл не найден: "_s + broken.raws.at(1).localLink()));
        QCOMPARE(m_provider->progress().size(), 1);
        QCOMPARE(m_provider->progress().first().label, u"Осталось 0"_s);
        // Closing the leftover row takes it away and stops nothing.
        m_provider->cancel(RawProvider::kAllUpload);
        QVERIFY(m_provider->progress().isEmpty());
        QVERIFY(!m_provider->stopped());
    }

    // Nothing waits: the run ends at once with the row gone.
    void allWaysRunWithNothingWaiting() {
        QSignalSpy allEnded(m_provider.get(), &RawProvider::allEnded);
        QCoro::connect(m_provider->StartAllUpload(), this, [] {});
        QVERIFY(waitUntil([&] { return !allEnded.isEmpty(); }, 20000));
        QVERIFY(m_provider->progress().isEmpty());
        QVERIFY(m_notices.contains(S::current()->raw_all_uploaded()));
        QCOMPARE(m_emulator.requests(LORVANS_UNITY_ID::kRawPath).size(), 0);
    }

    // Nobody signed in: the sign-in screen in the list's place. A failing list (the screen
    // opened from the profile menu): told for 5 s, the spinner stays.
    void screenSignedOutOrFailing() {
        openScreen({{u"token"_s, u"not-a-token"_s}});
        UploadRawPage *page = nullptr;
        QVERIFY(waitUntil([&] { return (page = rawPage()); }));
        QVERIFY(waitUntil([&] { return qobject_cast<Login *>(page->gate()->current()); }, 10000));
        m_root.reset();

        QStringList told;
        m_emulator.fault(u"/api/way/raw-upload-list/"_s, 500, QJsonObject{{u"detail"_s, u"broken"_s}});
        openScreen({}, true);
        connect(
            m_root->snackBarHost(), &SnackBarHost::queued, this,
            [&told](const QString &text, int seconds) { told.append(u"%1 %2"_s.arg(seconds).arg(text)); });
        QVERIFY(waitUntil([&] { return (page = rawPage()); }));
        QVERIFY(waitUntil([&] { return !told.isEmpty(); }, 10000));
        QVERIFY(told.first().startsWith(u"5 "_s));
        QVERIFY(page->spinner());
        QVERIFY(page->cards().isEmpty());
    }

    // The screen: a plain card uploads its way, a card with a missing file is tinted and
    // opens the list of the missing paths; the progress row shows while the way goes.
    void uploadRawScreen() {
        const auto good = makeWay({kRawChunk + 20}, u"Хорошая"_s);
        const auto broken = makeWay({10, 20}, u"Без файла"_s);
        QVERIFY(QFile::remove(broken.raws.at(0).localLink()));
        openScreen();
        UploadRawPage *page = nullptr;
        QVERIFY(waitUntil(
            [&] { return (page = qobject_cast<UploadRawPage *>(m_root->router()->currentScreen())); }));
        QCOMPARE(page->findChild<AppBar *>()->titleLabel()->text(), u"Upload RAW"_s);
        QVERIFY(waitUntil([&] { return page->cards().size() == 2; }, 10000));
        QVERIFY(!page->spinner());
        RawUploadCard *goodCard = nullptr, *brokenCard = nullptr;
        for (RawUploadCard *card : page->cards())
            (card->item().uuid() == good.id ? goodCard : brokenCard) = card;
        QVERIFY(goodCard && brokenCard);
        QVERIFY(!goodCard->missingFiles());
        QVERIFY(brokenCard->missingFiles());
        QCOMPARE(brokenCard->item().uuid(), broken.id);

        QTest::mouseClick(brokenCard->button(), Qt::LeftButton);
        RawMissingFiles *missing = nullptr;
        QVERIFY(waitUntil(
            [&] { return (missing = qobject_cast<RawMissingFiles *>(m_root->router()->currentScreen())); }));
        QCOMPARE(missing->lines(), QStringList{broken.raws.at(0).localLink()});
        QCOMPARE(missing->findChild<AppBar *>()->titleLabel()->text(), u"Missing Files"_s);
        missing->goBack();
        QVERIFY(waitUntil([&] { return m_root->router()->currentScreen() == page; }));

        RawProvider *raw = m_root->rawUploads();
        QSignalSpy ended(raw, &RawProvider::wayEnded);
        // The first chunk's answer stalls: the row shows the rate and time left meanwhile.
        injectPatchFault({{u"delay_ms"_s, 2500}, {u"after"_s, true}, {u"count"_s, 1}});
        QTest::mouseClick(goodCard->button(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return page->progressList()->rowCount() == 1; }));
        QCOMPARE(page->progressList()->row(0)->wayId(), good.id);
        QVERIFY(waitUntil([&] { return !page->progressList()->row(0)->rateText().isEmpty(); }, 20000));
        QVERIFY(page->progressList()->row(0)->rateText().contains(u"MB/s"_s));
        // The home module shows the same row below the queue's.
        const QList<RawProgressList *> lists = m_root->findChildren<RawProgressList *>();
        QCOMPARE(lists.size(), 2);
        for (const RawProgressList *list : lists)
            QCOMPARE(list->rowCount(), 1);
        QVERIFY(waitUntil([&] { return !ended.isEmpty(); }, 60000));
        QVERIFY(waitUntil([&] { return page->progressList()->rowCount() == 0; }));
        QCOMPARE(uploadsOf(good.id).value(good.raws.first().uuid()).value(u"sha256"_s).toString(),
                 LORVANS_UNITY_ID::sha256Hex(good.bytes.first()));
    }
};

LORVANS_TEST_MAIN(RawUploadTest)
#include "tst_rawupload.moc"
