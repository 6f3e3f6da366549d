// The projects module and a project's screen against a scripted server: the sign-in
// rule, the list and the current project, creating a project (and its failures),
// names that are markup or very long, and a project opened from a crafted link.

#include "ApiFixture.h"
#include "ProjectsTestSupport.h"
#include "ScreenTest.h"
#include "ScriptedServer.h"
#include "TestMain.h"

#include "api/ErrorLog.h"
#include "api/HttpClient.h"
#include "api/Urls.h"
#include "controls/SimpleButton.h"
#include "generated/S.h"
#include "pages/account/Login.h"
#include "pages/common/AccountGate.h"
#include "pages/common/WidgetRowList.h"
#include "pages/index/Index.h"
#include "pages/projects/AddProjectPage.h"
#include "pages/projects/BookmarksModule.h"
#include "pages/projects/BookmarksModuleState.h"
#include "pages/projects/ListLorvansInBookmark.h"
#include "pages/projects/ListLorvansInBookmarkState.h"
#include "pages/projects/ProjectListModel.h"
#include "pages/projects/widgets/BookmarksList.h"
#include "pages/projects/widgets/ProjectWayCard.h"
#include "pages/projects/widgets/ProjectWidget.h"
#include "pages/projects/widgets/TextButton.h"
#include "pages/way/WayPage.h"
#include "theme/AppBar.h"
#include "theme/Spinner.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>

using namespace Qt::StringLiterals;
using ProjectsTest::App;
using TestSupport::ScriptedAnswer;
using TestSupport::ScriptedServer;
using TestSupport::waitUntil;

namespace {

// Puts the projects module and the project's screen in front of answers prepared in advance, so
// that refusals, late replies and huge lists happen on demand. A test queues its answers by path,
// then starts an App, mostly through openModule(), because the first request goes out as soon as
// the screen is there. It then compares the widgets, the module's state, the recording store and
// the requests the server logged. An answer marked held waits for releaseHeld(), which leaves time
// to look at the loading state or to leave the screen first.
QJsonObject listAnswer(const QJsonArray &projects) {
    return {{u"log"_s, u""_s}, {u"info"_s, u"ok"_s}, {u"data"_s, projects}, {u"pages"_s, 1}};
}

// The same two fields serve for a project in the list and for the "data" of a successful creation.
QJsonObject project(const QString &uuid, const QString &name) {
    return {{u"uuid"_s, uuid}, {u"name"_s, name}};
}

// One way inside a project. The entry's id and the way's uuid differ on purpose (e1 and w1), as
// the cards are checked by the way's. The poster addresses start with the given origin, for
// instance origin/p/w1 and origin/s/w1, so pictures are asked from the scripted server. The
// explicit QString makes a real string of the sum even where + yields a string builder, which
// QJsonValue does not take.
QJsonObject entry(const QString &id, const QString &way, const QString &street, const QString &origin) {
    return {{u"id"_s, id},
            {u"rating"_s, 4},
            {u"way"_s,
             QJsonObject{{u"uuid"_s, way},
                         {u"street"_s, street},
                         {u"poster"_s, QJsonObject{{u"poster_250"_s, QString(origin + u"/p/"_s + way)},
                                                   {u"poster_32"_s, QString(origin + u"/s/"_s + way)}}}}}};
}

} // namespace

// Each test starts a fresh App, so the store, the snack bars and the shared texts hold only what
// that test caused. Projects are mostly told apart by the uuids the test gave them.
class ProjectsScreensTest : public ScreenTest {
    Q_OBJECT

    std::unique_ptr<App> m_app;

    // A hash passed in replaces the default as a whole: a test that adds project_id has to repeat
    // the token, and {} starts signed out. Null when Index or the projects module is not what came
    // up.
    BookmarksModule *openModule(QHash<QString, QString> stored = {{u"token"_s, u"tok"_s}}) {
        m_app = std::make_unique<App>(u"/index"_s, stored);
        auto *index = m_app->current<Index>();
        if (!index)
            return nullptr;
        index->select(1);
        return qobject_cast<BookmarksModule *>(index->currentModule());
    }
    // Every row widget that still exists, including those waiting for deletion. Tests that count
    // these send the deferred deletions first.
    static QList<ProjectWidget *> rows(const BookmarksModule *module) {
        return module->findChildren<ProjectWidget *>();
    }
    // Rows of the list shown now (replaced ones wait for deletion).
    static QList<ProjectWidget *> shownRows(const BookmarksModule *module) {
        QList<ProjectWidget *> out;
        for (ProjectWidget *row : rows(module))
            if (row->isVisibleTo(module))
                out << row;
        return out;
    }
    // A list, so that a second highlighted row, or none, fails the comparison as well.
    static QStringList selectedUuids(const BookmarksModule *module) {
        QStringList out;
        for (ProjectWidget *row : shownRows(module))
            if (row->isSelected())
                out << row->uuid();
        return out;
    }
    // The bodies are compared whole, so an extra field or an extra request shows up too.
    QList<QJsonObject> addBodies() const {
        QList<QJsonObject> out;
        for (const auto &r : m_server.requests(u"/api/project/add"_s))
            out << r.json().toObject();
        return out;
    }
    // Opens the dialog with "+", types a name and saves.
    void createThroughDialog(BookmarksModule *module, const QString &name) {
        QTest::mouseClick(module->addButton(), Qt::LeftButton);
        AddProjectPage *dialog = nullptr;
        // A failed QVERIFY returns from this helper only; the calling test goes on to its next
        // line.
        QVERIFY(waitUntil([&] { return (dialog = m_app->current<AddProjectPage>()); }));
        QTest::keyClicks(dialog->nameEdit(), name);
        // Returns without waiting for the answer, so a test can act while the creation is still
        // under way.
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    }

public:
    ProjectsScreensTest()
        : ScreenTest({.server = Server::Scripted, .quietFeed = true}) {}

private slots:
    // Each data row gets here too, so the next one starts with no root left from the row before.
    void cleanup() {
        m_app.reset();
        ScreenTest::cleanup();
    }

    // 401 and 403 both lead to the sign-in. 500 says nothing about the user, so it shows an error
    // in place of the list and leaves the user signed in.
    void listAnswerDecidesTheBody_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("signIn");
        QTest::newRow("401") << 401 << true;
        QTest::newRow("403") << 403 << true;
        QTest::newRow("500") << 500 << false;
    }
    void listAnswerDecidesTheBody() {
        QFETCH(int, status);
        QFETCH(bool, signIn);
        m_server.enqueue(u"/api/project/all"_s,
                         ScriptedAnswer::json(status, QJsonObject{{u"detail"_s, u"no"_s}}));
        // No token is stored, and still one list request is expected. The status of its answer
        // decides about the sign-in, not the missing token.
        BookmarksModule *module = openModule({});
        QVERIFY(module);
        // Any of the three outcomes ends the wait, so a wrong one fails at once in the checks
        // below and not by a timeout.
        QVERIFY(waitUntil([&] {
            return module->state()->listArrived() || !module->state()->login() ||
                   module->findChild<QLabel *>(u"gateError"_s);
        }));
        const auto sent = m_server.requests(u"/api/project/all"_s);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(QUrlQuery(QString::fromLatin1(sent[0].rawQuery)).queryItemValue(u"page"_s), u"1"_s);
        // The gate shows Login only for the two sign-in statuses; the cast gives null for any
        // other widget.
        QCOMPARE(bool(qobject_cast<Login *>(module->gate()->current())), signIn);
        QCOMPARE(module->state()->login(), !signIn);
        QCOMPARE(module->addButton()->isVisibleTo(module), !signIn);
        // The label is only looked up for 500, as there is none to read beside the sign-in. The
        // status closes the message.
        if (!signIn)
            QVERIFY(module->findChild<QLabel *>(u"gateError"_s)->text().endsWith(u" | 500"_s));
    }

    // The list held: a spinner meanwhile; left for another module before the answer (or
    // the creation's) arrives, nothing runs into the gone module, and the created project
    // still becomes the current one.
    void answersArrivingAfterTheModuleWasLeft() {
        ScriptedAnswer list = ScriptedAnswer::json(200, listAnswer({project(u"p1"_s, u"Winter"_s)}));
        list.held = true;
        m_server.enqueue(u"/api/project/all"_s, list);
        BookmarksModule *module = openModule();
        QVERIFY(module);
        // The request has to be at the server before the spinner is checked; otherwise the test
        // might look before loading began.
        QVERIFY(waitUntil([&] { return m_server.requests(u"/api/project/all"_s).size() == 1; }));
        QVERIFY(module->gate()->findChild<Spinner *>());
        QVERIFY(shownRows(module).isEmpty());
        m_server.releaseHeld();
        QVERIFY(waitUntil([&] { return shownRows(module).size() == 1; }));

        ScriptedAnswer created = ScriptedAnswer::json(
            200,
            QJsonObject{{u"log"_s, u""_s}, {u"info"_s, u"created"_s}, {u"data"_s, project(u"n"_s, u"N"_s)}});
        created.held = true;
        m_server.enqueue(u"/api/project/add"_s, created);
        createThroughDialog(module, u"N"_s);
        QVERIFY(waitUntil([&] { return m_server.requests(u"/api/project/add"_s).size() == 1; }));
        // A QPointer turns null when its object is destroyed, which a plain pointer would not
        // show.
        QPointer<BookmarksModule> gone(module);
        m_app->current<Index>()->select(0);
        // Deletion through deleteLater() waits for the event loop. Sending those events now makes
        // sure that the module is gone before the held answer is released.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!gone);
        // From here the answer meets no module, so the stored project_id has to be written by
        // something that outlives it.
        m_server.releaseHeld();
        // The project the server made is the current one all the same.
        QVERIFY(waitUntil([&] { return m_app->store->values.value(u"project_id"_s) == u"n"_s; }));
        QVERIFY(m_app->current<Index>());
        // Back in the module, the list shows it chosen.
        m_server.enqueue(
            u"/api/project/all"_s,
            ScriptedAnswer::json(200, listAnswer({project(u"n"_s, u"N"_s), project(u"p1"_s, u"Winter"_s)})));
        // The old module is gone, so this makes a new one that asks for the list again. That is
        // why a second list answer was queued just before.
        m_app->current<Index>()->select(1);
        auto *again = qobject_cast<BookmarksModule *>(m_app->current<Index>()->currentModule());
        QVERIFY(again);
        // The rows can be there before the highlight, so the wait covers both.
        QVERIFY(waitUntil([&] { return shownRows(again).size() == 2 && !selectedUuids(again).isEmpty(); }));
        QCOMPARE(selectedUuids(again), QStringList{u"n"_s});
    }

    void currentProjectIsHighlightedAndChosen() {
        m_server.enqueue(u"/api/project/all"_s,
                         ScriptedAnswer::json(
                             200, listAnswer({project(u"p1"_s, u"Winter"_s), project(u"p2"_s, u"Summer"_s),
                                              project(u"p3"_s, u"Roads"_s)})));
        // The stored id names the middle project, so a highlight that merely falls on the first or
        // last row would not pass.
        BookmarksModule *module = openModule({{u"token"_s, u"tok"_s}, {u"project_id"_s, u"p2"_s}});
        QVERIFY(module);
        QVERIFY(waitUntil([&] { return shownRows(module).size() == 3 && !selectedUuids(module).isEmpty(); }));
        QCOMPARE(module->state()->projectId(), u"p2"_s);
        QStringList titles;
        for (ProjectWidget *row : shownRows(module))
            titles << row->titleButton()->text();
        QCOMPARE(titles, (QStringList{u"Winter"_s, u"Summer"_s, u"Roads"_s}));
        QCOMPARE(selectedUuids(module), QStringList{u"p2"_s});

        // Index 2 is p3. The rows are fetched again afterwards, as the change may replace them.
        shownRows(module).at(2)->selectButton()->click();
        QVERIFY(m_app->snacked(u"The selected bookmark has been modified successfully (3)"_s));
        QVERIFY(waitUntil([&] { return selectedUuids(module) == QStringList{u"p3"_s}; }));
        QCOMPARE(m_app->store->values.value(u"project_id"_s), u"p3"_s);
        // Stored first, then read back: the way page reads the same store.
        const qsizetype written = m_app->store->log.indexOf(u"write project_id=p3"_s);
        QVERIFY(written >= 0);
        // The search starts at the write, so the read made when the module opened does not count.
        // If no later read exists, indexOf gives -1, which is not greater than written, and the
        // check fails.
        QVERIFY(m_app->store->log.indexOf(u"read project_id"_s, written) > written);

        // The archive button is not there yet and says so.
        shownRows(module).at(0)->archiveButton()->click();
        QVERIFY(m_app->snacked(u"In development (3)"_s));
    }

    // Rows are made for what is in view only; the list scrolls to its last project.
    void thousandsOfProjectsCostOnlyTheRowsInView() {
        QJsonArray many;
        for (int i = 0; i < 10000; ++i)
            many.append(project(u"p%1"_s.arg(i), u"Project %1"_s.arg(i)));
        m_server.enqueue(u"/api/project/all"_s, ScriptedAnswer::json(200, listAnswer(many)));
        BookmarksModule *module = openModule({{u"token"_s, u"tok"_s}, {u"project_id"_s, u"p1"_s}});
        QVERIFY(module);
        // Ten thousand projects have to be sent, parsed and laid out first, so the limit is 15
        // seconds.
        QVERIFY(waitUntil([&] { return !shownRows(module).isEmpty(); }, 15000));
        auto *list = module->findChild<BookmarksList *>();
        QVERIFY(list);
        // The tester stays attached to the model until the end of the test and reports a breach of
        // the model rules as a test failure. It therefore also watches the change of the current
        // project below.
        QAbstractItemModelTester tester(list->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(list->model()->rowCount(), 10000);
        const int made = int(shownRows(module).size());
        // 20 is a ceiling and not the expected count, which depends on the row height and the 1280
        // by 720 window. The number is printed if it is exceeded.
        QVERIFY2(made <= 20, qPrintable(QString::number(made)));
        QCOMPARE(shownRows(module).at(1)->titleButton()->text(), u"Project 1"_s);
        QCOMPARE(selectedUuids(module), QStringList{u"p1"_s});

        // Jumps straight to the end, so the rows in between are not stepped through.
        QScrollBar *bar = list->rows()->verticalScrollBar();
        bar->setValue(bar->maximum());
        // Rows that left the view may still wait for deletion, and rows() would count them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(rows(module).size() <= 20);
        // Indexes start at 0, so 9999 is the last of 10,000. A null here would mean that no widget
        // was made for it.
        auto *last = qobject_cast<ProjectWidget *>(list->rows()->rowWidget(9999));
        QVERIFY(last);
        QCOMPARE(last->titleButton()->text(), u"Project 9999"_s);
        // contains() asks for the whole rectangle, so a last row cut off at the lower edge fails.
        QVERIFY(list->rows()->viewport()->rect().contains(last->geometry()));
        last->selectButton()->click();
        QVERIFY(waitUntil([&] { return selectedUuids(module) == QStringList{u"p9999"_s}; }));
        // Still at the end after the list was told of the change.
        QCOMPARE(bar->value(), bar->maximum());
    }

    // Tab walks the rows in order; a row it reaches below the view comes into view (and into being).
    void tabWalksTheRowsIntoView() {
        QJsonArray many;
        for (int i = 0; i < 60; ++i)
            many.append(project(u"p%1"_s.arg(i), u"Project %1"_s.arg(i)));
        m_server.enqueue(u"/api/project/all"_s, ScriptedAnswer::json(200, listAnswer(many)));
        BookmarksModule *module = openModule();
        QVERIFY(module);
        QVERIFY(waitUntil([&] { return !shownRows(module).isEmpty(); }));
        // Keyboard focus needs an active window; without one focusWidget() can be null and the key
        // presses have no target.
        m_app->root->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_app->root.get()));
        WidgetRowList *list = module->findChild<BookmarksList *>()->rows();
        shownRows(module).first()->titleButton()->setFocus(Qt::TabFocusReason);
        // Focus sits on a button inside a row, so this climbs the parents until it meets the row.
        // Null means that the focus has left the list.
        const auto focusedRow = [&]() -> ProjectWidget * {
            for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget())
                if (auto *row = qobject_cast<ProjectWidget *>(w))
                    return row;
            return nullptr;
        };
        QCOMPARE(focusedRow()->uuid(), u"p0"_s);
        int lastRow = 0;
        // A row may take several presses, one for each of its widgets that accepts focus. 120
        // presses for 25 rows allow more than four a row, and the limit ends the loop if the focus
        // gets stuck.
        for (int press = 0; press < 120 && lastRow < 25; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ProjectWidget *row = focusedRow();
            QVERIFY2(row, qPrintable(QString::number(press)));
            // The uuid carries the index: "p17" without its first letter gives 17.
            const int index = row->uuid().mid(1).toInt();
            // In order: the same row or the next one, never a jump back.
            QVERIFY2(index == lastRow || index == lastRow + 1, qPrintable(row->uuid()));
            lastRow = index;
            // The row must be wholly in view after each single press, not just at the end of the
            // walk.
            QVERIFY(list->viewport()->rect().contains(row->geometry()));
        }
        QCOMPARE(lastRow, 25);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The walk passed p0 to p25, which is 26 rows. With at most 20 left, rows that went out of
        // view have been deleted.
        QVERIFY(rows(module).size() <= 20);
    }

    // Names come from other users' typing too: never markup, never wider than the list.
    void namesAreShownAsTheyWereTyped() {
        // Holds tags, a ready-made entity and a bare "&", which a button would normally take as
        // the mark of a shortcut key. All of them have to come out unchanged.
        const QString markup = u"<b>bold</b> &amp; <a href=\"x\">link</a> R&D"_s;
        const QString huge = QString(10000, u'W');
        m_server.enqueue(
            u"/api/project/all"_s,
            ScriptedAnswer::json(200, listAnswer({project(u"m"_s, markup), project(u"h"_s, huge)})));
        BookmarksModule *module = openModule();
        QVERIFY(module);
        QVERIFY(waitUntil([&] { return shownRows(module).size() == 2; }));
        // Lets pending layout work finish before widths and shortened texts are read.
        QApplication::processEvents();
        const QList<ProjectWidget *> shown = shownRows(module);
        // shownText() is what is drawn and text() the full name. This name fits, so the two are
        // equal.
        QCOMPARE(shown[0]->titleButton()->shownText(), markup);
        QCOMPARE(shown[0]->titleButton()->text(), markup);
        // The window keeps the width App gave it, so the long name did not push it wider.
        QCOMPARE(m_app->root->width(), 1280);
        QVERIFY(shown[1]->width() <= 1000);
        const QString cut = shown[1]->titleButton()->shownText();
        // Of 10,000 letters fewer than 500 may remain, followed by the ellipsis. The failure
        // message prints only the first 40 characters.
        QVERIFY2(cut.endsWith(u"…"_s) && cut.size() < 500, qPrintable(cut.left(40)));
    }

    void emptyListOffersAddAndSendsAnEmptyName() {
        m_server.enqueue(u"/api/project/all"_s, ScriptedAnswer::json(200, listAnswer({})));
        m_server.enqueue(u"/api/project/add"_s,
                         ScriptedAnswer::json(400, QJsonObject{{u"log"_s, u"the name is empty"_s},
                                                               {u"info"_s, u"name_empty"_s},
                                                               {u"data"_s, QJsonValue::Null}}));
        // A project is already stored as current, so the test can tell whether the refusal changes
        // it.
        BookmarksModule *module = openModule({{u"token"_s, u"tok"_s}, {u"project_id"_s, u"old"_s}});
        QVERIFY(module);
        QLabel *empty = nullptr;
        QVERIFY(waitUntil([&] {
            auto *list = module->findChild<BookmarksList *>();
            return list && (empty = list->emptyMessage());
        }));
        const QString sentence = empty->text();
        // The sentence around the link is rich text, so its plain parts are expected in escaped
        // form: the apostrophe in "don't", for one, may be an entity.
        QVERIFY(sentence.startsWith(u"You don't have any bookmarks yet, click on "_s.toHtmlEscaped()));
        QVERIFY(sentence.contains(u">Add</a>"_s));
        QVERIFY(sentence.endsWith(u" here or '+' in the top right corner"_s.toHtmlEscaped()));

        // Sends the signal that a click on the link would send, without having to find the link's
        // place in the text.
        emit empty->linkActivated(u"add"_s);
        AddProjectPage *dialog = nullptr;
        QVERIFY(waitUntil([&] { return (dialog = m_app->current<AddProjectPage>()); }));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return addBodies().size() == 1; }));
        // The empty name is sent as "" and not held back or left out by the dialog.
        QCOMPARE(addBodies().first(), (QJsonObject{{u"name"_s, u""_s}}));
        QVERIFY(m_app->snacked(u"Error (3)"_s));
        QVERIFY(module->state()->projects().isEmpty());
        QCOMPARE(module->state()->projectId(), u"old"_s);
        // Finding "old" in the state would not rule out that something was written to the store.
        // The log shows that no write took place at all.
        QVERIFY(!m_app->store->log.join(u'\n').contains(u"write project_id"_s));
    }

    void createdProjectComesFirstAndBecomesCurrent() {
        m_server.enqueue(u"/api/project/all"_s,
                         ScriptedAnswer::json(200, listAnswer({project(u"p1"_s, u"Winter"_s)})));
        m_server.enqueue(
            u"/api/project/add"_s,
            ScriptedAnswer::json(200, QJsonObject{{u"log"_s, u""_s},
                                                  {u"info"_s, u"created"_s},
                                                  {u"data"_s, project(u"new"_s, u"Night drives"_s)}}));
        BookmarksModule *module = openModule({{u"token"_s, u"tok"_s}, {u"project_id"_s, u"p1"_s}});
        QVERIFY(module);
        QVERIFY(waitUntil([&] { return shownRows(module).size() == 1; }));

        // The cross closes the dialog without sending anything.
        QTest::mouseClick(module->addButton(), Qt::LeftButton);
        // The dialog lies over the module, whose pointer stays in use after the dialog is closed.
        AddProjectPage *dialog = nullptr;
        QVERIFY(waitUntil([&] { return (dialog = m_app->current<AddProjectPage>()); }));
        QTest::keyClicks(dialog->nameEdit(), u"dropped"_s);
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        // Index has to be current again before "+" is pressed a second time.
        QVERIFY(waitUntil([&] { return m_app->current<Index>(); }));

        createThroughDialog(module, u"Night drives"_s);
        QVERIFY(waitUntil([&] { return shownRows(module).size() == 2; }));
        // Comparing the whole list of bodies also proves that "dropped" was not sent when the
        // dialog was closed with the cross.
        QCOMPARE(addBodies(), (QList<QJsonObject>{QJsonObject{{u"name"_s, u"Night drives"_s}}}));
        QCOMPARE(shownRows(module).first()->titleButton()->text(), u"Night drives"_s);
        // The new row can appear before it is highlighted, and p1 has to lose the highlight, so
        // the exact list is waited for.
        QVERIFY(waitUntil([&] { return selectedUuids(module) == QStringList{u"new"_s}; }));
        QVERIFY(waitUntil([&] { return m_app->store->values.value(u"project_id"_s) == u"new"_s; }));
        // Added without asking for the list again.
        QCOMPARE(m_server.requests(u"/api/project/all"_s).size(), 1);
    }

    void successWithoutAProjectAddsNothing() {
        m_server.enqueue(u"/api/project/all"_s, ScriptedAnswer::json(200, listAnswer({})));
        // The status is 200, but there is no "data" to take a project from, so this must be
        // handled like a refusal.
        m_server.enqueue(u"/api/project/add"_s, ScriptedAnswer::json(200, QJsonObject{{u"info"_s, u"ok"_s}}));
        BookmarksModule *module = openModule();
        QVERIFY(module);
        // The list has to be in first; otherwise the empty list at the end might only mean that it
        // had not loaded.
        QVERIFY(waitUntil([&] { return module->state()->listArrived(); }));
        createThroughDialog(module, u"x"_s);
        QVERIFY(m_app->snacked(u"Error (3)"_s));
        QVERIFY(module->state()->projects().isEmpty());
        // value() gives an empty string for a missing key, so nothing stored and an empty id both
        // pass.
        QCOMPARE(m_app->store->values.value(u"project_id"_s), QString());
    }

    // The creation's answer arrives after the user left the module (its state went with
    // it): a success still makes the project current, and nothing touches the state that
    // is gone or tells the user about a screen no longer shown.
    void creationAnsweredAfterTheModuleWentAway_data() {
        QTest::addColumn<bool>("made");
        QTest::newRow("made") << true;
        QTest::newRow("refused") << false;
    }
    void creationAnsweredAfterTheModuleWentAway() {
        QFETCH(bool, made);
        m_server.enqueue(u"/api/project/all"_s,
                         ScriptedAnswer::json(200, listAnswer({project(u"p1"_s, u"Winter"_s)})));
        // Only the made answer carries a project. The refused one is a plain server error, so the
        // current project has to stay p1.
        ScriptedAnswer answer =
            made ? ScriptedAnswer::json(200, QJsonObject{{u"log"_s, u""_s},
                                                         {u"info"_s, u"created"_s},
                                                         {u"data"_s, project(u"new"_s, u"Night drives"_s)}})
                 : ScriptedAnswer::json(500, QJsonObject{{u"detail"_s, u"down"_s}});
        answer.held = true;
        m_server.enqueue(u"/api/project/add"_s, answer);
        BookmarksModule *module = openModule({{u"token"_s, u"tok"_s}, {u"project_id"_s, u"p1"_s}});
        QVERIFY(module);
        QVERIFY(waitUntil([&] { return shownRows(module).size() == 1; }));
        createThroughDialog(module, u"Night drives"_s);
        // The request must have reached the server before the module is left, or there would be no
        // answer on its way to arrive late.
        QVERIFY(waitUntil([&] { return m_server.requests(u"/api/project/add"_s).size() == 1; }));

        // Watches the state and not the widget, since the late answer would be delivered to the
        // state.
        QPointer<BookmarksModuleState> state = module->state();
        m_app->current<Index>()->select(0);
        QVERIFY(waitUntil([&] { return state.isNull(); }));
        // Taken after leaving and before the release, so a later difference can only come from
        // handling the answer.
        const QStringList snacksBefore = m_app->snacks;
        ErrorLog::resetLastReport();
        m_server.releaseHeld();

        if (made) {
            QVERIFY(waitUntil([&] { return m_app->store->values.value(u"project_id"_s) == u"new"_s; }));
        } else {
            // The refusal went to the error log: the answer has been handled.
            QVERIFY(waitUntil([&] { return !m_server.requests(u"/api/logs/data/"_s).isEmpty(); }));
            QCOMPARE(m_app->store->values.value(u"project_id"_s), u"p1"_s);
        }
        // A message that must not appear cannot be waited for. Letting the pending snack bars be
        // delivered first keeps the comparison from passing just because it came too early.
        QCoro::waitFor(snackBarsDelivered());
        QCOMPARE(m_app->snacks, snacksBefore);
        QVERIFY(m_app->current<Index>());
    }

    void projectTitleOpensItsScreen() {
        // The id holds characters that would break an address if put in as they are: a slash, a
        // space, a letter outside ASCII and "&".
        m_server.enqueue(u"/api/project/all"_s,
                         ScriptedAnswer::json(200, listAnswer({project(u"p/1 я&"_s, u"Winter"_s)})));
        m_server.always(u"/api/project/get"_s,
                        ScriptedAnswer::json(200, QJsonObject{{u"log"_s, u""_s},
                                                              {u"info"_s, u"ok"_s},
                                                              {u"name"_s, u"Winter"_s},
                                                              {u"pages"_s, 1},
                                                              {u"data"_s, QJsonArray{}}}));
        BookmarksModule *module = openModule();
        QVERIFY(module);
        QVERIFY(waitUntil([&] { return shownRows(module).size() == 1; }));
        QTest::mouseClick(shownRows(module).first()->titleButton(), Qt::LeftButton);
        ListLorvansInBookmark *screen = nullptr;
        QVERIFY(waitUntil([&] { return (screen = m_app->current<ListLorvansInBookmark>()); }));
        QCOMPARE(screen->state()->projectId(), u"p/1 я&"_s);
        // In the location the slash is %2F, the space %20, the letter %D1%8F and "&" %26, while
        // the state above holds the id decoded. A bare "&" would end project_id early.
        QCOMPARE(m_app->router()->currentLocation(), u"/project/get?project_id=p%2F1%20%D1%8F%26&page=1"_s);
        QVERIFY(waitUntil([&] { return screen->titleBar()->titleLabel()->text() == u"Winter"_s; }));
    }

    // A shared link, crafted: the id reaches the server as one value; the title stays
    // empty until the project has loaded; the cards follow the answer.
    void projectScreenFromACraftedLink() {
        ScriptedAnswer held = ScriptedAnswer::json(
            200,
            QJsonObject{{u"log"_s, u""_s},
                        {u"info"_s, u"ok"_s},
                        {u"name"_s, u"<i>Night</i> drives"_s},
                        {u"pages"_s, 1},
                        {u"data"_s, QJsonArray{entry(u"e1"_s, u"w1"_s, u"Tverskaya St"_s, m_server.origin()),
                                               entry(u"e2"_s, u"w2"_s, u"Nevsky"_s, m_server.origin())}}});
        held.held = true;
        m_server.enqueue(u"/api/project/get"_s, held);
        // Starts directly on the project's screen, with no module opened before it. Decoded, the
        // id is "a&b/ü c=d"; its "&" and "=" would look like another parameter if they were passed
        // on unescaped.
        m_app = std::make_unique<App>(u"/project/get?project_id=a%26b%2F%C3%BC%20c%3Dd&page=1"_s);
        auto *screen = m_app->current<ListLorvansInBookmark>();
        QVERIFY(screen);
        QVERIFY(waitUntil([&] { return m_server.requests(u"/api/project/get"_s).size() == 1; }));
        const QUrlQuery query(QString::fromLatin1(m_server.requests(u"/api/project/get"_s).first().rawQuery));
        // By default queryItemValue() can leave some characters percent-encoded, so full decoding
        // is asked for before comparing.
        QCOMPARE(query.queryItemValue(u"project_id"_s, QUrl::FullyDecoded), u"a&b/ü c=d"_s);
        QCOMPARE(query.queryItemValue(u"page"_s), u"1"_s);
        // The answer is still held, so these checks see the screen while it loads.
        QVERIFY(screen->state()->pageLoading());
        QVERIFY(screen->findChild<Spinner *>());
        QCOMPARE(screen->titleBar()->titleLabel()->text(), QString());

        m_server.releaseHeld();
        QVERIFY(waitUntil([&] { return screen->findChildren<ProjectWayCard *>().size() == 2; }));
        QCOMPARE(screen->titleBar()->titleLabel()->text(), u"<i>Night</i> drives"_s);
        // With the automatic format a QLabel could take the <i> for rich text and hide the tags.
        QCOMPARE(screen->titleBar()->titleLabel()->textFormat(), Qt::PlainText);
        const QList<ProjectWayCard *> cards = screen->findChildren<ProjectWayCard *>();
        // The cards stand in the order of the entries and carry the way's uuid, not the entry's
        // id: w1 and not e1.
        QCOMPARE(cards[0]->wayId(), u"w1"_s);
        QCOMPARE(cards[0]->streetButton()->text(), u"Tverskaya St"_s);
        QCOMPARE(cards[1]->streetButton()->text(), u"Nevsky"_s);

        cards[0]->streetButton()->click();
        QVERIFY(m_app->snacked(u"In development (3)"_s));
        screen->shareButton()->click();
        QVERIFY(waitUntil([&] { return !m_app->shared.isEmpty(); }));
        // Only the end is compared, so the host in front is left open. The id is escaped again,
        // and the page number of the location is not part of the shared text.
        QVERIFY2(m_app->shared.first().endsWith(u"/project/get?project_id=a%26b%2F%C3%BC%20c%3Dd"_s),
                 qPrintable(m_app->shared.first()));

        // A way opened from here may leave the project: back from it, the list is asked again.
        m_server.always(u"/api/project/get"_s,
                        ScriptedAnswer::json(200, QJsonObject{{u"log"_s, u""_s},
                                                              {u"info"_s, u"ok"_s},
                                                              {u"name"_s, u"Night drives"_s},
                                                              {u"pages"_s, 1},
                                                              {u"data"_s, QJsonArray{}}}));
        // The second card holds w2, which the location below confirms. The answer for the reload
        // was set before this click, so it is ready when the user comes back.
        cards[1]->playButton()->click();
        QVERIFY(waitUntil([&] { return m_app->current<WayPage>(); }));
        QCOMPARE(m_app->router()->currentLocation(), u"/way/get?id=w2"_s);
        m_app->router()->pop();
        // One request from the start and one caused by the return.
        QVERIFY(waitUntil([&] { return m_server.requests(u"/api/project/get"_s).size() == 2; }));
        // The new title is awaited as well as the missing cards, since an empty list alone could
        // be seen before the second answer is applied.
        QVERIFY(waitUntil([&] {
            return screen->findChildren<ProjectWayCard *>().isEmpty() &&
                   screen->titleBar()->titleLabel()->text() == u"Night drives"_s;
        }));
    }

    void failedProjectLeavesNoCards_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("body");
        QTest::newRow("not found") << 404
                                   << QJsonObject{{u"log"_s, u""_s},
                                                  {u"info"_s, u"project_not_found"_s},
                                                  {u"data"_s, QJsonValue::Null}};
        // The status is fine but "data" is a number where a list belongs. The answer also has a
        // name, so the empty title checked below shows that nothing of it is used.
        QTest::newRow("wrong shape") << 200 << QJsonObject{{u"name"_s, u"x"_s}, {u"data"_s, 3}};
    }
    void failedProjectLeavesNoCards() {
        QFETCH(int, status);
        QFETCH(QJsonObject, body);
        m_server.enqueue(u"/api/project/get"_s, ScriptedAnswer::json(status, body));
        // The location has no page here, and the screen must open all the same.
        m_app = std::make_unique<App>(u"/project/get?project_id=nope"_s);
        auto *screen = m_app->current<ListLorvansInBookmark>();
        QVERIFY(screen);
        // The message marks the end of loading in both rows; looking earlier would find no cards
        // for the wrong reason.
        QVERIFY(waitUntil([&] { return !m_app->snacks.isEmpty(); }));
        // Only the seconds are fixed, 4 here against the 3 of the other messages; the wording may
        // differ between the two failures.
        QVERIFY2(m_app->snacks.first().endsWith(u" (4)"_s), qPrintable(m_app->snacks.first()));
        QVERIFY(!screen->state()->pageLoading());
        QVERIFY(screen->findChildren<ProjectWayCard *>().isEmpty());
        QCOMPARE(screen->titleBar()->titleLabel()->text(), QString());
    }

    // Without project_id the location is no page.
    void projectRouteNeedsAnId() {
        // App returns once the root has started, so the current screen is settled when it is
        // checked. A page number alone does not open the project's screen.
        m_app = std::make_unique<App>(u"/project/get?page=1"_s);
        QVERIFY(!m_app->current<ListLorvansInBookmark>());
    }
};

LORVANS_TEST_MAIN(ProjectsScreensTest)
#include "tst_projects_screens.moc"
