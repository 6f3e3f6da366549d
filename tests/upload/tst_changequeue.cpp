// Saving an edited way through the upload queue, against a scripted server: the request and
// its keys' order, waiting behind a running upload at 0 %, the three ways it can end and their
// notices, and the signal the way page reloads on.

#include "ApiFixture.h"
#include "TestMain.h"
#include "pages/upload/PostProvider.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace TestSupport;
using namespace Qt::StringLiterals;

namespace {
namespace LORVANS_UNITY_ID {

const QString kChange = u"/api/way/change"_s;
const QString kWay = u"7c9e6679-7425-40de-944b-e07fc1f90ae7"_s;

// A short body with one value of each kind that matters here: text, an array and a null, which
// must arrive as null and not be dropped.
QJsonObject editBody() {
    return {{u"way_uuid"_s, kWay},
            {u"type"_s, QJsonArray{u"Video"_s}},
            {u"street"_s, u"Nevsky 1"_s},
            {u"comment"_s, QJsonValue()},
            {u"date_record"_s, u"2024-05-17 14:30:12.000"_s}};
}

// QJsonObject alone would write these keys sorted, as comment, date_record, street, type,
// way_uuid. The list differs from that, so the check on the sent bytes proves that it was used.
QStringList editOrder() {
    return {u"way_uuid"_s, u"type"_s, u"street"_s, u"comment"_s, u"date_record"_s};
}

// The keys of a JSON object body in the order they were written.
QStringList keysOnTheWire(const QByteArray &body) {
    // The raw bytes are scanned because parsing them into a QJsonObject would sort the keys and
    // lose the order. For {"a":["b"],"c":1} the result is a, c.
    QStringList keys;
    qsizetype at = 0;
    int depth = 0;
    bool inText = false;
    QByteArray current;
    for (; at < body.size(); ++at) {
        const char c = body[at];
        if (inText) {
            if (c == '\\') {
                // The character after a backslash is taken as it stands, so an escaped quote does
                // not end the text. Escapes are not decoded, which is enough for the plain keys
                // used here.
                current += body[++at];
            } else if (c == '"') {
                inText = false;
                // A text is a key if it stands at the outermost level with a colon right behind
                // its closing quote. Values are followed by a comma or a bracket. A blank before
                // the colon would hide the key, so this expects compact JSON.
                if (depth == 1 && at + 1 < body.size() && body[at + 1] == ':')
                    keys << QString::fromUtf8(current);
            } else {
                current += c;
            }
        } else if (c == '"') {
            inText = true;
            current.clear();
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return keys;
}

} // namespace LORVANS_UNITY_ID
} // namespace

// One object serves all the cases, so init() rebuilds whatever could carry over: the server's
// script, the provider, its folder and the collected notices.
class ChangeQueueTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        ApiFixture::setUpProcess();
        QVERIFY(m_server.listen());
    }
    void init() {
        ApiFixture::resetServer(m_server);
        m_server.setFallback(ScriptedAnswer::json(404, QJsonObject{{u"detail"_s, u"no scripted answer"_s}}));
        installRecordingStore({{u"token"_s, u"tok123456"_s}});
        m_work = std::make_unique<QTemporaryDir>();
        m_provider = std::make_unique<PostProvider>();
        // The work folder lies inside the case's temporary directory and is deleted with it.
        m_provider->setOptions({std::chrono::milliseconds(1), std::chrono::milliseconds(1),
                                std::chrono::milliseconds(20000), m_work->path() + u"/work/"_s});
        // Notices of the case before would otherwise still be in the list, and the cases compare
        // the whole list.
        m_notices.clear();
        connect(m_provider.get(), &ScreenState::notice, this,
                [this](const Notice &n) { m_notices.append(n); });
    }
    // The provider goes first; its directory stays until the next init() replaces it.
    void cleanup() { m_provider.reset(); }

    void savedSendsTheBodyWithUuidLast() {
        using namespace LORVANS_UNITY_ID;
        m_server.enqueue(kChange,
                         ScriptedAnswer::json(200, QJsonObject{{u"log"_s, u""_s}, {u"data"_s, true}}));
        QSignalSpy changed(m_provider.get(), &PostProvider::contentChanged);
        QSignalSpy ended(m_provider.get(), &PostProvider::jobEnded);
        const int id = m_provider->updateContent(editBody(), editOrder(), kWay);
        // The job is listed as soon as updateContent() returns, before the event loop has run, and
        // under the id that was returned.
        QCOMPARE(m_provider->progress().size(), 1);
        QCOMPARE(m_provider->progress().first().id, id);
        QVERIFY(waitUntil([&] { return !ended.isEmpty(); }));
        // jobEnded carries the job's id first and then whether it succeeded.
        QCOMPARE(ended.first().at(1).toBool(), true);
        // By the time the end is seen, the job has left the progress list.
        QVERIFY(m_provider->progress().isEmpty());

        const QList<RecordedRequest> sent = m_server.requests(kChange);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().method, "POST"_ba);
        QCOMPARE(sent.first().header("Authorization"), "Token tok123456"_ba);
        QStringList order = editOrder();
        // uuid is not in the caller's order; the queue appends it after the last key.
        order << u"uuid"_s;
        QCOMPARE(keysOnTheWire(sent.first().body), order);
        QJsonObject expected = editBody();
        expected.insert(u"uuid"_s, kWay);
        QCOMPARE(sent.first().json().toObject(), expected);

        QCOMPARE(changed.size(), 1);
        // The signal names the way by its uuid, so a listener can tell whether it is the one it
        // shows.
        QCOMPARE(changed.first().at(0).toString(), kWay);
        QCOMPARE(m_notices, (QList<Notice>{{u"Изменения сохранены"_s, 3, SnackKind::Success}}));
    }

    // In each row the edit fails. The text column is the notice expected for it: the server's own
    // reason where there is one, otherwise a general one.
    void endings_data() {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<QString>("text");
        QTest::newRow("refused with a reason")
            << ScriptedAnswer::json(200, QJsonObject{{u"data"_s, false}, {u"info"_s, u"tag_not_correct"_s}})
            << u"tag_not_correct"_s;
        QTest::newRow("refused without one")
            << ScriptedAnswer::json(200, QJsonObject{{u"data"_s, false}}) << u"Произошла ошибка"_s;
        // Only a JSON true counts as saved. The text "True" is a failure without a reason, so the
        // general notice appears.
        QTest::newRow("a text True") << ScriptedAnswer::json(200, QJsonObject{{u"data"_s, u"True"_s}})
                                     << u"Произошла ошибка"_s;
        // With an error status, the bare JSON string in the body is the reason.
        QTest::newRow("error status") << ScriptedAnswer::json(400, u"Плохой запрос"_s) << u"Плохой запрос"_s;
    }
    void endings() {
        using namespace LORVANS_UNITY_ID;
        QFETCH(ScriptedAnswer, answer);
        QFETCH(QString, text);
        m_server.enqueue(kChange, answer);
        QSignalSpy changed(m_provider.get(), &PostProvider::contentChanged);
        QSignalSpy ended(m_provider.get(), &PostProvider::jobEnded);
        m_provider->updateContent(editBody(), editOrder(), kWay);
        QVERIFY(waitUntil([&] { return !ended.isEmpty(); }));
        QCOMPARE(ended.first().at(1).toBool(), false);
        QVERIFY(m_provider->progress().isEmpty());
        // A failed edit must not announce a change, or listeners would reload for nothing.
        QVERIFY(changed.isEmpty());
        QCOMPARE(m_notices, (QList<Notice>{{text, 4, SnackKind::Error}}));
    }

    // The edit waits at 0 % while the upload before it runs, and goes once it has ended.
    void waitsBehindARunningUpload() {
        using namespace LORVANS_UNITY_ID;
        // The held answer keeps the upload running until releaseHeld(). Its data is false, so the
        // upload then ends by refusal and no file has to be sent; a.png is not even created.
        ScriptedAnswer held =
            ScriptedAnswer::json(200, QJsonObject{{u"log"_s, u""_s},
                                                  {u"data"_s, false},
                                                  {u"info"_s, u"not now"_s},
                                                  {u"img_formats"_s, QJsonArray{u"png"_s}},
                                                  {u"video_formats"_s, QJsonArray{u"mp4"_s}},
                                                  {u"all_formats"_s, QJsonArray{u"png"_s, u"mp4"_s}}});
        held.held = true;
        m_server.enqueue(u"/api/way/add"_s, held);
        m_server.enqueue(kChange, ScriptedAnswer::json(200, QJsonObject{{u"data"_s, true}}));
        QSignalSpy ended(m_provider.get(), &PostProvider::jobEnded);
        const int upload = m_provider->uploadNewContent(m_work->filePath(u"a.png"_s), {}, editBody(), {});
        const int edit = m_provider->updateContent(editBody(), editOrder(), kWay);
        QVERIFY(upload != edit);
        QVERIFY(waitUntil([&] { return m_server.requests(u"/api/way/add"_s).size() == 1; }));
        // An edit that wrongly ran beside the upload would reach the server within this time.
        TestSupport::expectQuiet(300);
        QVERIFY(m_server.requests(kChange).isEmpty());
        QCOMPARE(m_provider->progress().size(), 2);
        // The list is in queue order, so the waiting edit is second.
        QCOMPARE(m_provider->progress().at(1).id, edit);
        QCOMPARE(m_provider->progress().at(1).value, 0.0);

        m_server.releaseHeld();
        // The upload's refusal does not stop the queue: the edit behind it still runs and
        // succeeds.
        QVERIFY(waitUntil([&] { return ended.size() == 2; }));
        QCOMPARE(ended.at(0).at(0).toInt(), upload);
        QCOMPARE(ended.at(1).at(0).toInt(), edit);
        QCOMPARE(ended.at(1).at(1).toBool(), true);
        QCOMPARE(m_server.requests(kChange).size(), 1);
    }

    // A waiting edit can leave the queue before its turn: nothing is sent.
    void cancelledWhileWaiting() {
        using namespace LORVANS_UNITY_ID;
        // The first edit is held at the server, so the second cannot start while the case looks at
        // the queue.
        ScriptedAnswer held = ScriptedAnswer::json(200, QJsonObject{{u"data"_s, true}});
        held.held = true;
        m_server.enqueue(kChange, held);
        QSignalSpy ended(m_provider.get(), &PostProvider::jobEnded);
        m_provider->updateContent(editBody(), editOrder(), u"first"_s);
        const int second = m_provider->updateContent(editBody(), editOrder(), u"second"_s);
        m_provider->cancel(second);
        // A cancelled waiting job leaves the list at once, without a turn of the event loop.
        QCOMPARE(m_provider->progress().size(), 1);
        QVERIFY(waitUntil([&] { return m_server.requests(kChange).size() == 1; }));
        m_server.releaseHeld();
        // Two ends are expected, as the cancelled job also emits jobEnded.
        QVERIFY(waitUntil([&] { return ended.size() == 2 && m_provider->idle(); }));
        TestSupport::expectQuiet(100);
        QCOMPARE(m_server.requests(kChange).size(), 1);
        // Both edits have the same way_uuid in their bodies. They differ in the uuid, which comes
        // from the last argument of updateContent(), so that key tells which one was sent.
        QCOMPARE(m_server.requests(kChange).first().json().toObject().value(u"uuid"_s).toString(),
                 u"first"_s);
    }

private:
    ScriptedServer m_server;
    // Declared before the provider and so destroyed after it: the provider does not outlive its
    // work folder.
    std::unique_ptr<QTemporaryDir> m_work;
    std::unique_ptr<PostProvider> m_provider;
    QList<Notice> m_notices;
};

LORVANS_TEST_MAIN(ChangeQueueTest)
#include "tst_changequeue.moc"
