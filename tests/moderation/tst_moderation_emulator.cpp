// Hiding and complaints against the emulator, reached as a viewer reaches them: the
// way page's menu button, the content management page, the complaint form. An
// author hidden there is gone from the viewer's feed on its next load; a complaint
// arrives with the reason and text chosen.

#include "ApiFixture.h"
#include "Emulator.h"
#include "ScreenTest.h"
#include "TestMain.h"
#include "projects/ProjectsTestSupport.h"

#include "controls/SimpleButton.h"
#include "controls/TextFieldWidget.h"
#include "main/Routes.h"
#include "pages/common/LorvanListModel.h"
#include "pages/home/HomeModuleState.h"
#include "pages/index/Index.h"
#include "pages/moderation/ComplainPage.h"
#include "pages/moderation/HiddenDataPage.h"
#include "pages/moderation/widgets/ReasonList.h"
#include "pages/way/WayPage.h"

#include <QJsonArray>
#include <QPlainTextEdit>
#include <QSet>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using ProjectsTest::App;
using TestSupport::waitUntil;

// Plays a signed-in viewer through the real pages and checks the outcome on screen and in what the
// emulator recorded. A test registers a user, starts the app on the feed with that user's token,
// notes the ids shown, and goes through openMenu to the content management page, where it presses
// a button. The snack bar text marks the end of the action; the feed's model, the emulator's
// request log or its list of complaints then show the effect. The app in m_app is shared by the
// helpers, so it must exist before feedIds or openMenu is called.
class ModerationEmulatorTest : public ScreenTest {
    Q_OBJECT

    std::unique_ptr<App> m_app;

    // The token signs the app in; the name finds this viewer's complaints among those of others.
    struct Viewer {
        QString username;
        QString token;
    };
    // The counter is static, so names do not repeat within a run (viewer1, viewer2 and so on) and
    // what one test hides belongs to an account no other test uses. An answer without a token
    // gives an empty string here, not a failure.
    Viewer newUser() {
        static int n = 0;
        const QString name = u"viewer%1"_s.arg(++n);
        const QString token = m_emulator
                                  .call("POST", u"/__emulator/users"_s,
                                        QJsonObject{{u"username"_s, name}, {u"password"_s, u"secret123"_s}})
                                  .body.toObject()
                                  .value(u"token"_s)
                                  .toString();
        return {name, token};
    }
    // The first feed page as the app shows it, once loaded.
    QStringList feedIds() {
        // Empty when the feed is not the current page or no tile came within ten seconds, so
        // callers check the list before taking an element from it.
        auto *index = m_app->current<Index>();
        if (!index || !waitUntil([&] { return index->homeState()->ways()->rowCount() > 0; }, 10000))
            return {};
        QStringList ids;
        for (int i = 0; i < index->homeState()->ways()->rowCount(); ++i)
            ids << index->homeState()->ways()->at(i).uuid();
        return ids;
    }
    // Every way of an author, as anybody sees the channel.
    QSet<QString> waysOf(const QString &authorId) {
        QSet<QString> ids;
        // Reads until the page count the answer names, ten pages at most. An answer without that
        // count reads as 0 and ends the loop after the first page.
        for (int page = 1; page <= 10; ++page) {
            const QJsonObject answer =
                m_emulator.call("GET", u"/api/user/profile?id=%1&page=%2&type=-1"_s.arg(authorId).arg(page))
                    .body.toObject();
            for (const QJsonValue &tile : answer.value(u"ways"_s).toArray())
                ids << tile.toObject().value(u"uuid"_s).toString();
            if (page >= answer.value(u"pages"_s).toInt())
                break;
        }
        return ids;
    }
    // The way page, then its menu button: the content management page.
    HiddenDataPage *openMenu(const QString &wayId, WayPage **wayPage = nullptr) {
        // Pushed, not replaced, so that the tests can pop back to the page beneath.
        m_app->router()->push(Locations::wayPage(wayId));
        WayPage *page = nullptr;
        QToolButton *menu = nullptr;
        // The current page is looked up anew on each poll, since the way page and its button may
        // appear later than the push. The single = stores the button and tests it for null at
        // once.
        if (!waitUntil(
                [&] {
                    page = m_app->current<WayPage>();
                    return page && (menu = page->findChild<QToolButton *>(u"menuButton"_s));
                },
                10000))
            return nullptr;
        if (wayPage)
            *wayPage = page;
        menu->click();
        HiddenDataPage *hidden = nullptr;
        // The result of the wait is not needed: on a timeout the pointer is null, and callers
        // verify it.
        waitUntil([&] { return (hidden = m_app->current<HiddenDataPage>()); });
        return hidden;
    }

public:
    ModerationEmulatorTest()
        : ScreenTest({.server = Server::Emulator}) {}

private slots:
    void cleanup() {
        // The app goes before the fixture it runs on. Resetting here also keeps two apps from
        // living side by side, as assigning to m_app builds the new one before the old is
        // destroyed.
        m_app.reset();
        ScreenTest::cleanup();
    }

    void hiddenAuthorLeavesTheFeed() {
        const Viewer viewer = newUser();
        m_app = std::make_unique<App>(u"/index"_s, QHash<QString, QString>{{u"token"_s, viewer.token}});
        const QStringList before = feedIds();
        QVERIFY(!before.isEmpty());

        WayPage *page = nullptr;
        HiddenDataPage *hidden = openMenu(before.first(), &page);
        QVERIFY(hidden);
        // The author is read from the loaded way page, and their ways are gathered before the
        // hiding, to compare the later feed with.
        const QString author = page->model()->data().user().id();
        const QSet<QString> authored = waysOf(author);
        // Guards the last loop: with an empty or wrong set it would find nothing to object to and
        // pass.
        QVERIFY(authored.contains(before.first()));

        QTest::mouseClick(hidden->hideAuthorButton(), Qt::LeftButton);
        QVERIFY(m_app->snacked(u"This user's lorvans will no longer be shown to you. (5)"_s));
        // Hiding leaves the page open; going back is up to the viewer.
        QCOMPARE(m_app->current<HiddenDataPage>(), hidden);
        // Back on the way page, then the feed made afresh.
        m_app->router()->pop();
        QVERIFY(waitUntil([&] { return m_app->current<WayPage>() == page; }));
        m_app->router()->go(Locations::index());
        QVERIFY(waitUntil([&] { return m_app->current<Index>(); }));
        const QStringList after = feedIds();
        QVERIFY(!after.isEmpty());
        for (const QString &id : after)
            QVERIFY2(!authored.contains(id), qPrintable(id));
    }

    // Hidden from the way page opened from the feed: back on the feed the tile is gone at
    // once, without the feed asking again; an author hidden so leaves the shown feed too.
    void hiddenWaysLeaveTheShownFeed() {
        const Viewer viewer = newUser();
        m_app = std::make_unique<App>(u"/index"_s, QHash<QString, QString>{{u"token"_s, viewer.token}});
        const QStringList before = feedIds();
        // One way is hidden and then the author of another, so a shorter feed would leave too
        // little to look at.
        QVERIFY(before.size() >= 3);
        auto *index = m_app->current<Index>();
        const LorvanListModel *feed = index->homeState()->ways();
        // Reads the live model at each call, while before stays as the feed was at the start.
        const auto uuids = [&] {
            QStringList shown;
            for (int i = 0; i < feed->rowCount(); ++i)
                shown << feed->at(i).uuid();
            return shown;
        };
        // The feed has asked for what fills the window.
        QVERIFY(
            waitUntil([&] { return !index->homeState()->loading() && !index->homeState()->pageLoading(); }));
        // Between two pages the feed can look idle for a moment. The pause lets a further request
        // begin, and the second wait sees it through; otherwise a late page would upset both
        // counts below.
        QTest::qWait(200);
        QVERIFY(
            waitUntil([&] { return !index->homeState()->loading() && !index->homeState()->pageLoading(); }));
        const int rows = feed->rowCount();
        const int feedRequests = int(m_emulator.requests(u"/api/way/all"_s).size());

        HiddenDataPage *hidden = openMenu(before.at(1));
        QVERIFY(hidden);
        QTest::mouseClick(hidden->hideWayButton(), Qt::LeftButton);
        QVERIFY(m_app->snacked(u"The lorvan will no longer be shown to you. (5)"_s));
        QVERIFY(waitUntil([&] { return !uuids().contains(before.at(1)); }));
        // Exactly one row went: the feed was neither reloaded nor cut short.
        QCOMPARE(feed->rowCount(), rows - 1);
        // Two pages lie over the feed: content management, then the way page.
        m_app->router()->pop();
        m_app->router()->pop();
        // The same Index object, not a new one, which is what keeps the feed pointer valid here.
        QVERIFY(waitUntil([&] { return m_app->current<Index>() == index; }));
        const QStringList shown = uuids();
        QVERIFY(!shown.contains(before.at(1)));
        QCOMPARE(shown.first(), before.first());
        QCOMPARE(int(m_emulator.requests(u"/api/way/all"_s).size()), feedRequests);

        WayPage *page = nullptr;
        hidden = openMenu(shown.first(), &page);
        QVERIFY(hidden);
        const QSet<QString> authored = waysOf(page->model()->data().user().id());
        QTest::mouseClick(hidden->hideAuthorButton(), Qt::LeftButton);
        QVERIFY(m_app->snacked(u"This user's lorvans will no longer be shown to you. (5)"_s));
        QVERIFY(waitUntil([&] { return !index->homeState()->loading() && feed->rowCount() > 0; }, 10000));
        // The wait above can pass before the reload has even begun, so the new request itself is
        // awaited, and only then the content.
        QVERIFY(waitUntil([&] { return int(m_emulator.requests(u"/api/way/all"_s).size()) > feedRequests; },
                          10000));
        QVERIFY(waitUntil(
            [&] {
                for (int i = 0; i < feed->rowCount(); ++i)
                    if (authored.contains(feed->at(i).uuid()))
                        return false;
                return !index->homeState()->loading();
            },
            10000));
    }

    void complaintArrivesWithItsReason() {
        const Viewer viewer = newUser();
        m_app = std::make_unique<App>(u"/index"_s, QHash<QString, QString>{{u"token"_s, viewer.token}});
        const QStringList feed = feedIds();
        QVERIFY(!feed.isEmpty());
        HiddenDataPage *hidden = openMenu(feed.last());
        QVERIFY(hidden);
        QTest::mouseClick(hidden->complainButton(), Qt::LeftButton);
        ComplainPage *form = nullptr;
        QVERIFY(waitUntil([&] { return (form = m_app->current<ComplainPage>()); }));
        // The box at position 5 must arrive as reason 5, so the order of the boxes is tied to the
        // numbers sent.
        QTest::mouseClick(form->reasons()->boxes().at(5), Qt::LeftButton);
        // Cyrillic on purpose or not, the text also shows that letters outside ASCII arrive
        // unharmed.
        form->textField()->textEdit()->insertPlainText(u"Лицо крупным планом"_s);
        // Pressed twice in a row: one complaint.
        QTest::mouseClick(form->complainButton(), Qt::LeftButton);
        // On a disabled button click() does nothing, so the test holds whether the form disables
        // its button or ignores the second press.
        form->complainButton()->click();
        QVERIFY(m_app->snacked(u"Complaint sent. Thank you for reporting this post. (5)"_s));
        QVERIFY(waitUntil([&] { return m_app->current<HiddenDataPage>() == hidden; }));

        QJsonArray mine;
        for (const QJsonValue &c : m_emulator.call("GET", u"/__emulator/complaints"_s)
                                       .body.toObject()
                                       .value(u"complaints"_s)
                                       .toArray())
            if (c.toObject().value(u"username"_s).toString() == viewer.username)
                mine.append(c);
        // One entry, not two, is the proof for the double press, and it makes taking the first
        // element below valid.
        QCOMPARE(mine.size(), 1);
        const QJsonObject complaint = mine.first().toObject();
        QCOMPARE(complaint.value(u"way"_s).toString(), feed.last());
        QCOMPARE(complaint.value(u"reason"_s).toInt(), 5);
        QCOMPARE(complaint.value(u"text"_s).toString(), u"Лицо крупным планом"_s);
    }
};

LORVANS_TEST_MAIN(ModerationEmulatorTest)
#include "tst_moderation_emulator.moc"
