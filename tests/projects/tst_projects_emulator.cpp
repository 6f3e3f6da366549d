// The projects flow against the emulator, as a new user goes through it: no projects
// yet, two created in the dialog (each current at once), one chosen again, a way
// added from its page, the project's screen listing it, the way taken out from the
// card's page and gone from the project on the way back.

#include "ApiFixture.h"
#include "Emulator.h"
#include "ProjectsTestSupport.h"
#include "ScreenTest.h"
#include "TestMain.h"

#include "api/ApiPostBloc.h"
#include "main/Routes.h"
#include "pages/index/Index.h"
#include "pages/projects/AddProjectPage.h"
#include "pages/projects/BookmarksModule.h"
#include "pages/projects/BookmarksModuleState.h"
#include "pages/projects/ListLorvansInBookmark.h"
#include "pages/projects/ListLorvansInBookmarkState.h"
#include "pages/projects/widgets/BookmarksList.h"
#include "pages/projects/widgets/ProjectWayCard.h"
#include "pages/projects/widgets/ProjectWidget.h"
#include "pages/projects/widgets/TextButton.h"
#include "pages/way/WayPage.h"
#include "pages/way/WayPageState.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using ProjectsTest::App;
using TestSupport::waitUntil;

// Takes a root on a recording store through the projects flow and checks both ends: widgets and
// stored values in the client, lists and logged requests at the server. A test makes its App, with
// a token from newUser() unless it is about being signed out, reaches the module through
// showModule() and then clicks and types. Answers come asynchronously, so a step that depends on
// one sits in waitUntil, and widgets are looked up again on each poll. The emulator keeps what was
// created, so later steps of a test build on the earlier ones.
class ProjectsEmulatorTest : public ScreenTest {
    Q_OBJECT

    std::unique_ptr<App> m_app;

    // The counter is static, so the names run on through collector1, collector2 and so on, and no
    // two calls in one run ask for the same username. An answer without a token comes out as an
    // empty string, not as a failure.
    QString newUser() {
        static int n = 0;
        return m_emulator
            .call("POST", u"/__emulator/users"_s,
                  QJsonObject{{u"username"_s, u"collector%1"_s.arg(++n)}, {u"password"_s, u"secret123"_s}})
            .body.toObject()
            .value(u"token"_s)
            .toString();
    }
    // Null when Index is not the current screen or when the module at 1 is of another type.
    BookmarksModule *showModule() {
        auto *index = m_app->current<Index>();
        if (!index)
            return nullptr;
        index->select(1);
        return qobject_cast<BookmarksModule *>(index->currentModule());
    }
    // isVisibleTo(module) asks whether a row would show if the module did, so the result does not
    // depend on the window being on screen. Rows come in the order of the child objects, which the
    // tests read as the order from the top.
    static QList<ProjectWidget *> shownRows(const BookmarksModule *module) {
        QList<ProjectWidget *> out;
        for (ProjectWidget *row : module->findChildren<ProjectWidget *>())
            if (row->isVisibleTo(module))
                out << row;
        return out;
    }
    // Gives a list and not one title, so a comparison with a single name also fails when no row or
    // two rows are selected.
    static QStringList selected(const BookmarksModule *module) {
        QStringList out;
        for (ProjectWidget *row : shownRows(module))
            if (row->isSelected())
                out << row->titleButton()->text();
        return out;
    }
    // Counts the rows before the click and waits for exactly one more, so it can be called again
    // on a list that has rows: 0 to 1, then 1 to 2. It fits short lists only, as rows out of view
    // have no widget to count. False means that the dialog or the new row did not come in time.
    bool create(BookmarksModule *module, const QString &name) {
        const int before = int(shownRows(module).size());
        module->addButton()->click();
        AddProjectPage *dialog = nullptr;
        if (!waitUntil([&] { return (dialog = m_app->current<AddProjectPage>()); }))
            return false;
        QTest::keyClicks(dialog->nameEdit(), name);
        QTest::keyClick(dialog->nameEdit(), Qt::Key_Return);
        return waitUntil([&] { return shownRows(module).size() == before + 1; });
    }
    // Null until the page has a button of that object name, so callers check it before they read
    // its property.
    QToolButton *projectButton(WayPage *page) const {
        return page->findChild<QToolButton *>(u"projectButton"_s);
    }

public:
    // App stores "en" as language_code, which is why the texts expected below are English although
    // the fixture is given "ru".
    ProjectsEmulatorTest()
        : ScreenTest({.server = Server::Emulator, .language = u"ru"_s}) {}

private slots:
    // Qt Test calls this after each test function and each data row. The root goes first, so its
    // widgets are gone by the time the base class cleans up.
    void cleanup() {
        m_app.reset();
        ScreenTest::cleanup();
    }

    void collectWaysIntoTheCurrentProject() {
        const QString token = newUser();
        QVERIFY(!token.isEmpty());
        m_app = std::make_unique<App>(u"/index"_s, QHash<QString, QString>{{u"token"_s, token}});
        BookmarksModule *module = showModule();
        QVERIFY(module);
        QLabel *empty = nullptr;
        QVERIFY(waitUntil([&] {
            auto *list = module->findChild<BookmarksList *>();
            return list && (empty = list->emptyMessage());
        }));

        QVERIFY(create(module, u"Night drives"_s));
        QVERIFY(create(module, u"  Day & <b>drives</b>  "_s));
        // The newest first and current, named as the server kept it: plain text, trimmed.
        QCOMPARE(shownRows(module).at(0)->titleButton()->text(), u"Day & <b>drives</b>"_s);
        QVERIFY(waitUntil([&] { return selected(module) == QStringList{u"Day & <b>drives</b>"_s}; }));
        // Asks the server itself with the same token, so the order and the stored name are checked
        // apart from what the client shows.
        const QJsonArray listed = m_emulator.call("GET", u"/api/project/all?page=1"_s, {}, token)
                                      .body.toObject()
                                      .value(u"data"_s)
                                      .toArray();
        QCOMPARE(listed.size(), 2);
        QCOMPARE(listed.at(0).toObject().value(u"name"_s).toString(), u"Day & <b>drives</b>"_s);
        // The list is newest first, so index 1 is "Night drives", the one created first. Its uuid
        // identifies the project in the store and in the row further down.
        const QString night = listed.at(1).toObject().value(u"uuid"_s).toString();

        // Choosing the first one makes it current.
        shownRows(module).at(1)->selectButton()->click();
        QVERIFY(waitUntil([&] { return m_app->store->values.value(u"project_id"_s) == night; }));
        QVERIFY(waitUntil([&] { return selected(module) == QStringList{u"Night drives"_s}; }));

        // A way from the feed, added from its page.
        const QString way = m_emulator.call("GET", u"/api/way/all?page=1&type=-1"_s)
                                .body.toObject()
                                .value(u"data"_s)
                                .toArray()
                                .at(0)
                                .toObject()
                                .value(u"uuid"_s)
                                .toString();
        m_app->router()->push(Locations::wayPage(way));
        WayPage *page = nullptr;
        QVERIFY(waitUntil(
            [&] {
                page = m_app->current<WayPage>();
                return page && projectButton(page);
            },
            10000));
        // The button both adds and removes, so the click below only means "add" if the way is not
        // in the project yet.
        QVERIFY(!projectButton(page)->property("inProject").toBool());
        projectButton(page)->click();
        QVERIFY(m_app->snacked(u"The lorvan has been added to bookmark \"Night drives\" (3)"_s));
        m_app->router()->pop();

        // The projects module again, the project's screen from its name.
        QVERIFY(waitUntil([&] { return m_app->current<Index>(); }));
        // The module is fetched again after the return, and both rows have to be there before
        // at(1) is read.
        module = showModule();
        QVERIFY(waitUntil([&] { return shownRows(module).size() == 2; }));
        ProjectWidget *nightRow = shownRows(module).at(1);
        QCOMPARE(nightRow->uuid(), night);
        QTest::mouseClick(nightRow->titleButton(), Qt::LeftButton);
        ListLorvansInBookmark *screen = nullptr;
        QVERIFY(waitUntil([&] {
            screen = m_app->current<ListLorvansInBookmark>();
            return screen && screen->findChildren<ProjectWayCard *>().size() == 1;
        }));
        QCOMPARE(screen->state()->name(), u"Night drives"_s);
        QCOMPARE(screen->findChild<ProjectWayCard *>()->wayId(), way);

        // Out of the project from the card's way page; back on the project's screen it is gone.
        screen->findChild<ProjectWayCard *>()->playButton()->click();
        // The button can exist before it knows that the way is in the project. Clicking before the
        // property turns true would not test the removal.
        QVERIFY(waitUntil(
            [&] {
                page = m_app->current<WayPage>();
                return page && projectButton(page) && projectButton(page)->property("inProject").toBool();
            },
            10000));
        projectButton(page)->click();
        QVERIFY(m_app->snacked(u"The lorvan has been removed from bookmark \"Night drives\" (3)"_s));
        m_app->router()->pop();
        // The screen must be the same object as before, kept under the way page. Checking
        // pageLoading() as well keeps a list that is empty only during the reload from passing.
        QVERIFY(waitUntil([&] {
            return m_app->current<ListLorvansInBookmark>() == screen && !screen->state()->pageLoading() &&
                   screen->findChildren<ProjectWayCard *>().isEmpty();
        }));
        // One request when the screen opened and one on the way back.
        QCOMPARE(m_emulator.requests(u"/api/project/get"_s).size(), 2);
    }

    // Refused by the server, whatever the way it was typed or pasted: "Error", nothing added.
    void refusedNamesAddNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks") << u"    "_s;
        QTest::newRow("10 000 characters") << QString(10000, u'x');
    }
    void refusedNamesAddNothing() {
        QFETCH(QString, name);
        m_app = std::make_unique<App>(u"/index"_s, QHash<QString, QString>{{u"token"_s, newUser()}});
        BookmarksModule *module = showModule();
        QVERIFY(module);
        // Without this wait the empty list checked at the end could simply be one that has not
        // loaded yet.
        QVERIFY(waitUntil([&] { return module->state()->listArrived(); }));
        module->addButton()->click();
        AddProjectPage *dialog = nullptr;
        QVERIFY(waitUntil([&] { return (dialog = m_app->current<AddProjectPage>()); }));
        QGuiApplication::clipboard()->setText(name);
        dialog->nameEdit()->setFocus();
        // Pasting puts all 10,000 characters in with one key press. The comparison after it shows
        // that the field neither shortened nor trimmed them.
        QTest::keyClick(dialog->nameEdit(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(dialog->name(), name);
        QTest::keyClick(dialog->nameEdit(), Qt::Key_Return);
        QVERIFY(m_app->snacked(u"Error (3)"_s));
        // The client sends the name as it stands: four blanks arrive as four blanks, and the
        // refusal is the server's.
        QCOMPARE(
            m_emulator.requests(u"/api/project/add"_s).last().json.toObject().value(u"name"_s).toString(),
            name);
        QVERIFY(module->state()->projects().isEmpty());
        QVERIFY(!m_app->store->values.contains(u"project_id"_s));
    }

    // No token is stored here. login() turns false only after a while, so it is waited for before
    // the "+" button is checked.
    void signedOutUserSeesTheSignIn() {
        m_app = std::make_unique<App>(u"/index"_s);
        BookmarksModule *module = showModule();
        QVERIFY(module);
        QVERIFY(waitUntil([&] { return !module->state()->login(); }));
        QVERIFY(!module->addButton()->isVisibleTo(module));
    }
};

LORVANS_TEST_MAIN(ProjectsEmulatorTest)
#include "tst_projects_emulator.moc"
