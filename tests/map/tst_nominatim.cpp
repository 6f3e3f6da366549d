// The Nominatim client against a scripted service: one request a second at most (clock
// injected), a newer question of the same purpose replacing a waiting one, the same
// question answered once per run, texts sent as one encoded value, no token sent.

#include "ScriptedServer.h"
#include "TestMain.h"
#include "TestSupport.h"

#include "api/Nominatim.h"
#include "api/TokenStore.h"
#include "api/Urls.h"
#include "facilities/Facilities.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QUrlQuery>

using namespace Qt::StringLiterals;
using TestSupport::ScriptedAnswer;
using TestSupport::ScriptedServer;
using TestSupport::waitUntil;

namespace {

// Starts a call and keeps what it ends with.
struct Call {
    // Kept apart from the answer because a call can also end without one, and then the answer
    // alone could not tell ended from still waiting.
    bool done = false;
    // Two levels to tell apart: an unset outer value means the question was dropped for a newer
    // one, while a set outer value with an empty inner one means it was asked and failed.
    std::optional<Nominatim::Answer> answer;
};

// The coroutine starts at once and carries on after its returned task is dropped. It writes
// through the pointer, so the Call has to outlive it. The answer is stored before done is set, so
// a waiting test never reads too early.
QCoro::Task<> run(QCoro::Task<std::optional<Nominatim::Answer>> task, Call *call) {
    call->answer = co_await std::move(task);
    call->done = true;
}

QJsonArray places(const QString &name) {
    return QJsonArray{QJsonObject{{u"display_name"_s, name}, {u"lat"_s, u"1.5"_s}, {u"lon"_s, u"2.5"_s}}};
}

} // namespace

class NominatimTest : public QObject {
    Q_OBJECT

    ScriptedServer m_server;
    // The time in milliseconds that the clients read. Tests only move it forward, and it is not
    // set back between them.
    qint64 m_now = 100000;

    // Each test gets a new client, so neither remembered answers nor waiting questions pass from
    // one test to the next. The clock lambda reads m_now at each call and so follows later
    // changes.
    std::unique_ptr<Nominatim> client() {
        auto n = std::make_unique<Nominatim>();
        n->setClock([this] { return m_now; });
        return n;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_server.listen());
        Urls::overrideNominatimHost(m_server.origin());
        Urls::overrideServerOrigin(m_server.origin());
        // A token is stored on purpose: the checks for a missing Authorization header would prove
        // nothing if there were none to send.
        TestSupport::installRecordingStore({{u"token"_s, u"secret-token"_s}});
    }
    void init() {
        m_server.clear();
        m_server.always(u"/search"_s, ScriptedAnswer::json(200, places(u"Berlin"_s)));
        m_server.always(u"/reverse"_s, ScriptedAnswer::json(200, QJsonObject{{u"address"_s, QJsonObject{}}}));
    }

    void searchTextIsOneEncodedValue_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("ampersand") << u"Marks & Spencer"_s;
        QTest::newRow("hash and question") << u"#1 street? yes"_s;
        QTest::newRow("quotes") << u"\"Baker\" 'Street'"_s;
        QTest::newRow("equals and plus") << u"a=b+c"_s;
        QTest::newRow("cyrillic") << u"Красная площадь"_s;
        // The "%41" would turn into "A" if the text were sent unescaped or decoded twice.
        QTest::newRow("percent") << u"100% sure %41"_s;
    }
    void searchTextIsOneEncodedValue() {
        QFETCH(QString, text);
        auto n = client();
        Call call;
        run(n->search(text, u"map"_s), &call);
        QVERIFY(waitUntil([&] { return call.done; }));
        QVERIFY(call.answer && *call.answer);
        const auto requests = m_server.requests(u"/search"_s);
        QCOMPARE(requests.size(), 1);
        QUrlQuery query(QString::fromLatin1(requests.first().rawQuery));
        // Exactly two items, the text and the format. A raw ampersand in "Marks & Spencer" would
        // split the text and make a third.
        QCOMPARE(query.queryItems(QUrl::FullyDecoded).size(), 2);
        QCOMPARE(query.queryItemValue(u"q"_s, QUrl::FullyDecoded), text);
        QCOMPARE(query.queryItemValue(u"format"_s), u"json"_s);
        // The service is not ours: no token goes there.
        QVERIFY(!requests.first().hasHeader("Authorization"));
        QVERIFY(requests.first().header("User-Agent").contains('/'));
    }

    void reverseSendsShortestNumbers() {
        auto n = client();
        Call call;
        run(n->reverse(59.93, 30.31, u"picker"_s), &call);
        QVERIFY(waitUntil([&] { return call.done; }));
        const auto requests = m_server.requests(u"/reverse"_s);
        QCOMPARE(requests.size(), 1);
        // The raw bytes are compared, so 59.93 must not go out as 59.930000 or with binary
        // rounding digits.
        QCOMPARE(requests.first().rawQuery, QByteArray("lat=59.93&lon=30.31&format=json"));
        QVERIFY(!requests.first().hasHeader("Authorization"));
    }

    void atMostOneRequestASecond() {
        auto n = client();
        Call first, second, third;
        run(n->search(u"Berlin"_s, u"map"_s), &first);
        // This question has another purpose and still waits, so the limit holds for the client as
        // a whole and not for each purpose.
        run(n->reverse(1, 2, u"picker"_s), &second);
        QVERIFY(waitUntil([&] { return first.done; }));
        // The reverse waits for its second; the clock has not moved.
        QTest::qWait(30);
        n->pump();
        QVERIFY(!second.done);
        QCOMPARE(m_server.requests().size(), 1);
        // The border is tested from both sides: after 999 ms the question still waits, and at
        // exactly 1000 ms it goes out.
        m_now += 999;
        n->pump();
        QVERIFY(!second.done);
        m_now += 1;
        n->pump();
        QVERIFY(waitUntil([&] { return second.done; }));
        QCOMPARE(m_server.requests().size(), 2);
        // A third question right after waits again.
        run(n->search(u"Paris"_s, u"map"_s), &third);
        TestSupport::expectQuiet(30);
        QVERIFY(!third.done);
        m_now += 1000;
        n->pump();
        QVERIFY(waitUntil([&] { return third.done; }));
        QCOMPARE(n->sentCount(), 3);
    }

    void aNewerQuestionReplacesTheWaitingOne() {
        auto n = client();
        Call opening, older, newer, other;
        // This one is sent at once, as nothing went before it. It is no longer waiting when the
        // next ones come, so they do not replace it.
        run(n->search(u"B"_s, u"map"_s), &opening);
        run(n->search(u"Be"_s, u"map"_s), &older);
        run(n->reverse(3, 4, u"picker"_s), &other);
        run(n->search(u"Ber"_s, u"map"_s), &newer);
        // The older search of the same purpose ends with nothing, without asking.
        QVERIFY(waitUntil([&] { return older.done; }));
        QVERIFY(!older.answer);
        // The two left are the reverse lookup and the newest search.
        QCOMPARE(n->waitingCount(), 2);
        for (int i = 0; i < 3; ++i) {
            m_now += 1000;
            n->pump();
            QTest::qWait(20);
        }
        QVERIFY(waitUntil([&] { return newer.done && other.done && opening.done; }));
        QStringList asked;
        for (const auto &r : m_server.requests())
            asked.append(r.path + u'?' + QString::fromLatin1(r.rawQuery));
        // The newest search goes behind the reverse lookup and does not inherit the place of the
        // one it replaced. Whole numbers keep one decimal, so 3 is sent as 3.0.
        QCOMPARE(asked, (QStringList{u"/search?q=B&format=json"_s, u"/reverse?lat=3.0&lon=4.0&format=json"_s,
                                     u"/search?q=Ber&format=json"_s}));
    }

    void theSameQuestionIsAskedOnce() {
        auto n = client();
        Call a, b;
        run(n->search(u"Berlin"_s, u"map"_s), &a);
        QVERIFY(waitUntil([&] { return a.done; }));
        // With five seconds gone the limit cannot hold back a second request, so a count of one
        // means the answer was remembered. The purposes differ, which shows that both share it.
        m_now += 5000;
        run(n->search(u"Berlin"_s, u"picker"_s), &b);
        QVERIFY(waitUntil([&] { return b.done; }));
        QCOMPARE(**b.answer, **a.answer);
        QCOMPARE(m_server.requests().size(), 1);
    }

    void failuresAreNotKept_data() {
        QTest::addColumn<ScriptedAnswer>("bad");
        QTest::newRow("503") << ScriptedAnswer::text(503, "busy");
        QTest::newRow("garbage 200") << ScriptedAnswer::text(200, "<html>not json</html>");
    }
    void failuresAreNotKept() {
        QFETCH(ScriptedAnswer, bad);
        m_server.clear();
        // The queue gives the bad answer first and the good one second, so the repeat can succeed
        // only by really asking again.
        m_server.enqueue(u"/search"_s, bad);
        m_server.enqueue(u"/search"_s, ScriptedAnswer::json(200, places(u"Oslo"_s)));
        auto n = client();
        Call first, again;
        run(n->search(u"Oslo"_s, u"map"_s), &first);
        QVERIFY(waitUntil([&] { return first.done; }));
        // The call ended with an answer that is empty, which marks a failure and not a replaced
        // question.
        QVERIFY(first.answer && !*first.answer);
        m_now += 1000;
        run(n->search(u"Oslo"_s, u"map"_s), &again);
        QVERIFY(waitUntil([&] { return again.done; }));
        QVERIFY(again.answer && *again.answer);
        QCOMPARE(m_server.requests().size(), 2);
    }
};

LORVANS_TEST_MAIN(NominatimTest)
#include "tst_nominatim.moc"
