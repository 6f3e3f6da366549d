// What the lists on screen do when the viewer hides a way or an author: the feed, a
// search and channel pages drop a hidden way at once without asking the server; a hidden
// author's ways leave the feed and the search by a reload (tiles do not name their
// author) and their channel page reloads, while other channels stay as they are.

#include "ApiFixture.h"
#include "ScreenTest.h"
#include "TestMain.h"

#include "main/HiddenContent.h"
#include "pages/common/LorvanListModel.h"
#include "pages/home/HomeModuleState.h"
#include "pages/moderation/HiddenDataPage.h"
#include "pages/moderation/HiddenDataPageState.h"
#include "pages/profile/SelectProfileState.h"
#include "pages/search/SearchModuleState.h"

#include <QJsonArray>
#include <QTest>

using namespace Qt::StringLiterals;
using TestSupport::ScriptedAnswer;
using TestSupport::waitUntil;

namespace {

QJsonArray tiles(const QStringList &ids) {
    QJsonArray out;
    for (const QString &id : ids)
        out.append(QJsonObject{{u"uuid"_s, id}, {u"street"_s, QString(u"Street "_s + id)}});
    return out;
}

QStringList ids(int first, int last, const QStringList &without = {}) {
    QStringList out;
    for (int i = first; i <= last; ++i)
        if (!without.contains(u"w-%1"_s.arg(i)))
            out << u"w-%1"_s.arg(i);
    return out;
}

QStringList uuidsOf(const LorvanListModel *model) {
    QStringList out;
    for (int i = 0; i < model->rowCount(); ++i)
        out << model->at(i).uuid();
    return out;
}

} // namespace

class HidingListsTest : public ScreenTest {
    Q_OBJECT

    // Every list answers with these ways, in one page.
    void answerWith(const QStringList &ways) {
        const QJsonObject page{
            {u"log"_s, u""_s}, {u"info"_s, u"ok"_s}, {u"data"_s, tiles(ways)}, {u"pages"_s, 1}};
        m_server.always(u"/api/way/all"_s, ScriptedAnswer::json(200, page));
        m_server.always(u"/api/way/search/"_s, ScriptedAnswer::json(200, page));
        m_server.always(u"/api/user/profile"_s,
                        ScriptedAnswer::json(200, QJsonObject{{u"data"_s, QJsonObject{{u"name"_s, u"A"_s}}},
                                                              {u"ways"_s, tiles(ways)},
                                                              {u"pages"_s, 1}}));
    }
    int requests(const QString &path, const QString &query = {}) const {
        int n = 0;
        for (const auto &r : m_server.requests(path))
            n += query.isEmpty() || QString::fromLatin1(r.rawQuery).contains(query);
        return n;
    }

public:
    HidingListsTest()
        : ScreenTest({.server = Server::Scripted}) {}

private slots:
    void listsDropWhatIsHidden() {
        answerWith(ids(1, 12));
        HomeModuleState feed;
        SearchModuleState search(u"rain"_s);
        SelectProfileState author(u"42"_s);
        SelectProfileState other(u"43"_s);
        const QList<const LorvanListModel *> lists{feed.ways(), search.ways(), author.ways(), other.ways()};
        QVERIFY(waitUntil([&] {
            for (const LorvanListModel *list : lists)
                if (list->rowCount() != 12)
                    return false;
            return true;
        }));
        const int asked = int(m_server.requests().size());

        // One way: gone from every list at once, nothing asked.
        HiddenContent::shared().wayHidden(u"w-3"_s);
        for (const LorvanListModel *list : lists)
            QCOMPARE(uuidsOf(list), ids(1, 12, {u"w-3"_s}));
        TestSupport::expectQuiet(200);
        QCOMPARE(int(m_server.requests().size()), asked);

        // An author (of w-5, w-6 and w-9): the way at once, the rest by page 1 afresh where
        // tiles do not say whose they are; that author's channel asks again, another's not.
        answerWith(ids(1, 12, {u"w-3"_s, u"w-5"_s, u"w-6"_s, u"w-9"_s}));
        HiddenContent::shared().authorHidden(u"w-5"_s, u"42"_s);
        for (const LorvanListModel *list : lists)
            QVERIFY(!uuidsOf(list).contains(u"w-5"_s));
        // The other tiles stay on screen until the answers come.
        QCOMPARE(feed.ways()->rowCount(), 10);
        const QStringList expected = ids(1, 12, {u"w-3"_s, u"w-5"_s, u"w-6"_s, u"w-9"_s});
        QVERIFY(waitUntil([&] {
            return uuidsOf(feed.ways()) == expected && uuidsOf(search.ways()) == expected &&
                   uuidsOf(author.ways()) == expected && !feed.loading() && !search.loading();
        }));
        TestSupport::expectQuiet(200);
        QCOMPARE(requests(u"/api/way/all"_s), 2);
        QCOMPARE(requests(u"/api/way/search/"_s), 2);
        QCOMPARE(requests(u"/api/user/profile"_s, u"id=42"_s), 2);
        QCOMPARE(requests(u"/api/user/profile"_s, u"id=43"_s), 1);
        QCOMPARE(uuidsOf(other.ways()), ids(1, 12, {u"w-3"_s, u"w-5"_s}));
    }

    // The content management page tells the lists what the server hid, and nothing when
    // the server refused.
    void thePageTellsWhatTheServerHid_data() {
        QTest::addColumn<bool>("author");
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("told");
        QTest::newRow("way") << false << 200
                             << QJsonObject{{u"log"_s, u""_s}, {u"info"_s, u"bWay"_s}, {u"data"_s, true}}
                             << u"w-1|false|"_s;
        QTest::newRow("author") << true << 200
                                << QJsonObject{{u"log"_s, u""_s}, {u"info"_s, u"bUser"_s}, {u"data"_s, true}}
                                << u"w-1|true|42"_s;
        QTest::newRow("other info") << false << 200
                                    << QJsonObject{{u"log"_s, u""_s}, {u"info"_s, u"?"_s}, {u"data"_s, true}}
                                    << QString();
        QTest::newRow("refused") << true << 400
                                 << QJsonObject{{u"log"_s, u""_s},
                                                {u"info"_s, u"own_way"_s},
                                                {u"data"_s, false}}
                                 << QString();
    }
    void thePageTellsWhatTheServerHid() {
        QFETCH(bool, author);
        QFETCH(int, status);
        QFETCH(QJsonObject, answer);
        QFETCH(QString, told);
        m_server.always(u"/api/way/hidden"_s, ScriptedAnswer::json(status, answer));
        QStringList heard;
        QObject listener;
        connect(&HiddenContent::shared(), &HiddenContent::hidden, &listener,
                [&](const QString &way, bool byAuthor, const QString &authorId) {
                    heard << way + u'|' + (byAuthor ? u"true"_s : u"false"_s) + u'|' + authorId;
                });
        HiddenDataPage page(u"w-1"_s, u"42"_s);
        if (author)
            page.state()->hideAuthor();
        else
            page.state()->hideWay();
        QVERIFY(waitUntil([&] { return !page.state()->waiting(); }));
        TestSupport::expectQuiet(50);
        QCOMPARE(heard, told.isEmpty() ? QStringList() : QStringList{told});
    }
};

LORVANS_TEST_MAIN(HidingListsTest)
#include "tst_hiding_lists.moc"
