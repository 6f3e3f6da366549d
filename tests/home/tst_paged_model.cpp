// The paged list of way tiles on its own, against a scripted server: the pages it asks for and
// in what order, failed pages asked again, the end of the list, a new list or a reload dropping
// what the old one still waits for, a reload keeping the rows until its page 1; the model under
// QAbstractItemModelTester; and the grid asking it by the scroll rules only.

#include "ApiFixture.h"
#include "TestMain.h"

#include "pages/common/PagedWayModel.h"
#include "pages/common/PostGridView.h"
#include "records/WayListPage.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>
#include <memory>

using namespace Qt::StringLiterals;
using TestSupport::ScriptedAnswer;
using TestSupport::waitUntil;

namespace {

const QString kPath = u"/api/test/list"_s;

// Tiles <prefix>-<first>.. as one answer of a list of `pages` pages.
ScriptedAnswer page(const QString &prefix, int first, int count, int pages) {
    QJsonArray data;
    for (int i = first; i < first + count; ++i)
        data.append(QJsonObject{{u"uuid"_s, u"%1-%2"_s.arg(prefix).arg(i)}, {u"street"_s, u"Street"_s}});
    ScriptedAnswer answer = ScriptedAnswer::json(
        200, QJsonObject{{u"log"_s, u""_s}, {u"info"_s, u"ok"_s}, {u"data"_s, data}, {u"pages"_s, pages}});
    return answer;
}

ScriptedAnswer held(ScriptedAnswer answer) {
    answer.held = true;
    return answer;
}

ScriptedAnswer boom() {
    return ScriptedAnswer::json(500, QJsonObject{{u"detail"_s, u"boom"_s}});
}

// "a:1-3 b:1-2" → a-1, a-2, a-3, b-1, b-2.
QStringList expand(const QString &spec) {
    QStringList out;
    for (const QString &range : spec.split(u' ', Qt::SkipEmptyParts)) {
        const QString prefix = range.section(u':', 0, 0);
        const QString span = range.section(u':', 1);
        for (int i = span.section(u'-', 0, 0).toInt(); i <= span.section(u'-', 1).toInt(); ++i)
            out << u"%1-%2"_s.arg(prefix).arg(i);
    }
    return out;
}

QStringList uuids(const LorvanListModel &model) {
    QStringList out;
    for (int i = 0; i < model.rowCount(); ++i)
        out << model.at(i).uuid();
    return out;
}

// A list of its own on a path no screen uses: the model knows nothing of the feed.
std::unique_ptr<PagedWayModel> makeModel(QStringList *asked) {
    return std::make_unique<PagedWayModel>(
        [asked](int page, int knownPages) {
            *asked << u"%1/%2"_s.arg(page).arg(knownPages);
            return ApiGetEvent(u"/test/list"_s, {{u"page"_s, page}, {u"known"_s, knownPages}})
                .reads<WayListPage>();
        },
        [](const ApiSuccessfulState &answer) -> std::optional<PagedWayModel::Page> {
            const auto *read = answer.answer<WayListPage>();
            if (!read)
                return std::nullopt;
            return PagedWayModel::Page{read->data(), read->pages()};
        });
}

} // namespace

class PagedModelTest : public QObject {
    Q_OBJECT

    TestSupport::ScriptedServer m_server;

    // The page and known pages of every request the server received, as "page/known".
    QStringList received() const {
        QStringList out;
        for (const auto &r : m_server.requests(kPath)) {
            const QUrlQuery q(QString::fromLatin1(r.rawQuery));
            out << q.queryItemValue(u"page"_s) + u'/' + q.queryItemValue(u"known"_s);
        }
        return out;
    }

private slots:
    void initTestCase() {
        ApiFixture::setUpProcess();
        S::load(u"en"_s);
        TestSupport::installRecordingStore();
        QVERIFY(ApiFixture::startServer(m_server));
    }
    void init() { ApiFixture::resetServer(m_server); }

    // Steps: restart, fetch, reload, stop, release (the held answers); await:N (the server has
    // N requests), idle (nothing on its way), quiet (nothing more comes for a while); checks
    // rows:<spec> and more:0/1 in between.
    void paging_data() {
        QTest::addColumn<QList<ScriptedAnswer>>("answers");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<bool>("more");
        QTest::addColumn<QStringList>("failures"); // "message|reloadKept"

        QTest::newRow("pages in order, none past the last")
            << QList<ScriptedAnswer>{page(u"a"_s, 1, 3, 3), page(u"a"_s, 4, 3, 3), page(u"a"_s, 7, 3, 3)}
            << QStringList{u"restart"_s, u"idle"_s, u"more:1"_s, u"fetch"_s, u"idle"_s,
                           u"fetch"_s,   u"idle"_s, u"more:0"_s, u"fetch"_s, u"quiet"_s}
            << QStringList{u"1/1"_s, u"2/3"_s, u"3/3"_s} << u"a:1-9"_s << false << QStringList();
        QTest::newRow("a list of one page asks nothing more")
            << QList<ScriptedAnswer>{page(u"a"_s, 1, 3, 1)}
            << QStringList{u"restart"_s, u"idle"_s, u"fetch"_s, u"quiet"_s} << QStringList{u"1/1"_s}
            << u"a:1-3"_s << false << QStringList();
        QTest::newRow("a failed page is asked again, not skipped")
            << QList<ScriptedAnswer>{page(u"a"_s, 1, 3, 3), boom(), page(u"a"_s, 4, 3, 3)}
            << QStringList{u"restart"_s,    u"idle"_s,   u"fetch"_s, u"idle"_s,
                           u"rows:a:1-3"_s, u"more:1"_s, u"fetch"_s, u"idle"_s}
            << QStringList{u"1/1"_s, u"2/3"_s, u"2/3"_s} << u"a:1-6"_s << true
            << QStringList{u"{detail: boom}|false"_s};
        QTest::newRow("an answer of another shape fails as an error does")
            << QList<ScriptedAnswer>{page(u"a"_s, 1, 3, 2),
                                     ScriptedAnswer::json(200, QJsonObject{{u"data"_s, 5}, {u"pages"_s, 2}}),
                                     page(u"a"_s, 4, 3, 2)}
            << QStringList{u"restart"_s, u"idle"_s, u"fetch"_s, u"idle"_s, u"fetch"_s, u"idle"_s}
            << QStringList{u"1/1"_s, u"2/2"_s, u"2/2"_s} << u"a:1-6"_s << false
            << QStringList{u"The server sent an answer that could not be read.|false"_s};
        QTest::newRow("a failed first page is not asked again by paging")
            << QList<ScriptedAnswer>{boom()} << QStringList{u"restart"_s, u"idle"_s, u"fetch"_s, u"quiet"_s}
            << QStringList{u"1/1"_s} << u""_s << false << QStringList{u"{detail: boom}|false"_s};
        QTest::newRow("a page on its way is asked for once")
            << QList<ScriptedAnswer>{page(u"a"_s, 1, 3, 3), held(page(u"a"_s, 4, 3, 3))}
            << QStringList{u"restart"_s, u"idle"_s,  u"fetch"_s,   u"await:2"_s, u"more:0"_s,
                           u"fetch"_s,   u"fetch"_s, u"release"_s, u"idle"_s}
            << QStringList{u"1/1"_s, u"2/3"_s} << u"a:1-6"_s << true << QStringList();
        QTest::newRow("a new list drops the old list's late page")
            << QList<ScriptedAnswer>{page(u"a"_s, 1, 3, 3), held(page(u"a"_s, 4, 3, 3)),
                                     page(u"b"_s, 1, 3, 1)}
            << QStringList{u"restart"_s, u"idle"_s, u"fetch"_s,   u"await:2"_s, u"restart"_s,
                           u"rows:"_s,   u"idle"_s, u"release"_s, u"quiet"_s}
            << QStringList{u"1/1"_s, u"2/3"_s, u"1/1"_s} << u"b:1-3"_s << false << QStringList();
        QTest::newRow("a reload keeps the rows until its page 1 replaces them")
            << QList<ScriptedAnswer>{page(u"a"_s, 1, 3, 2), page(u"a"_s, 4, 3, 2),
                                     held(page(u"b"_s, 1, 3, 2))}
            << QStringList{u"restart"_s, u"idle"_s,       u"fetch"_s,  u"idle"_s,    u"reload"_s,
                           u"await:3"_s, u"rows:a:1-6"_s, u"more:0"_s, u"release"_s, u"idle"_s}
            << QStringList{u"1/1"_s, u"2/2"_s, u"1/1"_s} << u"b:1-3"_s << true << QStringList();
        QTest::newRow("a reload drops a page on its way")
            << QList<ScriptedAnswer>{page(u"a"_s, 1, 3, 3), held(page(u"a"_s, 4, 3, 3)),
                                     page(u"b"_s, 1, 3, 3)}
            << QStringList{u"restart"_s, u"idle"_s, u"fetch"_s,   u"await:2"_s,
                           u"reload"_s,  u"idle"_s, u"release"_s, u"quiet"_s}
            << QStringList{u"1/1"_s, u"2/3"_s, u"1/1"_s} << u"b:1-3"_s << true << QStringList();
        QTest::newRow("a failed reload keeps the rows and paging goes on from them")
            << QList<ScriptedAnswer>{page(u"a"_s, 1, 3, 3), page(u"a"_s, 4, 3, 3), boom(),
                                     page(u"a"_s, 7, 3, 3)}
            << QStringList{u"restart"_s, u"idle"_s,       u"fetch"_s, u"idle"_s, u"reload"_s,
                           u"idle"_s,    u"rows:a:1-6"_s, u"fetch"_s, u"idle"_s}
            << QStringList{u"1/1"_s, u"2/3"_s, u"1/1"_s, u"3/3"_s} << u"a:1-9"_s << false
            << QStringList{u"{detail: boom}|true"_s};
        QTest::newRow("a reload of the rows shown is not repeated")
            << QList<ScriptedAnswer>{page(u"a"_s, 1, 3, 1), held(page(u"b"_s, 1, 3, 1)),
                                     page(u"c"_s, 1, 3, 1)}
            << QStringList{u"restart"_s, u"idle"_s,    u"reload"_s, u"await:2"_s, u"reload"_s,
                           u"reload"_s,  u"release"_s, u"idle"_s,   u"quiet"_s}
            << QStringList{u"1/1"_s, u"1/1"_s} << u"b:1-3"_s << false << QStringList();
        QTest::newRow("a hanging reload of nothing may start again")
            << QList<ScriptedAnswer>{boom(), held(page(u"a"_s, 1, 3, 1)), page(u"b"_s, 1, 3, 1)}
            << QStringList{u"restart"_s, u"idle"_s, u"reload"_s,  u"await:2"_s,
                           u"reload"_s,  u"idle"_s, u"release"_s, u"quiet"_s}
            << QStringList{u"1/1"_s, u"1/1"_s, u"1/1"_s} << u"b:1-3"_s << false
            << QStringList{u"{detail: boom}|false"_s};
        QTest::newRow("stopping gives up the page on its way and keeps the rows")
            << QList<ScriptedAnswer>{page(u"a"_s, 1, 3, 3), held(page(u"a"_s, 4, 3, 3))}
            << QStringList{u"restart"_s, u"idle"_s,  u"fetch"_s, u"await:2"_s, u"stop"_s,
                           u"release"_s, u"quiet"_s, u"fetch"_s, u"quiet"_s}
            << QStringList{u"1/1"_s, u"2/3"_s} << u"a:1-3"_s << false << QStringList();
    }
    void paging() {
        QFETCH(QList<ScriptedAnswer>, answers);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, asked);
        QFETCH(QString, rows);
        QFETCH(bool, more);
        QFETCH(QStringList, failures);
        for (const ScriptedAnswer &answer : answers)
            m_server.enqueue(kPath, answer);
        QStringList sent;
        const auto model = makeModel(&sent);
        QStringList failed;
        connect(model.get(), &PagedWayModel::pageFailed, this, [&](const QString &message, bool reloadKept) {
            failed << message + u'|' + (reloadKept ? u"true"_s : u"false"_s);
        });
        for (const QString &step : steps) {
            const QByteArray where = step.toUtf8();
            if (step == u"restart")
                model->restart();
            else if (step == u"fetch")
                model->fetchMore({});
            else if (step == u"reload")
                model->reload();
            else if (step == u"stop")
                model->stop();
            else if (step == u"release")
                m_server.releaseHeld();
            else if (step.startsWith(u"await:"))
                QVERIFY2(waitUntil([&] { return m_server.requests(kPath).size() == step.mid(6).toInt(); }),
                         where.constData());
            else if (step == u"idle")
                QVERIFY2(waitUntil([&] { return !model->loading() && !model->pageLoading(); }),
                         where.constData());
            else if (step == u"quiet")
                QTest::qWait(200); // what must not happen has had its chance
            else if (step.startsWith(u"rows:"))
                QCOMPARE(uuids(*model), expand(step.mid(5)));
            else if (step.startsWith(u"more:"))
                QCOMPARE(model->canFetchMore({}), step.endsWith(u'1'));
            else
                QFAIL(where.constData());
        }
        QCOMPARE(sent, asked);
        QCOMPARE(received(), asked);
        QCOMPARE(uuids(*model), expand(rows));
        QCOMPARE(model->canFetchMore({}), more);
        QCOMPARE(failed, failures);
        QVERIFY(!model->canFetchMore(model->index(0, 0)));
    }

    // Every change a view may see, under the model tester (which also calls fetchMore as it
    // checks): pages appended, a reload replacing them, a way taken out, a new list emptying it.
    void consistentUnderTheTester() {
        m_server.enqueue(kPath, page(u"a"_s, 1, 4, 3));
        m_server.enqueue(kPath, page(u"a"_s, 5, 4, 3));
        m_server.enqueue(kPath, page(u"a"_s, 9, 4, 3));
        m_server.enqueue(kPath, page(u"b"_s, 1, 2, 1));
        m_server.enqueue(kPath, page(u"c"_s, 1, 0, 1));
        QStringList sent;
        const auto model = makeModel(&sent);
        QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        model->restart();
        // The tester asks for more whenever rows come, as a view showing them all would.
        QVERIFY(waitUntil([&] { return model->rowCount() == 12 && !model->pageLoading(); }));
        QCOMPARE(uuids(*model), expand(u"a:1-12"_s));
        QVERIFY(!model->canFetchMore({}));
        QVERIFY(model->reload());
        QVERIFY(waitUntil([&] { return model->rowCount() == 2 && !model->pageLoading(); }));
        QCOMPARE(uuids(*model), expand(u"b:1-2"_s));
        QVERIFY(model->removeWay(u"b-1"_s));
        QCOMPARE(uuids(*model), expand(u"b:2-2"_s));
        model->restart();
        QCOMPARE(model->rowCount(), 0);
        QVERIFY(waitUntil([&] { return !model->loading(); }));
        QCOMPARE(model->rowCount(), 0);
        QCOMPARE(sent, (QStringList{u"1/1"_s, u"2/3"_s, u"3/3"_s, u"1/1"_s, u"1/1"_s}));
    }

    // The grid asks the model by the scroll rules: a short first page fills the view at once; a
    // page that fails with the last tiles in view is asked for again only when the user scrolls.
    void theGridAsksByTheScrollRules() {
        m_server.enqueue(kPath, page(u"a"_s, 1, 2, 4));
        m_server.enqueue(kPath, page(u"a"_s, 3, 12, 4));
        m_server.enqueue(kPath, boom());
        m_server.enqueue(kPath, page(u"a"_s, 15, 12, 4));
        QStringList sent;
        const auto model = makeModel(&sent);
        PostGridView grid;
        grid.setModel(model.get());
        grid.resize(1110, 600);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QSignalSpy failed(model.get(), &PagedWayModel::pageFailed);
        model->restart();
        // Two tiles do not fill 600: page 2 is asked for without a scroll, and 14 tiles do.
        QVERIFY(waitUntil([&] { return model->rowCount() == 14 && !model->pageLoading(); }));
        QTest::qWait(200);
        QCOMPARE(sent, (QStringList{u"1/1"_s, u"2/4"_s}));
        QVERIFY(grid.maxScrollExtent() > grid.viewport()->height());
        // Not yet within 300 of the end, then within it.
        grid.verticalScrollBar()->setValue(grid.maxScrollExtent() - 400);
        QCOMPARE(sent.size(), 2);
        grid.verticalScrollBar()->setValue(grid.maxScrollExtent());
        QCOMPARE(sent.size(), 3);
        QVERIFY(waitUntil([&] { return failed.size() == 1; }));
        // The last tiles are in view and the list could go on, but nothing is asked meanwhile,
        // not even as the grid lays itself out again (narrower, the same two columns).
        QVERIFY(grid.visualRect(model->index(model->rowCount() - 1, 0)).intersects(grid.viewport()->rect()));
        QVERIFY(model->canFetchMore({}));
        grid.resize(1100, 600);
        QTest::qWait(300);
        QCOMPARE(sent.size(), 3);
        grid.verticalScrollBar()->setValue(grid.maxScrollExtent() - 10);
        QVERIFY(waitUntil([&] { return model->rowCount() == 26; }));
        QCOMPARE(sent, (QStringList{u"1/1"_s, u"2/4"_s, u"3/4"_s, u"3/4"_s}));
    }
};

LORVANS_TEST_MAIN(PagedModelTest)
#include "tst_paged_model.moc"
