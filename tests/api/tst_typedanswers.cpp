// The record each endpoint's answer is read into, against a scripted server: an answer
// of the record's shape gives a success carrying the record; another shape fails with
// the bad-answer text, keeps the answer for the screen and reaches the error log; an
// empty answer succeeds only where the record makes do with nothing, or where the
// endpoint names no record at all.

#include "ApiFixture.h"
#include "TestMain.h"
#include "api/ApiGetBloc.h"
#include "api/ApiPostBloc.h"
#include "api/ExceptionText.h"
#include "api/endpoints/Moderation.h"
#include "api/endpoints/Pages.h"
#include "api/endpoints/Projects.h"
#include "api/endpoints/Shop.h"
#include "api/endpoints/User.h"
#include "api/endpoints/Ways.h"
#include "common/FilePrivate.h"
#include "records/AppendLorVanInProject.h"
#include "records/CartChange.h"
#include "records/LorvansProjectResponse.h"
#include "records/MapMarkersRequest.h"
#include "records/MyAccount.h"
#include "records/ProfileModel.h"
#include "records/Project.h"
#include "records/RecordTestSupport.h"
#include "records/StaticPageData.h"
#include "records/WayListPage.h"
#include "records/WayPageAnswer.h"

#include <QJsonArray>
#include <QTest>
#include <functional>
#include <memory>
#include <variant>

using namespace Qt::StringLiterals;
using namespace TestSupport;
using ApiFixture::StateLog;
using RecordTestSupport::fixture;

namespace {

namespace LORVANS_UNITY_ID {
QString badAnswerText() {
    return u"была вызвана неверным кодом статуса."_s;
}
} // namespace LORVANS_UNITY_ID

// One endpoint as the table names it: the event it builds and a few words about the
// record a state carries (empty when the state carries none of that type).
struct Endpoint {
    // The type held here also decides the machine: send() gives an ApiGetEvent to ApiGetBloc and
    // an ApiPostEvent to ApiPostBloc.
    std::variant<ApiGetEvent, ApiPostEvent> event;
    std::function<QString(const ApiState &)> describe;
};

// Wraps a function about a record into one about a state. A state without an R gives an empty
// string, so a row that expects words fails on the comparison instead of reading through a null
// pointer. R has to be named by the caller, because it cannot be deduced from a lambda.
template <typename R>
std::function<QString(const ApiState &)> described(std::function<QString(const R &)> words) {
    return [words](const ApiState &state) {
        const R *record = state.answer<R>();
        return record ? words(*record) : QString();
    };
}

// A missing member becomes a dash, so absent and false or zero stay apart: true with 3 gives "in
// 3", false with no count gives "out -", and nothing at all gives "- -".
QString optionalWords(const std::optional<bool> &b, const std::optional<int> &n) {
    return (b ? (*b ? u"in"_s : u"out"_s) : u"-"_s) + u' ' + (n ? QString::number(*n) : u"-"_s);
}

// The names are those in the first column of answerShapes_data. "hide way" has no branch: every
// name not matched here falls through to the endpoint without a record, so a misspelt name in a
// "record:" row fails because its description is empty.
Endpoint endpoint(const QString &name) {
    if (name == u"feed page")
        return {Endpoints::Ways::all(1, -1), described<WayListPage>([](const WayListPage &r) {
                    return u"%1 ways, %2 pages"_s.arg(r.data().size()).arg(r.pages());
                })};
    if (name == u"search page")
        return {Endpoints::Ways::search(1, 1, u"road"_s), described<WayListPage>([](const WayListPage &r) {
                    return u"%1 ways"_s.arg(r.data().size());
                })};
    if (name == u"way page")
        return {Endpoints::Ways::get(u"w1"_s, std::nullopt),
                described<WayPageAnswer>([](const WayPageAnswer &r) { return r.data().street(); })};
    if (name == u"map")
        return {Endpoints::Ways::map(55.75, 37.61, 10, std::nullopt, -1),
                described<MapMarkersRequest>([](const MapMarkersRequest &r) {
                    return u"%1 markers"_s.arg(r.data().features().size());
                })};
    if (name == u"projects")
        return {Endpoints::Projects::all(1), described<MyProjectsModel>([](const MyProjectsModel &r) {
                    QStringList names;
                    // Joining the names checks the number of projects and their order in one
                    // comparison: projectList(2) must give "P0, P1".
                    for (const Project &p : r.data())
                        names << p.name();
                    return names.join(u", ");
                })};
    if (name == u"project added")
        return {Endpoints::Projects::add(u"Night"_s),
                described<AddProjectResponse>([](const AddProjectResponse &r) { return r.data().uuid(); })};
    if (name == u"project ways")
        return {Endpoints::Projects::ways(u"p1"_s, 1),
                described<LorvansProjectResponse>([](const LorvansProjectResponse &r) {
                    return u"%1: %2 ways"_s.arg(r.name()).arg(r.data().size());
                })};
    if (name == u"way into project")
        return {Endpoints::Projects::appendWay(u"p1"_s, u"w1"_s),
                described<AppendLorVanInProject>([](const AppendLorVanInProject &r) {
                    return u"%1 %2"_s.arg(r.inProject() ? u"in"_s : u"out"_s, r.info());
                })};
    if (name == u"cart")
        return {Endpoints::Shop::addToCart(u"w1"_s),
                described<CartChange>([](const CartChange &r) { return optionalWords(r.added, r.count); })};
    if (name == u"static page")
        return {Endpoints::Pages::staticPage(u"11"_s),
                described<GetStaticPageResponse>(
                    [](const GetStaticPageResponse &r) { return r.data().title(); })};
    if (name == u"my")
        return {Endpoints::User::my(), described<MyAccount>([](const MyAccount &r) { return r.name(); })};
    if (name == u"channel page")
        return {Endpoints::User::channelPage(u"u1"_s, 1, -1),
                described<ProfileModel>(
                    [](const ProfileModel &r) { return u"%1, %2 pages"_s.arg(r.name()).arg(r.pages()); })};
    // Names no record: the answer stays plain JSON.
    return {Endpoints::Moderation::hideWay(u"w1"_s), [](const ApiState &) { return QString(); }};
}

// Both event types are read through their base, ApiEvent, so one lambda serves the whole variant.
// The path comes without the "/api" that the server sees; answerShapes puts it in front.
QString path(const Endpoint &e) {
    return std::visit([](const ApiEvent &event) { return event.path; }, e.event);
}

// The name sits under "data" while the ways and pages stand beside it, and the record offers them
// side by side. The empty list of ways matters: a row below removes the key and expects the answer
// to be unread.
QJsonObject channelAnswer() {
    return {{u"data"_s, QJsonObject{{u"name"_s, u"Anna"_s}}}, {u"ways"_s, QJsonArray{}}, {u"pages"_s, 3}};
}

// The index goes into both the uuid and the name, so a test can tell which entries were kept:
// projectList(2) holds p0 named P0 and p1 named P1. "pages" stays 1 whatever the count.
QJsonObject projectList(int count) {
    QJsonArray data;
    for (int i = 0; i < count; ++i)
        data.append(QJsonObject{{u"uuid"_s, u"p%1"_s.arg(i)}, {u"name"_s, u"P%1"_s.arg(i)}});
    return {{u"log"_s, QString()}, {u"info"_s, u"ok"_s}, {u"pages"_s, 1}, {u"data"_s, data}};
}

ScriptedAnswer emptyAnswer(int status) {
    ScriptedAnswer a;
    a.status = status;
    return a;
}

} // namespace

class TypedAnswersTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        ApiFixture::setUpProcess();
        QVERIFY(m_server.listen());
    }
    // Runs before each data row as well. answerShapes expects exactly one report per failure, and
    // the error log skips reports that follow too closely, so the last report of one row must be
    // forgotten before the next.
    void init() {
        ApiFixture::resetServer(m_server);
        installRecordingStore();
        ErrorLog::resetLastReport();
    }

    void answerShapes_data() {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<ScriptedAnswer>("answer");
        // "record: <words>", "unread" (not the record), "plain" (a success without a
        // record) or "unexpected" (a body no success can hold).
        QTest::addColumn<QString>("expected");

        // Takes any JSON value, not just an object, so the rows can also send a bare list or a
        // bare text. The status is always 200: these rows fail on the body alone.
        const auto json = [](const QJsonValue &body) { return ScriptedAnswer::json(200, body); };
        // Has the common keys but no "data". One object therefore serves as the wrong shape for
        // several records.
        const QJsonObject wrongShape{{u"info"_s, u"ok"_s}, {u"log"_s, QString()}};

        // The words for this row and others built on fixture() depend on the contents of the named
        // JSON files, so a change to a file must be matched here.
        QTest::newRow("feed page") << u"feed page"_s << json(fixture(u"feed_page.json"_s))
                                   << u"record: 2 ways, 4 pages"_s;
        QTest::newRow("search page") << u"search page"_s << json(fixture(u"feed_page.json"_s))
                                     << u"record: 2 ways"_s;
        QTest::newRow("way page") << u"way page"_s << json(fixture(u"way_page.json"_s))
                                  << u"record: Tverskaya St, Moscow"_s;
        QTest::newRow("map") << u"map"_s << json(fixture(u"map_markers.json"_s)) << u"record: 2 markers"_s;
        QTest::newRow("projects") << u"projects"_s << json(projectList(2)) << u"record: P0, P1"_s;
        QTest::newRow("project added")
            << u"project added"_s
            << json(QJsonObject{{u"data"_s, QJsonObject{{u"uuid"_s, u"n1"_s}, {u"name"_s, u"Night"_s}}}})
            << u"record: n1"_s;
        QTest::newRow("project ways") << u"project ways"_s << json(fixture(u"project_page.json"_s))
                                      << u"record: Night drives: 2 ways"_s;
        QTest::newRow("way into project")
            << u"way into project"_s
            << json(QJsonObject{
                   {u"log"_s, QString()}, {u"data"_s, true}, {u"info"_s, u"Trip"_s}, {u"bAppend"_s, true}})
            << u"record: in Trip"_s;
        QTest::newRow("cart") << u"cart"_s << json(QJsonObject{{u"bAdded"_s, true}, {u"count"_s, 3}})
                              << u"record: in 3"_s;
        QTest::newRow("static page") << u"static page"_s << json(fixture(u"static_page.json"_s))
                                     << u"record: Terms of Service"_s;
        QTest::newRow("my") << u"my"_s << json(fixture(u"my.json"_s)) << u"record: Anna"_s;
        QTest::newRow("channel page")
            << u"channel page"_s << json(channelAnswer()) << u"record: Anna, 3 pages"_s;
        QTest::newRow("no record") << u"hide way"_s << json(QJsonObject{{u"info"_s, u"ok"_s}}) << u"plain"_s;

        // Another shape: one key missing or of the wrong type.
        QTest::newRow("feed page, pages as text")
            << u"feed page"_s
            << json(RecordTestSupport::withValue(fixture(u"feed_page.json"_s), u"pages"_s, u"7"_s))
            << u"unread"_s;
        // The dotted key reaches into the nested object: "tags" inside "data" becomes a text while
        // the rest of the page stays as it was, so one wrong member is enough to refuse the whole
        // record.
        QTest::newRow("way page, tags not a list")
            << u"way page"_s
            << json(RecordTestSupport::withValue(fixture(u"way_page.json"_s), u"data.tags"_s, u"none"_s))
            << u"unread"_s;
        QTest::newRow("map, no data") << u"map"_s << json(wrongShape) << u"unread"_s;
        // RecordTestSupport::removed takes the key out instead of giving it a value, which tests a
        // missing member apart from one of the wrong type.
        QTest::newRow("projects, no pages")
            << u"projects"_s
            << json(RecordTestSupport::withValue(projectList(1), u"pages"_s, RecordTestSupport::removed))
            << u"unread"_s;
        QTest::newRow("project added, no project") << u"project added"_s << json(wrongShape) << u"unread"_s;
        QTest::newRow("project ways, other shape") << u"project ways"_s << json(wrongShape) << u"unread"_s;
        QTest::newRow("way into project, data missing")
            << u"way into project"_s << json(wrongShape) << u"unread"_s;
        QTest::newRow("static page, other shape") << u"static page"_s << json(wrongShape) << u"unread"_s;
        QTest::newRow("my, data a number") << u"my"_s << json(QJsonObject{{u"data"_s, 5}}) << u"unread"_s;
        QTest::newRow("channel page, ways missing")
            << u"channel page"_s
            << json(RecordTestSupport::withValue(channelAnswer(), u"ways"_s, RecordTestSupport::removed))
            << u"unread"_s;
        // A list where the record wants an object: wrapped, then not the record.
        QTest::newRow("projects as a bare list") << u"projects"_s << json(QJsonArray{}) << u"unread"_s;

        // Empty answers: a record whose members are all optional reads from nothing.
        QTest::newRow("cart, 204") << u"cart"_s << emptyAnswer(204) << u"record: - -"_s;
        // Without a record there is nothing to read, so an empty answer is a plain success. The
        // same 204 fails in the next two rows, whose records need members that an empty object
        // lacks.
        QTest::newRow("no record, 204") << u"hide way"_s << emptyAnswer(204) << u"plain"_s;
        QTest::newRow("way page, 204") << u"way page"_s << emptyAnswer(204) << u"unread"_s;
        QTest::newRow("projects, 204") << u"projects"_s << emptyAnswer(204) << u"unread"_s;
        // A body no success can hold stays the bad answer it always was, record or not.
        QTest::newRow("cart, a text") << u"cart"_s << json(u"done"_s) << u"unexpected"_s;
    }

    void answerShapes() {
        QFETCH(QString, endpoint);
        QFETCH(ScriptedAnswer, answer);
        QFETCH(QString, expected);
        const Endpoint e = ::endpoint(endpoint);
        m_server.enqueue(u"/api"_s + path(e), answer);
        const ApiState state = send(e.event);

        if (expected.startsWith(u"record: ")) {
            QVERIFY2(state.is<ApiSuccessfulState>(), qPrintable(toText(state)));
            QCOMPARE(e.describe(state), expected.mid(8));
            QCOMPARE(state.get<ApiSuccessfulState>()->json,
                     answer.body.isEmpty() ? QJsonObject()
                                           : RecordTestSupport::parsedValue(answer.body).toObject());
        } else if (expected == u"plain") {
            QVERIFY2(state.is<ApiSuccessfulState>(), qPrintable(toText(state)));
            QVERIFY(!state.get<ApiSuccessfulState>()->record);
        } else {
            const ApiErrorState *error = state.get<ApiErrorState>();
            QVERIFY2(error, qPrintable(toText(state)));
            QCOMPARE(error->message, LORVANS_UNITY_ID::badAnswerText());
            QCOMPARE(error->statusCode, std::optional<int>(answer.status));
            QCOMPARE(error->unreadAnswer.has_value(), expected == u"unread");
            if (error->unreadAnswer) {
                // The screen gets the answer as it came (a list as the machine wrapped it).
                const QJsonValue sent = answer.body.isEmpty() ? QJsonValue(QJsonObject())
                                                              : RecordTestSupport::parsedValue(answer.body);
                if (sent.isObject())
                    QCOMPARE(*error->unreadAnswer, sent.toObject());
                else
                    QCOMPARE(error->unreadAnswer->value(u"data"_s), sent);
            }
            // Like every failure, it reaches the error log.
            QVERIFY(waitUntil([&] { return m_server.requests(u"/api/logs/data/"_s).size() == 1; }));
            QVERIFY(QString::fromUtf8(m_server.requests(u"/api/logs/data/"_s).first().body)
                        .contains(LORVANS_UNITY_ID::badAnswerText()));
        }
    }

    // The record is read from the JSON, so the JSON alone tells two answers apart.
    void recordDoesNotTellStatesApart() {
        const QJsonObject anna{{u"data"_s, QJsonObject{{u"name"_s, u"Anna"_s}}}};
        const QJsonObject boris{{u"data"_s, QJsonObject{{u"name"_s, u"Boris"_s}}}};
        const ApiRecord annaRecord = readApiRecord<MyAccount>(anna).value();
        // Equal JSON makes equal states even when one has no record. The next check differs in the
        // JSON, Anna against Boris, and so the states differ.
        QCOMPARE(ApiState(ApiSuccessfulState{anna, annaRecord}), ApiState(ApiSuccessfulState{anna, nullptr}));
        QVERIFY(ApiState(ApiSuccessfulState{anna, annaRecord}) !=
                ApiState(ApiSuccessfulState{boris, readApiRecord<MyAccount>(boris).value()}));
        // The record is of the type the endpoint names, and of no other.
        QCOMPARE(ApiState(ApiSuccessfulState{anna, annaRecord}).answer<MyAccount>()->name(), u"Anna"_s);
        QVERIFY(!ApiState(ApiSuccessfulState{anna, annaRecord}).answer<MyProjectsModel>());
        // The kept JSON would read as a MyAccount, as it does above, but an error state does not
        // hand out a record.
        QVERIFY(!ApiState(ApiErrorState{u"x"_s, 200, anna}).answer<MyAccount>());
    }

    // Two requests under way at once, answered alike with something that is not the
    // record: one failure is published; the next answer brings its own record.
    void equalUnreadAnswersAreOneState() {
        int reports = 0;
        // The error log reads the clock once for each failure it is given, so counting the calls
        // counts the failures. The constant 0 puts both at the same moment, which makes the second
        // one too frequent to send.
        ErrorLog::setClock([&reports] {
            ++reports;
            return qint64(0);
        });
        ScriptedAnswer held = ScriptedAnswer::json(200, QJsonObject{{u"data"_s, 5}});
        // Both answers wait at the server until releaseHeld(), so the two requests are certain to
        // be under way together.
        held.held = true;
        m_server.enqueue(u"/api/user/my"_s, held);
        m_server.enqueue(u"/api/user/my"_s, held);
        ApiGetBloc get;
        StateLog<ApiBloc> log(&get);
        get.add(Endpoints::User::my());
        get.add(Endpoints::User::my());
        QVERIFY(waitUntil([&] { return m_server.requests(u"/api/user/my"_s).size() == 2; }));
        // This must stand before the release, as the message comes while the answers are handled.
        // Qt Test also fails the test if the message never appears, so the line checks that the
        // second report was skipped.
        QTest::ignoreMessage(QtInfoMsg, "Logging skipped: too frequent");
        m_server.releaseHeld();
        // Both have been handled once both went to the error log.
        QVERIFY(waitUntil([&] { return reports == 2; }));
        ErrorLog::setClock({});

        m_server.enqueue(
            u"/api/user/my"_s,
            ScriptedAnswer::json(200, QJsonObject{{u"data"_s, QJsonObject{{u"name"_s, u"Boris"_s}}}}));
        get.add(Endpoints::User::my());
        QVERIFY(log.waitFor(4));
        // Three requests give four states, not six: waiting, unread answer, waiting, Boris. The
        // second waiting state and the second failure equal the ones already current and are not
        // published again.
        QCOMPARE(log.size(), 4);
        QVERIFY(log.states().at(0).is<ApiAwaitState>());
        const QJsonObject unread{{u"data"_s, 5}};
        QCOMPARE(log.states().at(1).get<ApiErrorState>()->unreadAnswer, unread);
        QVERIFY(log.states().at(2).is<ApiAwaitState>());
        QCOMPARE(log.last().answer<MyAccount>()->name(), u"Boris"_s);
    }

    // A list of projects past the bound is read to the bound, not refused.
    void projectListIsReadToItsBound() {
        // Five projects more than the record keeps, with the size taken from the constant so that
        // the test follows a change of the bound.
        m_server.enqueue(u"/api/project/all"_s,
                         ScriptedAnswer::json(200, projectList(MyProjectsModel::kMaxProjects + 5)));
        const ApiState state = send(Endpoints::Projects::all(1));
        const MyProjectsModel *list = state.answer<MyProjectsModel>();
        QVERIFY2(list, qPrintable(toText(state)));
        QCOMPARE(list->data().size(), MyProjectsModel::kMaxProjects);
        // Uuids count from p0, so the last one kept is the bound minus one. It shows that the
        // surplus was cut from the end of the list.
        QCOMPARE(list->data().last().uuid(), u"p%1"_s.arg(MyProjectsModel::kMaxProjects - 1));
    }

private:
    static QString toText(const ApiState &state) {
        QString text;
        // The temporary QDebug writes its text out when it is destroyed at the end of this
        // statement, so the string is complete before it is returned.
        QDebug(&text) << state;
        return text;
    }

    // Sends the event through the machine of its kind; the state it ended in.
    ApiState send(const std::variant<ApiGetEvent, ApiPostEvent> &event) {
        std::unique_ptr<ApiBloc> bloc;
        // add() is called on the concrete machine because each takes its own type of event. The
        // unique_ptr owns the machine before the request starts, so it is freed on every way out.
        if (const auto *get = std::get_if<ApiGetEvent>(&event)) {
            auto *machine = new ApiGetBloc;
            bloc.reset(machine);
            machine->add(*get);
        } else {
            auto *machine = new ApiPostBloc;
            bloc.reset(machine);
            machine->add(std::get<ApiPostEvent>(event));
        }
        // Waits for either outcome, so the waiting state is passed over. If neither comes within
        // 10 s the caller gets a default state, which its own checks then judge and print.
        if (!waitUntil(
                [&] { return bloc->state().is<ApiSuccessfulState>() || bloc->state().is<ApiErrorState>(); },
                10000))
            return ApiState{};
        // The state is returned by value, as the machine that holds it is destroyed on return.
        return bloc->state();
    }

    ScriptedServer m_server;
};

LORVANS_TEST_GUILESS_MAIN(TypedAnswersTest)
#include "tst_typedanswers.moc"
