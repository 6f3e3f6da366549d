// The content management page and the complaint form against a scripted server:
// the exact hiding and complaint bodies, the messages by answer, a press without a
// reason, presses repeated while a request runs, and failures that keep the form.

#include "ApiFixture.h"
#include "ScreenTest.h"
#include "ScriptedServer.h"
#include "TestMain.h"
#include "projects/ProjectsTestSupport.h"

#include "api/HttpClient.h"
#include "api/Urls.h"
#include "controls/SimpleButton.h"
#include "controls/TextFieldWidget.h"
#include "generated/S.h"
#include "pages/moderation/ComplainPage.h"
#include "pages/moderation/ComplainPageState.h"
#include "pages/moderation/HiddenDataPage.h"
#include "pages/moderation/HiddenDataPageState.h"
#include "pages/moderation/widgets/ReasonList.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

using namespace Qt::StringLiterals;
using ProjectsTest::App;
using TestSupport::ScriptedAnswer;
using TestSupport::ScriptedServer;
using TestSupport::waitUntil;

// The tests drive real pages and compare what the scripted server recorded with literal JSON, so
// an added, missing or renamed key fails them. What the user would read is checked through the
// snacks that the app object collects.
class ModerationScreensTest : public ScreenTest {
    Q_OBJECT

    std::unique_ptr<App> m_app;

    // Starts a signed-in app and opens the page for the given way. Returns null when the page has
    // not come to the front by the time waitUntil gives up, so callers check the pointer before
    // using it.
    HiddenDataPage *openPage(const QString &wayId) {
        m_app = std::make_unique<App>(u"/index"_s, QHash<QString, QString>{{u"token"_s, u"tok"_s}});
        openHiddenDataPage(wayId);
        HiddenDataPage *page = nullptr;
        // The assignment inside the condition is meant: the polled pointer doubles as the result,
        // and the last value seen is what gets returned.
        waitUntil([&] { return (page = m_app->current<HiddenDataPage>()); });
        return page;
    }
    // Reaches the form by pressing the button on the hiding page, so that page lies beneath it.
    // The tests that send a complaint rely on this: seeing HiddenDataPage current again is how
    // they know that the form has closed.
    ComplainPage *openForm(const QString &wayId) {
        HiddenDataPage *page = openPage(wayId);
        // QVERIFY returns without a value and so cannot stand in a function that returns a
        // pointer; the failure is handed on as null instead.
        if (!page)
            return nullptr;
        QTest::mouseClick(page->complainButton(), Qt::LeftButton);
        ComplainPage *form = nullptr;
        waitUntil([&] { return (form = m_app->current<ComplainPage>()); });
        return form;
    }
    // Gives the recorded bodies for one path in recorded order. A body that is not a JSON object
    // comes out as an empty object, which then fails the comparison in the test.
    QList<QJsonObject> bodies(const QString &path) const {
        QList<QJsonObject> out;
        for (const auto &r : m_server.requests(path))
            out << r.json().toObject();
        return out;
    }
    // A 400 answer whose reason stands in "info"; the tests look for that word in the snack.
    static ScriptedAnswer refusal(const QString &word) {
        return ScriptedAnswer::json(
            400, QJsonObject{{u"log"_s, u"refused"_s}, {u"info"_s, word}, {u"data"_s, QJsonValue::Null}});
    }

public:
    ModerationScreensTest()
        : ScreenTest({.server = Server::Scripted, .quietFeed = true}) {}

private slots:
    void cleanup() {
        // The app goes first, while what the base class set up is still there. English is loaded
        // again because one test switches to Russian, and the others compare English texts.
        m_app.reset();
        S::load(u"en"_s);
        ScreenTest::cleanup();
    }

    void hidingSendsAndTells_data() {
        QTest::addColumn<bool>("author");
        QTest::addColumn<QString>("info");
        QTest::addColumn<QString>("message"); // empty: nothing is shown
        QTest::newRow("way") << false << u"bWay"_s << u"The lorvan will no longer be shown to you."_s;
        QTest::newRow("author") << true << u"bUser"_s
                                << u"This user's lorvans will no longer be shown to you."_s;
        // The message follows the "info" of the answer and not the button pressed: here the author
        // is hidden with success, yet "done" matches no message and nothing is shown.
        QTest::newRow("other info") << true << u"done"_s << QString();
    }
    void hidingSendsAndTells() {
        QFETCH(bool, author);
        QFETCH(QString, info);
        QFETCH(QString, message);
        m_server.enqueue(
            u"/api/way/hidden"_s,
            ScriptedAnswer::json(200, QJsonObject{{u"log"_s, u""_s}, {u"info"_s, info}, {u"data"_s, true}}));
        // The id holds a slash and an ampersand, which have a meaning in addresses; it has to
        // reach the body as the same string.
        HiddenDataPage *page = openPage(u"w/1&x"_s);
        QVERIFY(page);
        QCOMPARE(page->findChild<QLabel *>(u"title"_s)->text(), S::of(nullptr).content_management());
        QTest::mouseClick(author ? page->hideAuthorButton() : page->hideWayButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return bodies(u"/api/way/hidden"_s).size() == 1; }));
        // The two flags are opposites: the author row expects bWay false and bUser true. The outer
        // parentheses keep the commas in the braces from splitting the macro's arguments.
        QCOMPARE(bodies(u"/api/way/hidden"_s).first(),
                 (QJsonObject{{u"way_id"_s, u"w/1&x"_s}, {u"bWay"_s, !author}, {u"bUser"_s, author}}));
        // A recorded request says nothing about its answer, so the test waits for the state to
        // settle before it looks at the snacks.
        QVERIFY(waitUntil([&] { return !page->state()->waiting(); }));
        if (message.isEmpty()) {
            // That something does not happen cannot be waited for, so a short quiet spell gives a
            // stray snack time to appear.
            TestSupport::expectQuiet(50);
            QVERIFY2(m_app->snacks.isEmpty(), qPrintable(m_app->snacks.join(u'|')));
        } else {
            // Snacks are recorded with a number in brackets behind the text, and the comparison
            // includes it.
            QVERIFY(m_app->snacked(message + u" (5)"_s));
        }
        // The page stays open in every case.
        QCOMPARE(m_app->current<HiddenDataPage>(), page);
    }

    void hidingErrorIsShownAndThePageStays() {
        m_server.enqueue(u"/api/way/hidden"_s, refusal(u"own_way"_s));
        HiddenDataPage *page = openPage(u"w1"_s);
        QVERIFY(page);
        page->hideWayButton()->click();
        QVERIFY(waitUntil([&] { return !m_app->snacks.isEmpty(); }));
        QVERIFY2(m_app->snacks.first().contains(u"own_way"_s) && m_app->snacks.first().endsWith(u" (5)"_s),
                 qPrintable(m_app->snacks.first()));
        QCOMPARE(m_app->current<HiddenDataPage>(), page);
        // The refusal must also end the waiting state, or the user could not try again.
        QVERIFY(page->hideWayButton()->isEnabled());
    }

    // A press while the request runs sends nothing; the buttons rest meanwhile.
    void hidingPressedAgainWhileWaitingSendsOnce() {
        ScriptedAnswer held = ScriptedAnswer::json(
            200, QJsonObject{{u"log"_s, u""_s}, {u"info"_s, u"bUser"_s}, {u"data"_s, true}});
        // A held answer keeps the request open until releaseHeld(), which makes the waiting state
        // last long enough to examine.
        held.held = true;
        m_server.enqueue(u"/api/way/hidden"_s, held);
        HiddenDataPage *page = openPage(u"w1"_s);
        QVERIFY(page);
        page->hideAuthorButton()->click();
        QVERIFY(waitUntil([&] { return page->state()->waiting(); }));
        QVERIFY(!page->hideAuthorButton()->isEnabled());
        // Calling the state directly goes round the disabled buttons, so its own guard is tested.
        // One running request has to block both kinds of hiding.
        page->state()->hideAuthor();
        page->state()->hideWay();
        TestSupport::expectQuiet(100);
        QCOMPARE(m_server.requests(u"/api/way/hidden"_s).size(), 1);
        m_server.releaseHeld();
        QVERIFY(m_app->snacked(u"This user's lorvans will no longer be shown to you. (5)"_s));
        QVERIFY(page->hideAuthorButton()->isEnabled());
        QCOMPARE(m_app->snacks.size(), 1);
    }

    void complaintWithoutReasonSendsNothing() {
        ComplainPage *form = openForm(u"w1"_s);
        QVERIFY(form);
        // The tests use a box's index as the reason number, so nine boxes mean reasons 0 to 8.
        QCOMPARE(form->reasons()->boxes().size(), 9);
        // Text is typed so that the reason is the one thing missing: text alone must not be
        // enough.
        QTest::keyClicks(form->textField()->textEdit(), u"it is wrong"_s);
        QTest::mouseClick(form->complainButton(), Qt::LeftButton);
        QVERIFY(m_app->snacked(u"Data not filled in (4)"_s));
        TestSupport::expectQuiet(50);
        QVERIFY(m_server.requests(u"/api/complaint/add"_s).isEmpty());
        QCOMPARE(m_app->current<ComplainPage>(), form);
    }

    void complaintCarriesReasonAndText_data() {
        QTest::addColumn<int>("reason");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        // Reason 0 is a real choice and must not be taken for "nothing chosen"; 8 is the last box.
        // The other two texts check that markup and line breaks arrive as typed.
        QTest::newRow("dislike, no text") << 0 << u"Dislike"_s << QString();
        QTest::newRow("violence") << 3 << u"Violence"_s << u"<b>not</b> markup"_s;
        QTest::newRow("other") << 8 << u"Other"_s << u"first\nsecond"_s;
    }
    void complaintCarriesReasonAndText() {
        QFETCH(int, reason);
        QFETCH(QString, label);
        QFETCH(QString, text);
        m_server.enqueue(
            u"/api/complaint/add"_s,
            ScriptedAnswer::json(
                200, QJsonObject{{u"log"_s, u""_s}, {u"info"_s, u"complaint_added"_s}, {u"data"_s, true}}));
        ComplainPage *form = openForm(u"w-9"_s);
        QVERIFY(form);
        // A QPointer turns null when its object is destroyed, so the end of the form can be
        // checked without touching freed memory.
        QPointer<ComplainPage> alive(form);
        ReasonBox *box = form->reasons()->boxes().at(reason);
        QCOMPARE(box->text(), label);
        QTest::mouseClick(box, Qt::LeftButton);
        QCOMPARE(form->state()->selectID(), reason);
        QVERIFY(box->isChecked());
        // The row without text leaves the field untouched, and the body must still carry "text" as
        // an empty string.
        if (!text.isEmpty())
            form->textField()->textEdit()->setPlainText(text);
        QTest::mouseClick(form->complainButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return bodies(u"/api/complaint/add"_s).size() == 1; }));
        QCOMPARE(bodies(u"/api/complaint/add"_s).first(),
                 (QJsonObject{{u"way_id"_s, u"w-9"_s}, {u"type"_s, reason}, {u"text"_s, text}}));
        QVERIFY(m_app->snacked(u"Complaint sent. Thank you for reporting this post. (5)"_s));
        // The form closes; the page below it stays.
        QVERIFY(waitUntil([&] { return m_app->current<HiddenDataPage>(); }));
        // Objects given to deleteLater() may outlive the waiting above, so the pending deletions
        // are run here before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!alive);
    }

    // Pressed again while the complaint is under way, and again after the answer came:
    // one complaint.
    void complaintPressedTwiceSendsOne() {
        ScriptedAnswer held = ScriptedAnswer::json(
            200, QJsonObject{{u"log"_s, u""_s}, {u"info"_s, u"complaint_added"_s}, {u"data"_s, true}});
        held.held = true;
        m_server.enqueue(u"/api/complaint/add"_s, held);
        ComplainPage *form = openForm(u"w1"_s);
        QVERIFY(form);
        ComplainPageState *state = form->state();
        QTest::mouseClick(form->reasons()->boxes().at(6), Qt::LeftButton);
        QTest::mouseClick(form->complainButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return m_server.requests(u"/api/complaint/add"_s).size() == 1; }));
        // The button is hidden while the complaint runs, so the second press below has to be made
        // on the state itself.
        QVERIFY(!form->complainButton()->isVisible());
        state->send();
        TestSupport::expectQuiet(100);
        QCOMPARE(m_server.requests(u"/api/complaint/add"_s).size(), 1);
        // Answered with the form still in front: a press in that turn sends nothing more.
        QObject::connect(state, &ComplainPageState::sent, state, [state] { state->send(); });
        // The handler connected above runs inside the sent signal, at the moment when the request
        // is over but the form has not gone. A guard that looked at the running request alone
        // would let a second complaint out there.
        m_server.releaseHeld();
        QVERIFY(waitUntil([&] { return m_app->current<HiddenDataPage>(); }));
        TestSupport::expectQuiet(100);
        QCOMPARE(m_server.requests(u"/api/complaint/add"_s).size(), 1);
        QCOMPARE(m_app->snacks.count(u"Complaint sent. Thank you for reporting this post. (5)"_s), 1);
    }

    void complaintErrorKeepsTheForm() {
        // Queued answers are used in order: the first press meets the refusal, the retry the
        // success.
        m_server.enqueue(u"/api/complaint/add"_s, refusal(u"text_too_long"_s));
        m_server.enqueue(
            u"/api/complaint/add"_s,
            ScriptedAnswer::json(
                200, QJsonObject{{u"log"_s, u""_s}, {u"info"_s, u"complaint_added"_s}, {u"data"_s, true}}));
        ComplainPage *form = openForm(u"w1"_s);
        QVERIFY(form);
        const QString longText(3000, u'x');
        QTest::mouseClick(form->reasons()->boxes().at(7), Qt::LeftButton);
        form->textField()->textEdit()->setPlainText(longText);
        QTest::mouseClick(form->complainButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !m_app->snacks.isEmpty(); }));
        QVERIFY2(m_app->snacks.first().contains(u"text_too_long"_s) &&
                     m_app->snacks.first().endsWith(u" (5)"_s),
                 qPrintable(m_app->snacks.first()));
        QCOMPARE(m_app->current<ComplainPage>(), form);
        // Sending hid the button; it has to come back after a refusal, and perhaps slightly later
        // than the snack, hence the wait.
        QVERIFY(waitUntil([&] { return form->complainButton()->isVisible(); }));

        // A new language makes the form again with the choice and the text kept; a retry goes out.
        S::load(u"ru"_s);
        form->rebuild();
        // The boxes are fetched anew after the rebuild, since pointers taken before it may no
        // longer be valid. The label is compared through S because the language is now Russian.
        QCOMPARE(form->reasons()->boxes().at(7)->text(), S::of(nullptr).false_info());
        QVERIFY(form->reasons()->boxes().at(7)->isChecked());
        QCOMPARE(form->textField()->text(), longText);
        QTest::mouseClick(form->complainButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return m_server.requests(u"/api/complaint/add"_s).size() == 2; }));
        QCOMPARE(bodies(u"/api/complaint/add"_s).last().value(u"type"_s).toInt(), 7);
        QVERIFY(waitUntil([&] { return m_app->current<HiddenDataPage>(); }));
    }
};

LORVANS_TEST_MAIN(ModerationScreensTest)
#include "tst_moderation_screens.moc"
