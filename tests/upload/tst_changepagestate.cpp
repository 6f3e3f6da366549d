// The edit screen's state against a scripted server: the request with its id as one
// query value, filling the description from the first answer, what save sends through the
// queue and when it says so, and a loading error.

#include "ApiFixture.h"
#include "TestMain.h"
#include "pages/upload/ChangePageState.h"
#include "pages/upload/PostProvider.h"
#include "records/RecordTestSupport.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>
#include <ctime>

using namespace TestSupport;
using namespace Qt::StringLiterals;

namespace {
namespace LORVANS_UNITY_ID {

// GET for loading and POST for saving both go to this path, so counts of requests here include the
// load.
const QString kChange = u"/api/way/change"_s;

// Without a path the fixture comes back as it is, otherwise with the one value at that path
// replaced. Changing two values takes a further withValue call on the result, as placeTexts does.
QJsonObject answer(const QString &path = {}, const QJsonValue &value = {}) {
    const QJsonObject fixture = RecordTestSupport::fixture(u"way_change.json"_s);
    return path.isEmpty() ? fixture : RecordTestSupport::withValue(fixture, path, value);
}

} // namespace LORVANS_UNITY_ID
} // namespace

// A fresh queue is made for each case, while the server listens once and is only reset. The states
// are local to a case and hold a raw pointer to the queue, so they are gone before cleanup() drops
// it.
class ChangePageStateTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ChangePageState> loaded(const QJsonObject &body, const QString &uuid = u"W"_s) {
        // The answer has to be queued before load(), or the request would meet the 404 fallback
        // and the state would not reach Loaded. On a time-out the result is null, since QVERIFY
        // cannot return from a function with a value; callers check it themselves.
        m_server.enqueue(LORVANS_UNITY_ID::kChange, ScriptedAnswer::json(200, body));
        auto state = std::make_unique<ChangePageState>(uuid, m_queue.get());
        state->load();
        if (!waitUntil([&] { return state->phase() == ChangePageState::Phase::Loaded; }))
            return nullptr;
        return state;
    }

private slots:
    void initTestCase() {
        // Far from UTC and with a clock change: the recording time must not move with it.
        qputenv("TZ", "America/New_York");
        // The C library may already hold a time zone, so tzset() makes it read TZ again. It has to
        // come after qputenv.
        tzset();
        ApiFixture::setUpProcess();
        // The cases compare notices as English text, such as "Changes saved", so the language is
        // set before the first one runs.
        S::load(u"en"_s);
        QVERIFY(m_server.listen());
    }
    void init() {
        ApiFixture::resetServer(m_server);
        // A request that a case did not script gets an error at once instead of waiting for an
        // answer.
        m_server.setFallback(ScriptedAnswer::json(404, QJsonObject{{u"detail"_s, u"no scripted answer"_s}}));
        installRecordingStore({{u"token"_s, u"tok123456"_s}});
        m_queue = std::make_unique<PostProvider>();
    }
    void cleanup() { m_queue.reset(); }

    void asksOnceWithTheIdAsOneValue() {
        using namespace LORVANS_UNITY_ID;
        // Characters that split or end a query when left unescaped: & and = would make a second
        // item, # would start a fragment, and + may be read as a blank. One item with the
        // identical text shows that the id was escaped whole.
        const QString hostile = u"a&way_uuid=b#c/../d e+f"_s;
        m_server.enqueue(kChange, ScriptedAnswer::json(200, answer()));
        // Bait for a second request: if the repeated load() were sent, the street would read
        // "Second" and two requests would be counted.
        m_server.enqueue(kChange, ScriptedAnswer::json(200, answer(u"data.street"_s, u"Second"_s)));
        ChangePageState state(hostile, m_queue.get());
        QCOMPARE(state.phase(), ChangePageState::Phase::Initial);
        state.load();
        QVERIFY(state.loading());
        // A load() while one is running must be ignored.
        state.load();
        QVERIFY(waitUntil([&] { return state.phase() == ChangePageState::Phase::Loaded; }));
        // Loaded is reached with the first answer, so a surplus request could still be on its way.
        // The pause gives it time to show up in the count.
        TestSupport::expectQuiet(100);
        const QList<RecordedRequest> sent = m_server.requests(kChange);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().method, "GET"_ba);
        QCOMPARE(sent.first().path, kChange);
        QCOMPARE(sent.first().queryItems().size(), 1);
        QCOMPARE(sent.first().queryItems().first(), std::make_pair(u"way_uuid"_s, hostile));
        QCOMPARE(state.description().addressStr(), u"Nevsky Prospekt 1, Saint Petersburg"_s);
    }

    // Single values such as the resolution and lists such as the season are both read through
    // tags(), which gives a list in either case.
    void fillsTheDescription() {
        const auto state = loaded(LORVANS_UNITY_ID::answer());
        QVERIFY(state);
        const WayDescription &d = state->description();
        QCOMPARE(d.tags(u"sType"_s), QStringList{u"Video"_s});
        QCOMPARE(d.tags(u"resolution"_s), QStringList{u"4K"_s});
        QCOMPARE(d.tags(u"framerate"_s), QStringList{u"60"_s});
        QCOMPARE(d.tags(u"height"_s), QStringList{u"160"_s});
        QCOMPARE(d.tags(u"timeOfDay"_s), QStringList{u"Day"_s});
        // A weather of the author's own, not in the vocabulary, is kept.
        QCOMPARE(d.tags(u"weather"_s), (QStringList{u"Snow"_s, u"Fog over the river"_s}));
        QCOMPARE(d.tags(u"place"_s), QStringList{u"City"_s});
        QCOMPARE(d.tags(u"season"_s), (QStringList{u"Winter"_s, u"Spring"_s}));
        // The card shows latitude before longitude, with a blank before the line break, and the
        // address below.
        QCOMPARE(d.placeCardText(), u"59.93, 30.31 \nNevsky Prospekt 1, Saint Petersburg"_s);
        QCOMPARE(d.task(), u"No stops"_s);
        // The extra text is not valid JSON, as its keys have no quotes. It has to come through as
        // plain text, untouched.
        QCOMPARE(d.extra(), u"{lanes: 3, notes: [wet]}"_s);
        // No comment is nullopt and not an empty string; on saving it becomes a JSON null.
        QCOMPARE(d.comment(), std::nullopt);
        // 08:30:15.250 at +03:00 is 05:30:15.250 on the way page, and so here.
        QCOMPARE(WayDescription::dateText(*d.dateRecord()), u"2024-05-01 05:30:15.250"_s);
    }

    // Nothing is edited between loading and body(), so a difference here means that opening and
    // saving a way would alter it.
    void savesEverythingAsLoaded() {
        const auto state = loaded(LORVANS_UNITY_ID::answer(), u"W"_s);
        QVERIFY(state);
        const WayBody body = state->body();
        // QJsonObject keeps its keys sorted and cannot carry an order, so the body brings the
        // order as a separate list.
        QCOMPARE(body.keyOrder,
                 (QStringList{u"way_uuid"_s, u"type"_s, u"geo"_s, u"street"_s, u"season"_s, u"fps"_s,
                              u"resolution"_s, u"weather"_s, u"height"_s, u"timeOfDay"_s, u"place"_s,
                              u"task"_s, u"extra"_s, u"comment"_s, u"date_record"_s}));
        // Single choices go out as arrays of one, the framerate tags go out under the key fps, and
        // the date is the UTC text, not the recording's local time.
        const QJsonObject expected{
            {u"way_uuid"_s, u"W"_s},
            {u"type"_s, QJsonArray{u"Video"_s}},
            {u"geo"_s, u"30.31 59.93"_s},
            {u"street"_s, u"Nevsky Prospekt 1, Saint Petersburg"_s},
            {u"season"_s, QJsonArray{u"Winter"_s, u"Spring"_s}},
            {u"fps"_s, QJsonArray{u"60"_s}},
            {u"resolution"_s, QJsonArray{u"4K"_s}},
            {u"weather"_s, QJsonArray{u"Snow"_s, u"Fog over the river"_s}},
            {u"height"_s, QJsonArray{u"160"_s}},
            {u"timeOfDay"_s, QJsonArray{u"Day"_s}},
            {u"place"_s, QJsonArray{u"City"_s}},
            {u"task"_s, u"No stops"_s},
            {u"extra"_s, u"{lanes: 3, notes: [wet]}"_s},
            {u"comment"_s, QJsonValue()},
            {u"date_record"_s, u"2024-05-01 05:30:15.250"_s},
        };
        QCOMPARE(body.object, expected);
    }

    // The columns are the geo text from the server, the card made from it, and the geo that a save
    // sends back.
    void placeTexts_data() {
        QTest::addColumn<QString>("geo");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("sent");
        // The server's text has longitude first. The card turns the pair round, and the save sends
        // longitude first again without the POINT wrapper.
        QTest::newRow("point") << u"POINT (30.31 59.93)"_s << u"59.93, 30.31 \nNevsky 1"_s
                               << u"30.31 59.93"_s;
        // Whole numbers gain a decimal: 30 and 60 are sent as "30.0 60.0".
        QTest::newRow("no blank after POINT")
            << u"POINT(30 60)"_s << u"60.0, 30.0 \nNevsky 1"_s << u"30.0 60.0"_s;
        // This text is not read as a point, so the card has the street alone. Saving returns the
        // raw text, so a place that could not be read is not lost.
        QTest::newRow("double blank: sent back unchanged")
            << u"POINT (30.31  59.93)"_s << u"Nevsky 1"_s << u"POINT (30.31  59.93)"_s;
        QTest::newRow("no point at all") << u""_s << u"Nevsky 1"_s << u""_s;
    }
    void placeTexts() {
        using namespace LORVANS_UNITY_ID;
        QFETCH(QString, geo);
        QFETCH(QString, card);
        QFETCH(QString, sent);
        QJsonObject body = RecordTestSupport::withValue(answer(), u"data.geo"_s, geo);
        body = RecordTestSupport::withValue(body, u"data.street"_s, u"Nevsky 1"_s);
        const auto state = loaded(body);
        QVERIFY(state);
        QCOMPARE(state->description().placeCardText(), card);
        QCOMPARE(state->body().object.value(u"geo"_s), QJsonValue(sent));
        // A place picked on the map replaces it.
        state->setPlace(u"Picked"_s, LatLng(1.5, 2.0));
        // LatLng(1.5, 2.0) has latitude 1.5, so the longitude 2.0 comes first in what is sent.
        // This holds in all rows, also where the loaded text was kept raw.
        QCOMPARE(state->body().object.value(u"geo"_s), QJsonValue(u"2.0 1.5"_s));
        QCOMPARE(state->body().object.value(u"street"_s), QJsonValue(u"Picked"_s));
    }

    // An empty name must give an empty list, not a list with one empty string. Both shapes are
    // covered: the framerate object and an entry of the tags array.
    void emptyTagNamesAreNoChoice() {
        using namespace LORVANS_UNITY_ID;
        QJsonObject body = RecordTestSupport::withValue(answer(), u"data.framerate.name"_s, u""_s);
        body = RecordTestSupport::withValue(body, u"data.tags[0].name"_s, u""_s);
        const auto state = loaded(body);
        QVERIFY(state);
        QVERIFY(state->description().tags(u"framerate"_s).isEmpty());
        QVERIFY(state->description().tags(u"timeOfDay"_s).isEmpty());
    }

    void saveQueuesAndSaysSoAtOnce() {
        using namespace LORVANS_UNITY_ID;
        const auto state = loaded(answer(), u"W"_s);
        QVERIFY(state);
        ScriptedAnswer held =
            ScriptedAnswer::json(200, QJsonObject{{u"data"_s, false}, {u"info"_s, u"no"_s}});
        // Holding the answer keeps the job in the queue, which shows that the success notice does
        // not wait for the server.
        held.held = true;
        m_server.enqueue(kChange, held);
        QList<Notice> notices;
        // Notices of the state and of the queue are collected apart, because the early success and
        // the later refusal come from different objects.
        connect(state.get(), &ScreenState::notice, this, [&](const Notice &n) { notices << n; });
        QList<Notice> queueNotices;
        connect(m_queue.get(), &ScreenState::notice, this, [&](const Notice &n) { queueNotices << n; });
        QSignalSpy saved(state.get(), &ChangePageState::saved);
        state->setTags(u"weather"_s, {u"Rain"_s});
        state->save();
        // The second save() must do nothing: one saved signal, one notice and one job are expected
        // for both calls.
        state->save();
        QCOMPARE(saved.size(), 1);
        QCOMPARE(notices, (QList<Notice>{{u"Changes saved"_s, 4, SnackKind::Success}}));
        QCOMPARE(m_queue->progress().size(), 1);
        // Two requests are the GET of loaded() and the one POST, so last() is the save.
        QVERIFY(waitUntil([&] { return m_server.requests(kChange).size() == 2; }));
        const QJsonObject sent = m_server.requests(kChange).last().json().toObject();
        // The queue adds uuid next to the way_uuid that the body already has.
        QCOMPARE(sent.value(u"uuid"_s), QJsonValue(u"W"_s));
        QCOMPARE(sent.value(u"way_uuid"_s), QJsonValue(u"W"_s));
        QCOMPARE(sent.value(u"weather"_s), QJsonValue(QJsonArray{u"Rain"_s}));
        // The server's refusal comes after, from the queue.
        m_server.releaseHeld();
        QVERIFY(waitUntil([&] { return m_queue->idle(); }));
        QCOMPARE(queueNotices, (QList<Notice>{{u"no"_s, 4, SnackKind::Error}}));
    }

    void loadingError() {
        using namespace LORVANS_UNITY_ID;
        // The body is a bare JSON string, and that string becomes the error message.
        m_server.enqueue(kChange, ScriptedAnswer::json(400, u"Bad request"_s));
        ChangePageState state(u"W"_s, m_queue.get());
        QSignalSpy changed(&state, &ChangePageState::changed);
        state.load();
        QVERIFY(waitUntil([&] { return state.failed(); }));
        QCOMPARE(state.errorMessage(), u"Bad request"_s);
        QVERIFY(!state.model());
        // Nothing loaded, nothing saved: the way must not be overwritten with an empty form.
        state.save();
        QVERIFY(m_queue->idle());
        // The one request is the failed load itself.
        QCOMPARE(m_server.requests(kChange).size(), 1);
    }

    void unreadableAnswerIsAnError() {
        using namespace LORVANS_UNITY_ID;
        m_server.enqueue(kChange,
                         ScriptedAnswer::json(200, answer(u"data.tags"_s, RecordTestSupport::removed)));
        ChangePageState state(u"W"_s, m_queue.get());
        state.load();
        QVERIFY(waitUntil([&] { return state.failed(); }));
        QVERIFY(!state.errorMessage().isEmpty());
        QVERIFY(!state.model());
    }

private:
    ScriptedServer m_server;
    std::unique_ptr<PostProvider> m_queue;
};

LORVANS_TEST_MAIN(ChangePageStateTest)
#include "tst_changepagestate.moc"
