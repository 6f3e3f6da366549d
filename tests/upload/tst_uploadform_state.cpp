// The upload form's controller against a scripted server and the real ffmpeg: what opening
// asks and reads back, the pickers, drops and toggles, the submit's checks in their order,
// the check of the files, and the hand-over of the body to the queue.

#include "ApiFixture.h"
#include "TestMain.h"
#include "facilities/FilePicker.h"
#include "generated/S.h"
#include "media/MediaClips.h"
#include "pages/upload/PostProvider.h"
#include "pages/upload/UploadPageState.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace TestSupport;
using namespace Qt::StringLiterals;

namespace {
namespace LORVANS_UNITY_ID {

// Runs the form's controller without widgets, with a scripted server, picker and settings store
// around it and a real queue behind it. The formats are asked with a GET and the way is created
// with a POST at this one address, so a count of one request means that nothing was submitted.
// init prepares server, picker and queue, and opened then builds and starts the controller, whose
// notices collect in one list. A test has to wait for the Shown phase before a submit can do
// anything.
const QString kAdd = u"/api/way/add"_s;

// One answer shape serves both requests, and `data` makes the difference: false stands for a
// refused way, a text such as "W9" for the id of a created one. "gpx" is only in the full list,
// and "txt" is in none, which the drop tests rely on.
QJsonObject formatsJson(const QJsonValue &data = u""_s) {
    return {{u"log"_s, u""_s},
            {u"data"_s, data},
            {u"info"_s, u"formats"_s},
            {u"img_formats"_s, QJsonArray{u"png"_s, u"jpg"_s}},
            {u"video_formats"_s, QJsonArray{u"mp4"_s, u"mov"_s}},
            {u"all_formats"_s, QJsonArray{u"png"_s, u"jpg"_s, u"mp4"_s, u"mov"_s, u"gpx"_s}}};
}

// Hands back what the test put in, and remembers what it was asked.
class ScriptedPicker final : public FilePicker {
public:
    QList<QStringList> answers;
    // Lets a test see which extensions were offered and whether several files could be chosen.
    QList<Request> asked;
    QCoro::Task<QStringList> pick(Request request) override {
        // Recorded before the answer, so a test can wait for a pick that returns nothing and would
        // leave no other trace.
        asked.append(request);
        co_return answers.isEmpty() ? QStringList() : answers.takeFirst();
    }
};

// False when the file cannot be opened or is not written in full. The content is no real media, so
// it suits files of which only the name and presence count.
bool touch(const QString &path, const QByteArray &bytes = "bytes") {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// QJsonObject gives its keys sorted, so the order as sent has to be read from the raw text. Each
// key is looked up with its quotes and colon: in {"type":1,"geo":2} "type" is found at 1 and "geo"
// at 10, which gives type, geo. A key not found this way would get -1 and come first.
QStringList keysInTextOrder(const QByteArray &json) {
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    QList<std::pair<qsizetype, QString>> at;
    for (const QString &key : object.keys())
        at.append({json.indexOf(QByteArray("\"" + key.toUtf8() + "\":")), key});
    // Pairs compare by their first part, so this sorts by position in the text.
    std::sort(at.begin(), at.end());
    QStringList keys;
    for (const auto &[pos, key] : at)
        keys.append(key);
    return keys;
}

} // namespace LORVANS_UNITY_ID
} // namespace

// The server and the generated files are shared by all tests, while init renews the picker, the
// queue and its work folder, and opened installs a settings store for each form.
class UploadFormStateTest : public QObject {
    Q_OBJECT

    ScriptedServer m_server;
    QTemporaryDir m_files;
    // Set by opened, so it is null until a form is opened and afterwards belongs to the form
    // opened last.
    RecordingSettingsStore *m_store = nullptr;
    // Not owning: Facilities has the picker, and this pointer only feeds and reads it.
    LORVANS_UNITY_ID::ScriptedPicker *m_picker = nullptr;
    std::unique_ptr<PostProvider> m_queue;
    std::unique_ptr<QTemporaryDir> m_work;
    // Gathers the texts from all forms of a test; init empties it, and a test that opens a second
    // form clears it in between.
    QStringList m_notices;

    QString file(const QString &name) const { return m_files.filePath(name); }

    // Returns at once, with the formats still on their way. The token is always put in, replacing
    // one the caller passed.
    std::unique_ptr<UploadPageState> opened(QHash<QString, QString> stored = {}) {
        stored.insert(u"token"_s, u"tok123456"_s);
        m_store = installRecordingStore(stored);
        auto state = std::make_unique<UploadPageState>();
        // Connected before start, so a notice raised while opening is not lost.
        connect(state.get(), &ScreenState::notice, this,
                [this](const Notice &n) { m_notices.append(n.text); });
        state->start();
        return state;
    }
    // A form that passes every check of its own.
    void fill(UploadPageState &state) {
        // Also sets the recording date, which is read from the name; that is why no date is set
        // here.
        state.choosePreview(file(u"drive 20240517_143012.mp4"_s));
        state.chooseRaws({file(u"raw.mov"_s)});
        // Latitude comes first here, while the body sent to the server has the longitude first.
        state.setPlace(u"Nevsky Prospekt"_s, LatLng(59.93, 30.31));
        state.setTags(u"sType"_s, {u"Video"_s});
    }

private slots:
    void initTestCase() {
        ApiFixture::setUpProcess();
        // The tests compare English texts, so the language is loaded before any form can raise a
        // notice.
        S::load(u"en"_s);
        QVERIFY(m_server.listen());
        // Real clips, because the submit has its files checked before they go to the queue.
        QVERIFY(MediaClips::makeVideo(file(u"drive 20240517_143012.mp4"_s), 1.0));
        QVERIFY(MediaClips::makeVideo(file(u"raw.mov"_s), 0.5));
        QVERIFY(MediaClips::makeVideo(file(u"clip.mp4"_s), 0.5));
        QVERIFY(LORVANS_UNITY_ID::touch(file(u"notes.txt"_s)));
        QVERIFY(LORVANS_UNITY_ID::touch(file(u"track.gpx"_s)));
    }
    void init() {
        ApiFixture::resetServer(m_server);
        // Answers each request to this address alike; a test that needs another answer clears the
        // server first and queues its own.
        m_server.always(LORVANS_UNITY_ID::kAdd, ScriptedAnswer::json(200, LORVANS_UNITY_ID::formatsJson()));
        auto picker = std::make_unique<LORVANS_UNITY_ID::ScriptedPicker>();
        m_picker = picker.get();
        Facilities::setFilePicker(std::move(picker));
        // The old folder is replaced only after cleanup has destroyed the queue that worked in it.
        m_work = std::make_unique<QTemporaryDir>();
        m_queue = std::make_unique<PostProvider>();
        m_queue->setOptions({std::chrono::milliseconds(1), std::chrono::milliseconds(1),
                             std::chrono::milliseconds(20000), m_work->path() + u"/work/"_s});
        // The controller is not handed a queue, so this instance has to be in place before a form
        // submits.
        PostProvider::setInstance(m_queue.get());
        m_notices.clear();
    }
    void cleanup() {
        // Unset before the queue is destroyed, so that the global pointer never points to a dead
        // object.
        PostProvider::setInstance(nullptr);
        m_queue.reset();
    }

    void openingAsksTheFormatsAndReadsTheStoredValues() {
        // A listed value and a free text stand side by side in one group: both have to come back,
        // and in their order.
        const QJsonObject tags{{u"weather"_s, QJsonArray{u"Снег"_s, u"Fog over the bay"_s}},
                               {u"sType"_s, QJsonArray{u"Video"_s}},
                               {u"colour"_s, QJsonArray{u"red"_s}}};
        auto state = opened({{u"tags"_s, QString::fromUtf8(QJsonDocument(tags).toJson())},
                             {u"initRaw"_s, u"1"_s},
                             {u"initSave"_s, u"1"_s}});
        // No events have been processed since start, so the answer cannot have arrived yet.
        QCOMPARE(state->phase(), UploadPageState::Phase::Loading);
        QVERIFY(waitUntil([&] { return state->phase() == UploadPageState::Phase::Shown; }));
        // The toggles are read from the store on their own, not with the formats, so they get a
        // wait of their own.
        QVERIFY(waitUntil([&] { return state->previewIsRaw() == 1 && state->saveTags() == 1; }));
        QCOMPARE(m_server.requests(LORVANS_UNITY_ID::kAdd).size(), 1);
        QCOMPARE(m_server.requests(LORVANS_UNITY_ID::kAdd).first().method, QByteArray("GET"));
        QCOMPARE(state->formats()->allFormats(),
                 (QStringList{u"png"_s, u"jpg"_s, u"mp4"_s, u"mov"_s, u"gpx"_s}));
        QCOMPARE(state->description().tags(u"weather"_s), (QStringList{u"Снег"_s, u"Fog over the bay"_s}));
        QCOMPARE(state->description().tags(u"sType"_s), QStringList{u"Video"_s});
        QVERIFY(state->description().tags(u"place"_s).isEmpty());
    }

    // A slow answer keeps the form waiting and then shows it; one that never comes keeps it
    // waiting, and the form closed meanwhile takes its request along quietly.
    void theFormsWaitForTheFormats_data() {
        QTest::addColumn<bool>("stalls");
        QTest::newRow("slow") << false;
        QTest::newRow("stalled") << true;
    }
    void theFormsWaitForTheFormats() {
        QFETCH(bool, stalls);
        // Drops the standing answer from init, so that the queued one is what the form gets.
        m_server.clear();
        ApiFixture::resetServer(m_server);
        ScriptedAnswer slow = ScriptedAnswer::json(200, LORVANS_UNITY_ID::formatsJson());
        // Leaves 400 ms in which the stored values can be seen while the phase is still Loading.
        slow.delayMs = 400;
        m_server.enqueue(LORVANS_UNITY_ID::kAdd, stalls ? ScriptedAnswer::never() : slow);
        auto state = opened({{u"initRaw"_s, u"1"_s}});
        // The stored values come first; the form waits for the formats.
        QVERIFY(waitUntil([&] { return state->previewIsRaw() == 1; }));
        QCOMPARE(state->phase(), UploadPageState::Phase::Loading);
        state->submit(); // nothing to submit before the form stands
        if (stalls) {
            // Longer than the 400 ms of the slow case, so a form that stopped waiting on its own
            // would show here.
            TestSupport::expectQuiet(600);
            QCOMPARE(state->phase(), UploadPageState::Phase::Loading);
            // Destroys the controller while its request is still open; the short wait after it
            // gives a late notice time to appear.
            state.reset();
            TestSupport::expectQuiet(100);
        } else {
            QVERIFY(waitUntil([&] { return state->phase() == UploadPageState::Phase::Shown; }));
        }
        QVERIFY(m_notices.isEmpty());
        // Only the formats were asked for: the submit made while loading sent nothing, then or
        // later.
        QCOMPARE(m_server.requests(LORVANS_UNITY_ID::kAdd).size(), 1);
    }

    void storedValuesThatAreNotTheFormsAreNotUsed_data() {
        QTest::addColumn<QString>("tags");
        QTest::addColumn<QString>("toggle");
        // Each row pairs unusable tags with a toggle value that is neither "0" nor "1".
        QTest::newRow("not JSON") << u"{weather: snow"_s << u"yes"_s;
        QTest::newRow("a list") << u"[\"snow\"]"_s << u"2"_s;
        QTest::newRow("a text where a list stands") << u"{\"weather\": \"snow\"}"_s << u"-1"_s;
        QTest::newRow("numbers in a list") << u"{\"weather\": [1, 2]}"_s << u""_s;
    }
    void storedValuesThatAreNotTheFormsAreNotUsed() {
        QFETCH(QString, tags);
        QFETCH(QString, toggle);
        auto state = opened({{u"tags"_s, tags}, {u"initRaw"_s, toggle}, {u"initSave"_s, toggle}});
        QVERIFY(waitUntil([&] { return state->phase() == UploadPageState::Phase::Shown; }));
        // The expected values are also the initial ones, so without waiting for this read the
        // checks below could pass before the store was looked at.
        QVERIFY(waitUntil([&] { return m_store->log.contains(u"read initSave"_s); }));
        for (const QString &key : WayDescription::tagKeys())
            QVERIFY2(state->description().tags(key).isEmpty(), qPrintable(key));
        // A value other than "0" or "1" leaves the toggle off.
        QCOMPARE(state->previewIsRaw(), 0);
        QCOMPARE(state->saveTags(), 0);
    }

    void aFailedFormatRequestSaysWhyInTheActiveLanguage_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("e_access") << u"e_access"_s << u"en"_s << u"Access Denied"_s;
        QTest::newRow("e_status_1") << u"e_status_1"_s << u"en"_s << u"Your account has been blocked"_s;
        // The empty text means that the expected wording is taken from the loaded Russian strings.
        QTest::newRow("e_status_2 in Russian") << u"e_status_2"_s << u"ru"_s << u""_s;
        QTest::newRow("another text") << u"try later"_s << u"en"_s << u"try later"_s;
    }
    void aFailedFormatRequestSaysWhyInTheActiveLanguage() {
        QFETCH(QString, code);
        QFETCH(QString, language);
        QFETCH(QString, spoken);
        S::load(language);
        // Must follow the load above, since current() gives the strings of the active language.
        if (spoken.isEmpty())
            spoken = S::current()->e_status_2();
        m_server.clear();
        ApiFixture::resetServer(m_server);
        // The body is just the code as a JSON text, without the usual object around it.
        m_server.enqueue(LORVANS_UNITY_ID::kAdd, ScriptedAnswer::json(403, code));
        auto state = opened();
        QVERIFY(waitUntil([&] { return state->phase() == UploadPageState::Phase::Failed; }));
        // Set back before the comparisons, because a failed QCOMPARE leaves the function and the
        // next tests would run in Russian. The notice keeps the wording it was raised with.
        S::load(u"en"_s);
        // The body shows the error as it came; the snack bar words the server's codes.
        QCOMPARE(state->errorText(), code);
        QCOMPARE(m_notices, QStringList{spoken});
    }

    void thePickersFillTheFilesAndTheDate() {
        auto state = opened();
        QVERIFY(waitUntil([&] { return state->phase() == UploadPageState::Phase::Shown; }));
        // A cancelled picker changes nothing.
        state->pickPreview();
        // No answer is queued yet, so the picker returns an empty list, as when the user cancels;
        // the recorded request is the only thing to wait for.
        QVERIFY(waitUntil([&] { return m_picker->asked.size() == 1; }));
        QCOMPARE(m_picker->asked.first().extensions, state->formats()->allFormats());
        QCOMPARE(m_picker->asked.first().multiple, false);
        QVERIFY(state->previewPath().isEmpty());

        m_picker->answers = {{file(u"drive 20240517_143012.mp4"_s)}};
        state->pickPreview();
        QVERIFY(waitUntil([&] { return !state->previewPath().isEmpty(); }));
        QCOMPARE(state->previewName(), u"drive 20240517_143012.mp4"_s);
        // "20240517_143012" is read as 17 May 2024, 14:30:12.
        QCOMPARE(state->description().dateRecord(), QDateTime(QDate(2024, 5, 17), QTime(14, 30, 12)));
        // A preview without a date in its name empties the date again.
        state->choosePreview(file(u"clip.mp4"_s));
        // Needs no wait: choosePreview sets or empties the date before it returns.
        QVERIFY(!state->description().dateRecord());

        m_picker->answers = {{file(u"raw.mov"_s), file(u"track.gpx"_s), file(u"clip.mp4"_s)}};
        state->pickRaws();
        QVERIFY(waitUntil([&] { return state->raws().size() == 3; }));
        // The raw files may be several, the preview just one.
        QCOMPARE(m_picker->asked.last().multiple, true);
        QCOMPARE(state->rawChoiceText(), u"[3]"_s);
    }

    void thePreviewIsTheRawFileWhenTheToggleSaysSo() {
        auto state = opened();
        QVERIFY(waitUntil([&] { return state->phase() == UploadPageState::Phase::Shown; }));
        // Two files are chosen first, so that switching the toggle on has something to remove.
        state->chooseRaws({file(u"raw.mov"_s), file(u"track.gpx"_s)});
        state->setPreviewIsRaw(1);
        QVERIFY(m_store->log.contains(u"write initRaw=1"_s));
        // What the card lists is what goes: no raw file stays behind unseen.
        QCOMPARE(state->rawChoiceText(), u"[]"_s);
        QVERIFY(state->raws().isEmpty());
        state->choosePreview(file(u"clip.mp4"_s));
        // While the toggle is on, the chosen preview is the whole raw list.
        QCOMPARE(state->raws(), QStringList{file(u"clip.mp4"_s)});
        QCOMPARE(state->rawChoiceText(), u"[clip.mp4]"_s);
        state->setPreviewIsRaw(0);
        QCOMPARE(state->rawChoiceText(), u"[]"_s);
        // Switching off empties the raw list but keeps the preview, which is why switching on
        // again brings clip.mp4 back. The two files chosen at the start do not return.
        QVERIFY(state->raws().isEmpty());
        state->setPreviewIsRaw(1);
        QCOMPARE(state->rawChoiceText(), u"[clip.mp4]"_s);
    }

    void datesInFileNamesOutsideTheRecordingYearsAreNotTaken_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("taken");
        // Computed from today, so the row stays in the future whenever the test runs.
        const QString nextYear = QString::number(QDate::currentDate().year() + 1);
        // This row and the next sit on either side of the limit: the last second of 1989 is
        // refused, the first of 1990 is taken.
        QTest::newRow("1989") << u"old 19891231_235959.mp4"_s << false;
        QTest::newRow("1990") << u"old 19900101_000000.mp4"_s << true;
        QTest::newRow("next year") << u"future %1-05-17 14.30.12.mp4"_s.arg(nextYear) << false;
        // Month 13, day 40 and hour 25 do not get the name refused. The test asks only whether
        // some date is taken, not which.
        QTest::newRow("rolled over") << u"2024-13-40-253000.mp4"_s << true;
    }
    void datesInFileNamesOutsideTheRecordingYearsAreNotTaken() {
        QFETCH(QString, name);
        QFETCH(bool, taken);
        auto state = opened();
        QVERIFY(waitUntil([&] { return state->phase() == UploadPageState::Phase::Shown; }));
        // No such file exists: the date comes from the name alone, and choosing does not look at
        // the disk.
        state->choosePreview(file(name));
        QCOMPARE(state->description().dateRecord().has_value(), taken);
        // A refused date is told to the user with one notice; a taken one is silent.
        QCOMPARE(m_notices.size(), taken ? 0 : 1);
    }

    void drops_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("preview");
        QTest::addColumn<int>("raws");
        QTest::addColumn<int>("notices");
        using T = UploadPageState::DropTarget;
        // An empty preview name means that none was set.
        QTest::newRow("one file on the form")
            << QStringList{u"clip.mp4"_s} << int(T::Form) << u"clip.mp4"_s << 0 << 0;
        QTest::newRow("three files on the form")
            << QStringList{u"raw.mov"_s, u"clip.mp4"_s, u"track.gpx"_s} << int(T::Form) << u""_s << 3 << 0;
        QTest::newRow("one file on the raw card")
            << QStringList{u"raw.mov"_s} << int(T::Raw) << u""_s << 1 << 0;
        // The text file is sorted out before the files are counted: one of the two remains, so it
        // becomes the preview and does not go to the raw files.
        QTest::newRow("a file of a type not taken, beside one that is")
            << QStringList{u"notes.txt"_s, u"clip.mp4"_s} << int(T::Form) << u"clip.mp4"_s << 0 << 1;
        QTest::newRow("only a file not taken")
            << QStringList{u"notes.txt"_s} << int(T::Form) << u""_s << 0 << 1;
        // The type is accepted, but nothing exists at the path, so it is left out with a notice as
        // well.
        QTest::newRow("a file that is not there")
            << QStringList{u"gone.mp4"_s} << int(T::Form) << u""_s << 0 << 1;
    }
    void drops() {
        QFETCH(QStringList, names);
        // The target is carried as a number through the data table and cast back to the enum for
        // the call.
        QFETCH(int, target);
        QFETCH(QString, preview);
        QFETCH(int, raws);
        QFETCH(int, notices);
        auto state = opened();
        QVERIFY(waitUntil([&] { return state->phase() == UploadPageState::Phase::Shown; }));
        QStringList paths;
        for (const QString &name : std::as_const(names))
            paths << file(name);
        state->drop(paths, UploadPageState::DropTarget(target));
        QCOMPARE(state->previewName(), preview);
        QCOMPARE(state->raws().size(), raws);
        QCOMPARE(m_notices.size(), notices);
    }

    // Each row leaves out or spoils one thing and names the notice expected for it. Preview, place
    // and raw file share one text.
    void theSubmitChecksComeInTheirOrder_data() {
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QString>("text");
        QTest::newRow("no preview") << u"preview"_s << u"File not selected"_s;
        QTest::newRow("no place") << u"place"_s << u"File not selected"_s;
        QTest::newRow("no raw file") << u"raw"_s << u"File not selected"_s;
        QTest::newRow("no date") << u"date"_s << u"Not Selected"_s;
        QTest::newRow("no type") << u"type"_s << u"Type Not Selected"_s;
        // The %1 is filled in by the test, because the date depends on when it runs.
        QTest::newRow("a date in the future") << u"future"_s
                                              << u"The recording date %1 lies before 1990 or in the future: "
                                                 u"choose the date yourself"_s;
    }
    void theSubmitChecksComeInTheirOrder() {
        QFETCH(QString, missing);
        QFETCH(QString, text);
        auto state = opened();
        QVERIFY(waitUntil([&] { return state->phase() == UploadPageState::Phase::Shown; }));
        // Without a preview there is no date either, yet the expected text is the one for a
        // missing file: the preview is checked before the date.
        if (missing != u"preview")
            state->choosePreview(file(u"drive 20240517_143012.mp4"_s));
        if (missing != u"raw")
            state->chooseRaws({file(u"raw.mov"_s)});
        if (missing != u"place")
            state->setPlace(u"Nevsky Prospekt"_s, LatLng(59.93, 30.31));
        if (missing != u"type")
            state->setTags(u"sType"_s, {u"Video"_s});
        // The preview's name has already set a date, so it has to be taken away again afterwards.
        if (missing == u"date")
            state->setDateRecord(std::nullopt);
        // Read from the clock once, so the date set in the form and the one in the expected text
        // are the same.
        const QDateTime future = QDateTime::currentDateTime().addDays(30);
        if (missing == u"future")
            state->setDateRecord(future);
        state->submit();
        // Exactly one notice: the submit stops at the first check that fails.
        QCOMPARE(m_notices,
                 QStringList{text.contains(u"%1") ? text.arg(future.toString(u"dd.MM.yyyy HH:mm"_s)) : text});
        TestSupport::expectQuiet(100);
        // The short wait before gives a request sent by mistake time to reach the server and be
        // counted.
        QCOMPARE(m_server.requests(LORVANS_UNITY_ID::kAdd).size(), 1); // the formats' GET only
        QVERIFY(m_queue->progress().isEmpty());
    }

    void aFileThatFailsItsCheckKeepsTheFormAndCreatesNothing() {
        auto state = opened();
        QVERIFY(waitUntil([&] { return state->phase() == UploadPageState::Phase::Shown; }));
        fill(*state);
        const QString vanishing = file(u"vanishing.mov"_s);
        // A copy, so that removing it does not take raw.mov from the other tests.
        QVERIFY(QFile::copy(file(u"raw.mov"_s), vanishing));
        state->chooseRaws({file(u"raw.mov"_s), vanishing});
        // Removed after it was chosen and before the submit, so only the check made at submit time
        // can find it missing.
        QFile::remove(vanishing);
        bool submitted = false;
        connect(state.get(), &UploadPageState::submitted, this, [&] { submitted = true; });
        state->submit();
        QVERIFY(waitUntil([&] { return !m_notices.isEmpty(); }, 30000));
        QCOMPARE(m_notices, QStringList{u"The file is no longer there: vanishing.mov"_s});
        QVERIFY(!submitted);
        // The form has left its checking state again, although the check failed.
        QVERIFY(!state->checking());
        QCOMPARE(state->description().addressStr(), u"Nevsky Prospekt"_s);
        // The missing file stays listed too: the form is left just as the user filled it.
        QCOMPARE(state->raws().size(), 2);
        QCOMPARE(m_server.requests(LORVANS_UNITY_ID::kAdd).size(), 1);
        QVERIFY(m_queue->progress().isEmpty());
    }

    void aGoodFormGoesToTheQueueWithItsBody() {
        // The way is refused, so the job ends after its first request: the body is what counts.
        m_server.clear();
        ApiFixture::resetServer(m_server);
        // Queued answers are handed out in order: this one goes to the GET for the formats, the
        // next to the POST.
        m_server.enqueue(LORVANS_UNITY_ID::kAdd, ScriptedAnswer::json(200, LORVANS_UNITY_ID::formatsJson()));
        m_server.enqueue(LORVANS_UNITY_ID::kAdd,
                         ScriptedAnswer::json(200, LORVANS_UNITY_ID::formatsJson(false)));
        // Tag saving is off here, which makes the stored tags checked at the end meaningful.
        auto state = opened({{u"initSave"_s, u"0"_s}});
        QVERIFY(waitUntil([&] { return state->phase() == UploadPageState::Phase::Shown; }));
        fill(*state);
        state->setTags(u"weather"_s, {u"Fog over the bay"_s});
        state->setTask(u"Без остановок"_s);
        bool submitted = false;
        connect(state.get(), &UploadPageState::submitted, this, [&] { submitted = true; });
        state->submit();
        // A second submit while the files are checked does nothing.
        state->submit();
        QVERIFY(waitUntil([&] { return submitted; }, 30000));
        // One notice and one job, although submit was called twice.
        QCOMPARE(m_notices, QStringList{u"Started Upload"_s});
        QCOMPARE(m_queue->progress().size(), 1);
        // The job posts on its own after the form has handed over, so the request has to be waited
        // for.
        QVERIFY(waitUntil([&] { return m_server.requests(LORVANS_UNITY_ID::kAdd).size() == 2; }, 30000));
        const RecordedRequest post = m_server.requests(LORVANS_UNITY_ID::kAdd).last();
        QCOMPARE(post.method, QByteArray("POST"));
        // The order of the keys as sent is part of the check, so moving a field in the body makes
        // this fail.
        QCOMPARE(LORVANS_UNITY_ID::keysInTextOrder(post.body),
                 (QStringList{u"type"_s, u"geo"_s, u"street"_s, u"season"_s, u"fps"_s, u"resolution"_s,
                              u"weather"_s, u"height"_s, u"timeOfDay"_s, u"place"_s, u"task"_s, u"extra"_s,
                              u"comment"_s, u"local_link"_s, u"date_record"_s}));
        const QJsonObject body = QJsonDocument::fromJson(post.body).object();
        // Longitude first, then latitude, with a space between: LatLng(59.93, 30.31) becomes
        // "30.31 59.93".
        QCOMPARE(body.value(u"geo"_s).toString(), u"30.31 59.93"_s);
        QCOMPARE(body.value(u"weather"_s).toArray(), QJsonArray{u"Fog over the bay"_s});
        QCOMPARE(body.value(u"task"_s).toString(), u"Без остановок"_s);
        // True only for an explicit null; a key left out would be undefined and fail here.
        QVERIFY(body.value(u"extra"_s).isNull());
        QCOMPARE(body.value(u"local_link"_s).toString(), file(u"raw.mov"_s));
        // Sent with milliseconds, which are zero because the file name gives only whole seconds.
        QCOMPARE(body.value(u"date_record"_s).toString(), u"2024-05-17 14:30:12.000"_s);
        // The tags are stored whatever the toggle says, for the next form.
        const QJsonObject stored =
            QJsonDocument::fromJson(m_store->values.value(u"tags"_s).toUtf8()).object();
        QCOMPARE(stored.value(u"weather"_s).toArray(), QJsonArray{u"Fog over the bay"_s});
        QCOMPARE(stored.value(u"sType"_s).toArray(), QJsonArray{u"Video"_s});
    }

    // What the author entered comes back in the next form when the server did not create
    // the way; a way it created leaves nothing behind for the next form.
    void aWayTheServerDidNotCreateComesBackInTheNextForm_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("created");
        QTest::newRow("refused") << 200 << false;
        QTest::newRow("server error") << 500 << false;
        QTest::newRow("created") << 200 << true;
    }
    void aWayTheServerDidNotCreateComesBackInTheNextForm() {
        QFETCH(int, status);
        QFETCH(bool, created);
        m_server.clear();
        ApiFixture::resetServer(m_server);
        // The answers are queued in the order of the requests: the first form's formats, the
        // answer to its way, then the formats for the forms opened later.
        m_server.enqueue(LORVANS_UNITY_ID::kAdd, ScriptedAnswer::json(200, LORVANS_UNITY_ID::formatsJson()));
        // With a status other than 200 the `created` column plays no part in the answer.
        if (status != 200)
            m_server.enqueue(
                LORVANS_UNITY_ID::kAdd,
                ScriptedAnswer::json(status, QJsonObject{{u"info"_s, u"down"_s}, {u"log"_s, u""_s}}));
        else
            m_server.enqueue(
                LORVANS_UNITY_ID::kAdd,
                ScriptedAnswer::json(
                    200, LORVANS_UNITY_ID::formatsJson(created ? QJsonValue(u"W9"_s) : QJsonValue(false))));
        // The next two forms' formats.
        m_server.enqueue(LORVANS_UNITY_ID::kAdd, ScriptedAnswer::json(200, LORVANS_UNITY_ID::formatsJson()));
        m_server.enqueue(LORVANS_UNITY_ID::kAdd, ScriptedAnswer::json(200, LORVANS_UNITY_ID::formatsJson()));
        m_server.enqueue(LORVANS_UNITY_ID::kAdd, ScriptedAnswer::json(200, LORVANS_UNITY_ID::formatsJson()));
        // A created way's files are then refused, so its job ends early too.
        m_server.setFallback(ScriptedAnswer::json(200, false));
        auto state = opened();
        QVERIFY(waitUntil([&] { return state->phase() == UploadPageState::Phase::Shown; }));
        fill(*state);
        state->setTags(u"weather"_s, {u"Fog over the bay"_s, u"Снег"_s});
        state->setTask(u"Без остановок"_s);
        // A copy, because the form is destroyed before its values are compared with those of the
        // next one.
        const WayDescription entered = state->description();
        QSignalSpy ended(m_queue.get(), &PostProvider::jobEnded);
        state->submit();
        // The next form may be opened only after the job has ended, since what it shows depends on
        // whether the way was created.
        QVERIFY(waitUntil([&] { return !ended.isEmpty(); }, 30000));
        state.reset();
        // Removes the first form's notices, so the one looked for below has to come from the next
        // form.
        m_notices.clear();

        // Opened without stored tags or toggles, so what it shows again was not passed in through
        // opened.
        auto next = opened();
        QVERIFY(waitUntil([&] { return next->phase() == UploadPageState::Phase::Shown; }));
        if (created) {
            QVERIFY(next->previewPath().isEmpty());
            QVERIFY(!next->description().dateRecord());
            return;
        }
        QCOMPARE(next->previewPath(), file(u"drive 20240517_143012.mp4"_s));
        QCOMPARE(next->raws(), QStringList{file(u"raw.mov"_s)});
        // The toggle is off, so a single raw file shows as a count and not by name.
        QCOMPARE(next->rawChoiceText(), u"[1]"_s);
        QCOMPARE(next->description().tags(u"weather"_s), entered.tags(u"weather"_s));
        QCOMPARE(next->description().tags(u"sType"_s), QStringList{u"Video"_s});
        QCOMPARE(next->description().addressStr(), entered.addressStr());
        QCOMPARE(next->description().geo(), entered.geo());
        QCOMPARE(next->description().dateRecord(), entered.dateRecord());
        QCOMPARE(next->description().task(), entered.task());
        // The extra text was never entered, so it has to come back without a value.
        QVERIFY(!next->description().extra());
        QVERIFY(m_notices.contains(S::current()->upload_form_restored()));
        // Handed out once.
        auto third = opened();
        QVERIFY(third->previewPath().isEmpty());
        QVERIFY(waitUntil([&] { return third->phase() == UploadPageState::Phase::Shown; }));
    }

    void switchingTagSavingOffForgetsTheStoredTags() {
        // Tags are stored but no toggle value, so the form opens with tag saving off.
        auto state = opened({{u"tags"_s, u"{\"weather\": [\"Снег\"]}"_s}});
        QVERIFY(waitUntil([&] { return state->phase() == UploadPageState::Phase::Shown; }));
        // Switched on first, so that switching off is a real change; switching on must leave the
        // stored tags alone.
        state->setSaveTags(1);
        QVERIFY(m_store->values.contains(u"tags"_s));
        state->setSaveTags(0);
        QCOMPARE(m_store->values.value(u"initSave"_s), u"0"_s);
        // The key itself is removed, not just set to an empty text.
        QVERIFY(!m_store->values.contains(u"tags"_s));
    }
};

LORVANS_TEST_MAIN(UploadFormStateTest)
#include "tst_uploadform_state.moc"
