// Where the upload queue's rows stand: above the feed's tiles and the search's, and at the
// top of the profile, settings and information menus; each row follows its job, and its
// cancel button ends the job.

#include "ApiFixture.h"
#include "ScreenTest.h"
#include "TestMain.h"
#include "TestSupport.h"

#include "main/LocaleProvider.h"
#include "main/Main.h"
#include "main/Router.h"
#include "pages/common/AccountGate.h"
#include "pages/home/HomeModule.h"
#include "pages/home/HomeModuleState.h"
#include "pages/index/Index.h"
#include "pages/profile/InfoPage.h"
#include "pages/profile/Profile.h"
#include "pages/profile/ProfileMenu.h"
#include "pages/upload/PostProgressList.h"
#include "pages/upload/PostProvider.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using TestSupport::ScriptedAnswer;
using TestSupport::waitUntil;

class ProgressPlacesTest : public ScreenTest {
    Q_OBJECT

    std::unique_ptr<Main> m_root;
    QTemporaryDir m_dir;

    // Queues a job whose way is never created, so it stays at the head of the queue.
    int queueStalledJob() {
        ScriptedAnswer held = ScriptedAnswer::json(200, QJsonObject{});
        held.neverAnswer = true;
        m_server.enqueue(u"/api/way/add"_s, held);
        return m_root->uploads()->uploadNewContent(m_dir.filePath(u"clip.png"_s), {},
                                                   QJsonObject{{u"a"_s, 1}}, {});
    }

public:
    ProgressPlacesTest()
        : ScreenTest({.server = Server::Scripted, .language = u"en"_s}) {}

private slots:
    void init() {
        ScreenTest::init();
        // A feed with tiles, so the grid (and the rows above it) stands.
        QJsonArray tiles;
        for (int i = 0; i < 2; ++i)
            tiles.append(QJsonObject{{u"uuid"_s, u"w%1"_s.arg(i)}, {u"street"_s, u"Street %1"_s.arg(i)}});
        m_server.always(
            u"/api/way/all"_s,
            ScriptedAnswer::json(200, QJsonObject{{u"data"_s, tiles}, {u"log"_s, u""_s}, {u"pages"_s, 1}}));
        TestSupport::installRecordingStore(
            {{u"read_rules"_s, u"true"_s}, {u"language_code"_s, u"en"_s}, {u"token"_s, u"tok"_s}});
        m_root = std::make_unique<Main>();
        m_root->resize(1280, 720);
        m_root->show();
        m_root->start(u"/index"_s);
        LocaleProvider::shared().loadLocale();
        QVERIFY(waitUntil([&] { return m_root->started(); }));
    }
    void cleanup() {
        m_root.reset();
        ScreenTest::cleanup();
    }

    // Above the feed's tiles: a row appears with the job, goes with it, and its button
    // cancels it.
    void aboveTheFeed() {
        auto *home = m_root->findChild<HomeModule *>();
        QVERIFY(home);
        auto *list = home->findChild<PostProgressList *>();
        QVERIFY(list);
        QCOMPARE(list->rowCount(), 0);
        QCOMPARE(list->targetHeight(), 0);
        const int id = queueStalledJob();
        QVERIFY(waitUntil([&] { return list->rowCount() == 1; }));
        QCOMPARE(list->row(0)->id(), id);
        QCOMPARE(list->row(0)->percentText(), u"0%"_s);
        QCOMPARE(list->targetHeight(), PostProgressList::kRowHeight);
        QVERIFY(
            waitUntil([&] { return list->isVisible() && list->height() == PostProgressList::kRowHeight; }));
        // A second job waits below the first: two rows, one gap.
        queueStalledJob();
        QVERIFY(waitUntil([&] { return list->rowCount() == 2; }));
        QCOMPARE(list->targetHeight(), 2 * PostProgressList::kRowHeight + PostProgressList::kRowGap);
        QVERIFY(!list->row(0)->cancelButton()->accessibleName().isEmpty());
        list->row(0)->cancelButton()->click();
        QVERIFY(waitUntil([&] { return list->rowCount() == 1; }));
        list->row(0)->cancelButton()->click();
        QVERIFY(waitUntil([&] { return list->rowCount() == 0; }));
        QVERIFY(waitUntil([&] { return !list->isVisible(); }));
        QVERIFY(m_root->uploads()->idle());
    }

    // The menus show the queue at their top.
    void inTheMenus() {
        queueStalledJob();
        m_server.enqueue(
            u"/api/user/my"_s,
            ScriptedAnswer::json(200, QJsonObject{{u"data"_s, QJsonObject{{u"name"_s, u"Anna"_s},
                                                                          {u"username"_s, u"anna"_s}}}}));
        m_root->router()->push(u"/info"_s);
        InfoPage *info = nullptr;
        QVERIFY(
            waitUntil([&] { return (info = qobject_cast<InfoPage *>(m_root->router()->currentScreen())); }));
        auto *infoList = info->findChild<PostProgressList *>();
        QVERIFY(infoList);
        QVERIFY(waitUntil([&] { return infoList->rowCount() == 1; }));
        m_root->router()->pop();

        auto *index = m_root->findChild<Index *>();
        QVERIFY(index);
        index->select(4);
        ProfileMenu *menu = nullptr;
        QVERIFY(waitUntil([&] { return (menu = m_root->findChild<ProfileMenu *>()); }, 10000));
        auto *menuList = menu->findChild<PostProgressList *>();
        QVERIFY(menuList);
        QVERIFY(waitUntil([&] { return menuList->rowCount() == 1; }));
    }
};

LORVANS_TEST_MAIN(ProgressPlacesTest)
#include "tst_progressplaces.moc"
