// The way page against a scripted server: what it asks for, what it shows for
// each kind of answer, and its project, cart and navigation flows.

#include "ApiFixture.h"
#include "ScreenTest.h"
#include "TestMain.h"
#include "WayTestSupport.h"

#include "api/ApiPostBloc.h"
#include "api/ExceptionText.h"
#include "api/JsonDisplay.h"
#include "controls/PullGesture.h"
#include "controls/SimpleButton.h"
#include "facilities/Clipboard.h"
#include "facilities/ShareSheet.h"
#include "main/LocaleProvider.h"
#include "main/Startup.h"
#include "pages/moderation/HiddenDataPage.h"
#include "pages/moderation/HiddenDataPageState.h"
#include "pages/shop/CartPage.h"
#include "pages/shop/PurchasedPage.h"
#include "pages/upload/ChangePage.h"
#include "pages/upload/ChangePageState.h"
#include "pages/upload/PostProvider.h"
#include "pages/way/WayPage.h"
#include "pages/way/WayPageState.h"
#include "pages/way/widgets/TextInfoWidget.h"
#include "simple/SimpleBloc.h"
#include "theme/AppBar.h"
#include "theme/Spinner.h"

#include <QAbstractButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

using namespace Qt::StringLiterals;
using TestSupport::RecordedRequest;
using TestSupport::ScriptedAnswer;
using TestSupport::waitUntil;
using WayTest::labelText;

using Settings = QHash<QString, QString>;
// The alias is needed here: the macro would take the comma in QHash<QString, QString> as the start
// of a second argument.
Q_DECLARE_METATYPE(Settings)

namespace {

// The pages are opened with this id, and it is expected back in the request bodies, the share link
// and the hiding page.
const QString wayId = u"7c9e6679-7425-40de-944b-e07fc1f90ae7"_s;

// The titles come in the order of findChildren(), which follows the widget tree.
// rawBlockAndPrivateComment() compares the whole list, so the order and the number of blocks count
// as well as the words.
QStringList textInfoTitles(const QWidget *page) {
    QStringList titles;
    for (const TextInfoWidget *w : page->findChildren<TextInfoWidget *>())
        titles << w->title();
    return titles;
}

// Slow enough to see the spinner in its place.
ScriptedAnswer delayed(ScriptedAnswer answer) {
    // The answer was taken by value, so the caller's own copy keeps its delay.
    answer.delayMs = 200;
    return answer;
}

// The share sheet as the host would open it, keeping what it was given.
class RecordingShareSheet final : public ShareSheet {
public:
    // Finishes without ever suspending, so a caller that awaits it goes on at once.
    QCoro::Task<> share(QString text) override {
        shared << text;
        co_return;
    }
    // Static, because the test gives the sheet itself away as a unique_ptr and has no other way to
    // read what it was given. The list outlives the sheet, so it is cleared before use.
    static inline QStringList shared;
};

} // namespace

// Each answer is queued on m_server before the step that makes the application ask for it, and the
// answers of one path are used up in the order they were queued. open() queues the first page
// answer and starts the application; the tests then click, reload or turn the wheel, and compare
// the widgets, page->state() and the recorded request bodies. Where a test has a partner ending in
// _data, that one fills the columns that QFETCH reads by name, and the test runs once for each
// row.
class WayPageTest : public ScreenTest {
    Q_OBJECT

    std::unique_ptr<WayTest::App> m_app;

    // Opens the page on the given answer and waits until its content (or error) stands.
    WayPage *open(const ScriptedAnswer &answer, Settings settings = {}) {
        // Has to come before go(), since opening the page is what sends the request.
        m_server.enqueue(u"/api/way/get"_s, answer);
        m_app = std::make_unique<WayTest::App>(settings);
        S::load(u"en"_s);
        m_app->router()->go(u"/way/get?id="_s + wayId);
        if (!waitUntil([&] { return qobject_cast<WayPage *>(m_app->router()->currentScreen()); }))
            return nullptr;
        auto *page = qobject_cast<WayPage *>(m_app->router()->currentScreen());
        // The bloc's state alone is not enough: it can change before the widgets are built again,
        // so the spinner has to be gone too. ApiErrorState also ends the wait, which is why tests
        // of error answers get a page back and not null.
        if (!waitUntil([&] {
                const ApiState &s = page->state()->pageBloc()->state();
                return (s.is<ApiSuccessfulState>() || s.is<ApiErrorState>()) && !page->findChild<Spinner *>();
            }))
            return nullptr;
        return page;
    }
    // For the usual case of an HTTP 200 answer with this JSON as its body.
    WayPage *open(const QJsonObject &answer, Settings settings = {}) {
        return open(ScriptedAnswer::json(200, answer), std::move(settings));
    }

    // open() already accounts for one request, so a test expects 2 after the first reload and 3
    // after the second.
    int pageRequests() const { return int(m_server.requests(u"/api/way/get"_s).size()); }

public:
    WayPageTest()
        : ScreenTest({.server = Server::Scripted, .language = u"ru"_s}) {}

private slots:
    void initTestCase() {
        ScreenTest::initTestCase();
        WayTest::removeVideo();
    }
    void cleanup() {
        // The application goes first, so that its page is not still asking the scripted server
        // while the fixture cleans up.
        m_app.reset();
        ScreenTest::cleanup();
    }

    // Without a stored project the request still has the project_uuid key, with null in it. With
    // "p-1" stored, the same key carries "p-1".
    void requestCarriesTheWayAndTheProject_data() {
        QTest::addColumn<Settings>("settings");
        QTest::addColumn<QJsonValue>("projectUuid");
        QTest::newRow("no project") << Settings{} << QJsonValue(QJsonValue::Null);
        QTest::newRow("project") << Settings{{u"project_id"_s, u"p-1"_s}} << QJsonValue(u"p-1"_s);
    }
    void requestCarriesTheWayAndTheProject() {
        QFETCH(Settings, settings);
        QFETCH(QJsonValue, projectUuid);
        WayPage *page = open(WayTest::wayAnswer(), settings);
        QVERIFY(page);
        const QList<RecordedRequest> requests = m_server.requests(u"/api/way/get"_s);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].method, "POST");
        const QJsonObject body = requests[0].json().toObject();
        QCOMPARE(body, (QJsonObject{{u"lorvan_uuid"_s, wayId}, {u"project_uuid"_s, projectUuid}}));
        // With nothing stored, projectId() has to be std::nullopt and not an empty string, though
        // the setting itself reads as empty.
        QCOMPARE(page->state()->projectId(), settings.value(u"project_id"_s).isEmpty()
                                                 ? std::nullopt
                                                 : std::optional<QString>(settings.value(u"project_id"_s)));
    }

    // Roubles go to a viewer whose country is exactly "RU" and to one who is not signed in; the
    // others get euros. The lower-case "ru" row shows that case matters. An empty user object
    // still counts as signed in: it gets the euro price and the cart button.
    void priceByViewer_data() {
        QTest::addColumn<QJsonValue>("user");
        QTest::addColumn<QString>("price");
        QTest::addColumn<bool>("cartButton");
        QTest::newRow("nobody signed in") << WayTest::absent << u"1500.00₽"_s << false;
        QTest::newRow("RU") << QJsonValue(QJsonObject{{u"country"_s, u"RU"_s}}) << u"1500.00₽"_s << true;
        QTest::newRow("OT") << QJsonValue(QJsonObject{{u"country"_s, u"OT"_s}}) << u"17.00€"_s << true;
        QTest::newRow("no country") << QJsonValue(QJsonObject{}) << u"17.00€"_s << true;
        QTest::newRow("DE") << QJsonValue(QJsonObject{{u"country"_s, u"DE"_s}}) << u"17.00€"_s << true;
        QTest::newRow("ru lower case")
            << QJsonValue(QJsonObject{{u"country"_s, u"ru"_s}}) << u"17.00€"_s << true;
    }
    void priceByViewer() {
        QFETCH(QJsonValue, user);
        QFETCH(QString, price);
        QFETCH(bool, cartButton);
        WayPage *page = open(WayTest::wayAnswer({{u"user"_s, user}, {u"check_cartItem"_s, false}}));
        QVERIFY(page);
        QCOMPARE(labelText(page, u"price"_s), price);
        QCOMPARE(bool(page->findChild<QAbstractButton *>(u"addToCart"_s)), cartButton);
        // The hint and the cart button exclude each other: where the button is expected, the hint
        // has to read as empty.
        QCOMPARE(labelText(page, u"loginForCart"_s),
                 cartButton ? QString() : u"To add to cart, you need to log in or register"_s);
    }

    // Only paymentStatus 1 brings up the sale panel. is_purchased then chooses between the price
    // and the library text; with status 2 it changes nothing.
    void salePanelByStatus_data() {
        QTest::addColumn<int>("paymentStatus");
        QTest::addColumn<bool>("purchased");
        QTest::addColumn<bool>("panel");
        QTest::addColumn<bool>("inLibrary");
        QTest::newRow("not for sale") << 0 << false << false << false;
        QTest::newRow("status 2") << 2 << false << false << false;
        QTest::newRow("status 2 bought") << 2 << true << false << false;
        QTest::newRow("for sale") << 1 << false << true << false;
        QTest::newRow("for sale, bought") << 1 << true << true << true;
    }
    void salePanelByStatus() {
        QFETCH(int, paymentStatus);
        QFETCH(bool, purchased);
        QFETCH(bool, panel);
        QFETCH(bool, inLibrary);
        WayPage *page = open(
            WayTest::wayAnswer({}, {{u"paymentStatus"_s, paymentStatus}, {u"is_purchased"_s, purchased}}));
        QVERIFY(page);
        QCOMPARE(bool(page->findChild<QWidget *>(u"salePanel"_s)), panel);
        QCOMPARE(labelText(page, u"inLibrary"_s), inLibrary ? u"In Library"_s : QString());
        auto *view = page->findChild<QAbstractButton *>(u"viewPurchases"_s);
        QCOMPARE(bool(view), inLibrary);
        if (view)
            QCOMPARE(view->text(), u"View"_s);
        // A bought way offers no price and no cart.
        QCOMPARE(bool(page->findChild<QLabel *>(u"price"_s)), panel && !inLibrary);
    }

    void viewOpensTheLibrary() {
        // Only is_purchased is changed, so this relies on wayAnswer() describing a way for sale:
        // with another paymentStatus there would be no panel and no button to click.
        WayPage *page = open(WayTest::wayAnswer({}, {{u"is_purchased"_s, true}}));
        QVERIFY(page);
        page->findChild<QAbstractButton *>(u"viewPurchases"_s)->click();
        QVERIFY(waitUntil([&] { return m_app->router()->depth() == 2; }));
        QVERIFY(qobject_cast<PurchasedPage *>(m_app->router()->currentScreen()));
    }

    // The name of the content type decides. "AI Video" and "VIDEO" both give the row, so neither
    // the case nor a word in front matters. The number in type is 0 for all three objects, so it
    // cannot be what tells them apart.
    void videoDurationRow_data() {
        QTest::addColumn<QJsonValue>("typeContent");
        QTest::addColumn<bool>("row");
        QTest::newRow("AI Video") << QJsonValue(QJsonObject{{u"name"_s, u"AI Video"_s}, {u"type"_s, 0}})
                                  << true;
        QTest::newRow("VIDEO") << QJsonValue(QJsonObject{{u"name"_s, u"VIDEO"_s}, {u"type"_s, 0}}) << true;
        QTest::newRow("Image") << QJsonValue(QJsonObject{{u"name"_s, u"Image"_s}, {u"type"_s, 0}}) << false;
        QTest::newRow("absent") << WayTest::absent << false;
    }
    void videoDurationRow() {
        QFETCH(QJsonValue, typeContent);
        QFETCH(bool, row);
        WayPage *page = open(WayTest::wayAnswer({}, {{u"typeContent"_s, typeContent}}));
        QVERIFY(page);
        // "12:41" is not set in this test, it comes from the default answer. That answer has a
        // duration in the "Image" row too, and there it must stay off the page.
        QCOMPARE(labelText(page, u"videoDuration"_s), row ? u"12:41"_s : QString());
    }

    // A readable date is shown day first, after a leading space. The two fallbacks differ by that
    // space: text that is no date gives "-- --", a missing date gives " -- --". The comparison is
    // exact, so a change in the spacing fails the test.
    void dateBar_data() {
        QTest::addColumn<QJsonValue>("date");
        QTest::addColumn<QString>("shown");
        QTest::newRow("date") << QJsonValue(u"2024-05-01T08:30:00Z"_s) << u" 01.05.2024 08:30"_s;
        QTest::newRow("unreadable") << QJsonValue(u"yesterday"_s) << u"-- --"_s;
        QTest::newRow("absent") << WayTest::absent << u" -- --"_s;
    }
    void dateBar() {
        QFETCH(QJsonValue, date);
        QFETCH(QString, shown);
        WayPage *page = open(WayTest::wayAnswer({}, {{u"date_record"_s, date}}));
        QVERIFY(page);
        QCOMPARE(labelText(page, u"recordDate"_s), shown);
    }

    void rawBlockAndPrivateComment_data() {
        QTest::addColumn<bool>("raw");
        QTest::newRow("raw") << true;
        QTest::newRow("no raw") << false;
    }
    void rawBlockAndPrivateComment() {
        QFETCH(bool, raw);
        QJsonObject data;
        // The default answer has raw files, so an empty data object is enough for the first row,
        // and only the second row has to override something.
        if (!raw)
            data.insert(u"raw"_s, WayTest::absent);
        WayPage *page = open(WayTest::wayAnswer({}, data));
        QVERIFY(page);
        QCOMPARE(bool(page->findChild<QWidget *>(u"rawFilesBlock"_s)), raw);
        QStringList titles{u"Technical task:"_s, u"Additionally:"_s};
        if (raw)
            titles << u"Comment (Only visible to you and your employees):"_s;
        // The whole list is compared, so without raw files the private comment must be missing
        // altogether, title included.
        QCOMPARE(textInfoTitles(page), titles);
    }

    // A null text and a missing one are treated alike: task is null here, while extra and comment
    // are left out.
    void missingTextsSayNoData() {
        WayPage *page = open(WayTest::wayAnswer(
            {},
            {{u"task"_s, QJsonValue::Null}, {u"extra"_s, WayTest::absent}, {u"comment"_s, WayTest::absent}}));
        QVERIFY(page);
        // Covers the text blocks that are on the page, whichever they are, so a block added later
        // has to follow the same rule with this answer.
        for (const TextInfoWidget *w : page->findChildren<TextInfoWidget *>())
            QCOMPARE(w->text(), u"No data"_s);
    }

    // Three forms an error can take: an object with an info code, a bare JSON string, and an HTML
    // page that is no JSON at all.
    void pageErrorShowsTheMessage_data() {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::newRow("404") << ScriptedAnswer::json(404, QJsonObject{{u"info"_s, u"not_found"_s}});
        QTest::newRow("500 JSON text") << ScriptedAnswer::json(500, u"broken"_s);
        ScriptedAnswer html =
            ScriptedAnswer::text(500, "<html><body><h1>Server Error (500)</h1></body></html>");
        // Marks the answer as a web page. The assignment replaces whatever headers the answer had
        // before.
        html.headers = {{"Content-Type", "text/html"}};
        QTest::newRow("500 html page") << html;
    }
    void pageErrorShowsTheMessage() {
        QFETCH(ScriptedAnswer, answer);
        WayPage *page = open(answer);
        QVERIFY(page);
        const auto *error = page->state()->pageBloc()->state().get<ApiErrorState>();
        QVERIFY(error);
        QVERIFY(!error->message.isEmpty());
        // The label has to repeat the bloc's message word for word, so the check on markup below
        // holds for what the user reads as well.
        QCOMPARE(labelText(page, u"pageError"_s), error->message);
        // A page of markup is never what the user reads.
        QVERIFY(!error->message.contains(u'<'));
        QVERIFY(!page->findChild<QWidget *>(u"wayContent"_s));
        // The title bar stays usable.
        QVERIFY(page->findChild<QToolButton *>(u"backButton"_s)->isVisible());
        QVERIFY(page->findChild<QToolButton *>(u"cartButton"_s)->isVisible());
    }

    void answerOfAnotherShapeIsNotShown() {
        // "data.tags" must be a list.
        WayPage *page = open(WayTest::wayAnswer({}, {{u"tags"_s, u"none"_s}}));
        QVERIFY(page);
        // The answer came, but it is not a way: the machine says so, and keeps the answer.
        const ApiErrorState *error = page->state()->pageBloc()->state().get<ApiErrorState>();
        // unreadAnswer tells this case from an error status: the request itself succeeded with
        // 200, and only reading the way out of the answer failed.
        QVERIFY(error && error->unreadAnswer);
        QVERIFY(!page->findChild<QWidget *>(u"wayContent"_s));
        QVERIFY(!labelText(page, u"pageError"_s).isEmpty());
        // The user gets the general text kept under "other" and no detail about the field that did
        // not fit.
        QCOMPARE(labelText(page, u"pageError"_s), ExceptionText::standardExceptionTextError(u"other"_s));
        // No half-read way is left behind. Code that asks for model() has to expect null after
        // such an answer.
        QVERIFY(!page->model());
    }

    // With no project_id stored, the button is still there, but a click only asks the viewer to
    // choose a project.
    void projectButtonWithoutProject() {
        WayPage *page = open(WayTest::wayAnswer({{u"bAppend"_s, false}}));
        QVERIFY(page);
        auto *button = page->findChild<QToolButton *>(u"projectButton"_s);
        QVERIFY(button);
        QCOMPARE(button->property("inProject").toBool(), false);
        button->click();
        QVERIFY(waitUntil([&] { return m_app->snack() == u"Select or add a project"_s; }));
        // The requests are counted after 100 ms of quiet, so that one sent a little after the
        // message would still be caught.
        TestSupport::expectQuiet(100);
        QCOMPARE(m_server.requests(u"/api/project/way/append"_s).size(), 0);
        QCOMPARE(m_server.requests(u"/api/project/way/delete"_s).size(), 0);
        // The initial state shows that the project bloc was never started, which is more than
        // having no request on the two paths.
        QVERIFY(page->state()->projectBloc()->state().is<ApiInitial>());
    }

    void projectToggle_data() {
        QTest::addColumn<bool>("before");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<bool>("after");
        QTest::addColumn<QString>("snack");
        // In this answer data tells whether the server changed anything, bAppend whether the way
        // is in the project afterwards, and info gives the project's name, which ends up in the
        // message.
        const auto answer = [](bool data, bool inProject) {
            return QJsonObject{
                {u"log"_s, u""_s}, {u"data"_s, data}, {u"info"_s, u"Trip"_s}, {u"bAppend"_s, inProject}};
        };
        QTest::newRow("append") << false << u"/project/way/append"_s << answer(true, true) << true
                                << u"The lorvan has been added to bookmark \"Trip\""_s;
        QTest::newRow("delete") << true << u"/project/way/delete"_s << answer(true, false) << false
                                << u"The lorvan has been removed from bookmark \"Trip\""_s;
        // With data false nothing was changed. The message is then the whole answer as
        // jsonDisplay() prints it, and the icon keeps its old state.
        QTest::newRow("not changed") << false << u"/project/way/append"_s << answer(false, false) << false
                                     << jsonDisplay(answer(false, false));
    }
    // The state before the click chooses the request: a way outside the project sends append, one
    // inside it sends delete. The state afterwards comes from the answer, which is why the row
    // "not changed" stays at false even though its request succeeded.
    void projectToggle() {
        QFETCH(bool, before);
        QFETCH(QString, path);
        QFETCH(QJsonObject, answer);
        QFETCH(bool, after);
        QFETCH(QString, snack);
        WayPage *page = open(WayTest::wayAnswer({{u"bAppend"_s, before}}), {{u"project_id"_s, u"p-9"_s}});
        QVERIFY(page);
        QCOMPARE(page->findChild<QToolButton *>(u"projectButton"_s)->property("inProject").toBool(), before);
        // Queued before the click, and delayed by 200 ms to leave time to see the spinner. The
        // spinner is looked for inside projectCell, the holder that stays in place while its
        // content changes.
        m_server.enqueue(u"/api"_s + path, delayed(ScriptedAnswer::json(200, answer)));
        page->findChild<QToolButton *>(u"projectButton"_s)->click();
        // While the request is under way the button is a spinner.
        QVERIFY(
            waitUntil([&] { return page->findChild<QWidget *>(u"projectCell"_s)->findChild<Spinner *>(); }));
        QVERIFY(waitUntil([&] { return m_app->snack() == snack; }));
        const QList<RecordedRequest> sent = m_server.requests(u"/api"_s + path);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].json().toObject(),
                 (QJsonObject{{u"uuid_project"_s, u"p-9"_s}, {u"uuid_lorvan"_s, wayId}}));
        // The button from before the click was replaced by the spinner, so the new one has to be
        // waited for and looked up again.
        QVERIFY(waitUntil([&] { return page->findChild<QToolButton *>(u"projectButton"_s); }));
        QCOMPARE(page->findChild<QToolButton *>(u"projectButton"_s)->property("inProject").toBool(), after);
        QCOMPARE(page->state()->inProject(), after);
    }

    // A QLabel guesses the format by default and would draw text with tags as rich text. The
    // street name and the project name both come from the server with tags in them, and both have
    // to reach the screen as plain characters.
    void serverTextsAreNotMarkup() {
        WayPage *page =
            open(WayTest::wayAnswer({{u"bAppend"_s, false}}, {{u"street"_s, u"<b>Main</b> St"_s}}),
                 {{u"project_id"_s, u"p"_s}});
        QVERIFY(page);
        const auto *street = page->findChild<QLabel *>(u"street"_s);
        QCOMPARE(street->textFormat(), Qt::PlainText);
        m_server.enqueue(u"/api/project/way/append"_s,
                         ScriptedAnswer::json(200, QJsonObject{{u"log"_s, u""_s},
                                                               {u"data"_s, true},
                                                               {u"info"_s, u"<img src=\"x.png\">"_s},
                                                               {u"bAppend"_s, true}}));
        page->findChild<QToolButton *>(u"projectButton"_s)->click();
        // Only the end is compared: the project name has to stand in its quotes with the tags
        // still in it.
        QVERIFY(waitUntil([&] { return m_app->snack().endsWith(u"\"<img src=\"x.png\">\""_s); }));
        // The text alone does not show how it is drawn, so the format of the labels in the snack
        // bar's host is checked too.
        for (const QLabel *label : m_app->root->snackBarHost()->findChildren<QLabel *>())
            QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    // The page starts inside the project, so the click sends a delete. When the server refuses it,
    // the icon and the state have to go on saying that the way is in the project.
    void projectErrorKeepsTheIcon() {
        WayPage *page = open(WayTest::wayAnswer({{u"bAppend"_s, true}}), {{u"project_id"_s, u"gone"_s}});
        QVERIFY(page);
        m_server.enqueue(u"/api/project/way/delete"_s,
                         ScriptedAnswer::json(404, QJsonObject{{u"info"_s, u"project_not_found"_s}}));
        page->findChild<QToolButton *>(u"projectButton"_s)->click();
        QVERIFY(waitUntil([&] { return page->state()->projectBloc()->state().is<ApiErrorState>(); }));
        const QString message = page->state()->projectBloc()->state().get<ApiErrorState>()->message;
        // The server's refusal is told to the user in a snack bar here, unlike an error of the
        // cart, which shows none.
        QVERIFY(waitUntil([&] { return m_app->snack() == message; }));
        QVERIFY(page->findChild<QToolButton *>(u"projectButton"_s)->property("inProject").toBool());
        QVERIFY(page->state()->inProject());
    }

    void cartBadgeFromTheAnswer_data() {
        QTest::addColumn<int>("count");
        QTest::newRow("0") << 0;
        QTest::newRow("3") << 3;
    }
    void cartBadgeFromTheAnswer() {
        QFETCH(int, count);
        WayPage *page = open(WayTest::wayAnswer({{u"count_cart_items"_s, count}}));
        QVERIFY(page);
        auto *badge = page->findChild<QLabel *>(u"cartBadge"_s);
        // The label exists for an empty cart as well and is only hidden, so it can be used here
        // without a null check.
        QCOMPARE(badge->isVisible(), count > 0);
        if (count > 0)
            QCOMPARE(badge->text(), QString::number(count));
        // The count is published for 0 as well as for 3, so whoever follows cartCounter() also
        // learns that the cart is empty, while the badge shows nothing.
        const auto *published = page->state()->cartCounter()->state().get<SimpleSuccessfulState>();
        QVERIFY(published);
        QCOMPARE(published->value, count);
    }

    // Goes through both directions on one page: the add is delayed to show the spinner, the remove
    // is answered at once.
    void cartAddThenRemove() {
        WayPage *page = open(WayTest::wayAnswer({{u"check_cartItem"_s, false}, {u"count_cart_items"_s, 0}}));
        QVERIFY(page);
        auto *badge = page->findChild<QLabel *>(u"cartBadge"_s);
        QVERIFY(!badge->isVisible());
        m_server.enqueue(
            u"/api/shop/cart/add/"_s,
            delayed(ScriptedAnswer::json(200, QJsonObject{{u"bAdded"_s, true}, {u"count"_s, 3}})));
        page->findChild<QAbstractButton *>(u"addToCart"_s)->click();
        QVERIFY(waitUntil([&] { return page->findChild<QWidget *>(u"cartCell"_s)->findChild<Spinner *>(); }));
        QVERIFY(waitUntil([&] { return page->findChild<QAbstractButton *>(u"removeFromCart"_s); }));
        QCOMPARE(page->findChild<QAbstractButton *>(u"removeFromCart"_s)->text(), u"Remove from cart"_s);
        QVERIFY(!page->findChild<QAbstractButton *>(u"addToCart"_s));
        QVERIFY(badge->isVisible());
        // The badge takes its number from the answer and does not count for itself: one way was
        // added to a cart of 0, and it shows 3 because the server said 3.
        QCOMPARE(badge->text(), u"3"_s);
        QCOMPARE(m_server.requests(u"/api/shop/cart/add/"_s).value(0).json().toObject(),
                 (QJsonObject{{u"lorvan_id"_s, wayId}}));

        m_server.enqueue(u"/api/shop/cart/remove/"_s,
                         ScriptedAnswer::json(200, QJsonObject{{u"bAdded"_s, false}, {u"count"_s, 0}}));
        page->findChild<QAbstractButton *>(u"removeFromCart"_s)->click();
        QVERIFY(waitUntil([&] { return page->findChild<QAbstractButton *>(u"addToCart"_s); }));
        QCOMPARE(m_server.requests(u"/api/shop/cart/remove/"_s).value(0).json().toObject(),
                 (QJsonObject{{u"lorvan_id"_s, wayId}}));
        // A count of 0 in the answer hides the badge again, the same as a page that opens with an
        // empty cart.
        QVERIFY(!badge->isVisible());
        QCOMPARE(page->state()->countItemsInCart(), 0);
    }

    void cartStateSurvivesARedraw() {
        // The answer said "not in the cart"; after adding, a redraw must not bring the old value back.
        WayPage *page = open(WayTest::wayAnswer({{u"check_cartItem"_s, false}}));
        QVERIFY(page);
        m_server.enqueue(u"/api/shop/cart/add/"_s,
                         ScriptedAnswer::json(200, QJsonObject{{u"bAdded"_s, true}, {u"count"_s, 4}}));
        page->findChild<QAbstractButton *>(u"addToCart"_s)->click();
        QVERIFY(waitUntil([&] { return page->findChild<QAbstractButton *>(u"removeFromCart"_s); }));
        // Draws the page again from the same answer, in which check_cartItem is still false. The
        // button and the number 4 can therefore come only from the later cart answer.
        page->rebuild();
        QVERIFY(page->findChild<QAbstractButton *>(u"removeFromCart"_s));
        QCOMPARE(page->findChild<QLabel *>(u"cartBadge"_s)->text(), u"4"_s);
    }

    void cartErrorKeepsTheButton() {
        WayPage *page = open(WayTest::wayAnswer({{u"check_cartItem"_s, false}, {u"count_cart_items"_s, 2}}));
        QVERIFY(page);
        m_server.enqueue(u"/api/shop/cart/add/"_s,
                         ScriptedAnswer::json(400, QJsonObject{{u"info"_s, u"not_for_sale"_s}}));
        page->findChild<QAbstractButton *>(u"addToCart"_s)->click();
        QVERIFY(waitUntil([&] { return page->state()->cartBloc()->state().is<ApiErrorState>(); }));
        // Waited for and not checked at once: the bloc can be in its error state before the
        // spinner has given way to the button again.
        QVERIFY(waitUntil([&] { return page->findChild<QAbstractButton *>(u"addToCart"_s); }));
        QVERIFY(!page->findChild<QAbstractButton *>(u"removeFromCart"_s));
        // The refused add carried no count, so the 2 from the page's own answer has to stay.
        QCOMPARE(page->findChild<QLabel *>(u"cartBadge"_s)->text(), u"2"_s);
        // The message goes to the console only.
        TestSupport::expectQuiet(50);
        QCOMPARE(m_app->snack(), QString());
    }

    void boughtWayCartCell() {
        // Bought and for sale shows the library panel; the fixed text stands in the cart cell
        // only where the cell is built, which the library panel replaces.
        WayPage *page = open(WayTest::wayAnswer({}, {{u"is_purchased"_s, true}}));
        QVERIFY(page);
        QVERIFY(!page->findChild<QWidget *>(u"cartCell"_s));
    }

    void editButtonOnlyForStaff_data() {
        QTest::addColumn<bool>("staff");
        QTest::newRow("staff") << true;
        QTest::newRow("not staff") << false;
    }
    void editButtonOnlyForStaff() {
        QFETCH(bool, staff);
        WayPage *page = open(WayTest::wayAnswer({{u"staff"_s, staff}}));
        QVERIFY(page);
        // The edit button is built for every viewer and only shown to staff, so the pointer can be
        // used in both rows. The menu button, in contrast, is not built at all when it does not
        // apply.
        QCOMPARE(page->findChild<QToolButton *>(u"editButton"_s)->isVisible(), staff);
    }

    // On the first load a missing auth counts as not signed in. On later loads it means something
    // else, see answerWithoutAuthKeepsWhatThePageKnew().
    void menuButtonOnlyWhenSignedIn_data() {
        QTest::addColumn<QJsonValue>("auth");
        QTest::addColumn<bool>("menu");
        QTest::newRow("auth") << QJsonValue(true) << true;
        QTest::newRow("not auth") << QJsonValue(false) << false;
        QTest::newRow("absent") << WayTest::absent << false;
    }
    void menuButtonOnlyWhenSignedIn() {
        QFETCH(QJsonValue, auth);
        QFETCH(bool, menu);
        WayPage *page = open(WayTest::wayAnswer({{u"auth"_s, auth}}));
        QVERIFY(page);
        QCOMPARE(bool(page->findChild<QToolButton *>(u"menuButton"_s)), menu);
    }

    void answerWithoutAuthKeepsWhatThePageKnew() {
        WayPage *page = open(WayTest::wayAnswer({{u"auth"_s, true}}));
        QVERIFY(page);
        QVERIFY(page->findChild<QToolButton *>(u"menuButton"_s));
        // Queues the answer, reloads, and waits until the total of page requests reaches the given
        // number and the content stands again. The first load counts, so the two calls pass 2 and
        // 3.
        const auto reloadWith = [&](const QJsonObject &answer, int requests) {
            m_server.enqueue(u"/api/way/get"_s, ScriptedAnswer::json(200, answer));
            page->reload();
            return waitUntil(
                [&] { return pageRequests() == requests && page->findChild<QWidget *>(u"wayContent"_s); });
        };
        // The answer leaves auth out, so the true from the first load holds and the menu button
        // stays. Only an explicit false, as in the next reload, takes it away.
        QVERIFY(reloadWith(WayTest::wayAnswer({{u"auth"_s, WayTest::absent}}), 2));
        QVERIFY(page->findChild<QToolButton *>(u"menuButton"_s));
        QVERIFY(reloadWith(WayTest::wayAnswer({{u"auth"_s, false}}), 3));
        QVERIFY(!page->findChild<QToolButton *>(u"menuButton"_s));
    }

    // The page follows the upload queue, not the edit screen: what makes it load again is a
    // finished save that the server accepted and that belongs to its own way. The test rules out
    // the other cases first and counts the page requests after each.
    void reloadsWhenItsEditIsSaved() {
        WayPage *page = open(WayTest::wayAnswer({{u"staff"_s, true}}));
        QVERIFY(page);
        QCOMPARE(pageRequests(), 1);
        page->findChild<QToolButton *>(u"editButton"_s)->click();
        QVERIFY(waitUntil([&] { return m_app->router()->depth() == 2; }));
        auto *edit = qobject_cast<ChangePage *>(m_app->router()->currentScreen());
        QVERIFY(edit);
        QCOMPARE(edit->state()->wayUuid(), wayId);
        // Closing the edit screen loads nothing: its save has not run yet.
        m_app->router()->pop();
        TestSupport::expectQuiet(100);
        QCOMPARE(pageRequests(), 1);

        PostProvider *queue = PostProvider::instance();
        QVERIFY(queue);
        const QJsonObject body{{u"way_uuid"_s, wayId}, {u"street"_s, u"Changed"_s}};
        // Names the keys of the body above in the order they are to be sent, since QJsonObject
        // keeps its keys sorted and not as they were entered.
        const QStringList order{u"way_uuid"_s, u"street"_s};
        // Another way's saved edit and a refused edit of this one leave the page as it is.
        m_server.enqueue(u"/api/way/change"_s, ScriptedAnswer::json(200, QJsonObject{{u"data"_s, true}}));
        m_server.enqueue(u"/api/way/change"_s, ScriptedAnswer::json(200, QJsonObject{{u"data"_s, false}}));
        queue->updateContent(body, order, u"another-way"_s);
        // The second edit meets the second scripted answer, the one with data false. So the first
        // fails to count by its way id, and this one by its result.
        queue->updateContent(body, order, wayId);
        // Only when both edits have been dealt with does an unchanged number of page requests mean
        // anything.
        QVERIFY(waitUntil([&] { return queue->idle(); }));
        TestSupport::expectQuiet(100);
        QCOMPARE(pageRequests(), 1);

        m_server.enqueue(u"/api/way/change"_s, ScriptedAnswer::json(200, QJsonObject{{u"data"_s, true}}));
        // The page asks again by itself as soon as the save is through, so its answer has to be
        // waiting before the edit is queued.
        m_server.enqueue(
            u"/api/way/get"_s,
            ScriptedAnswer::json(200, WayTest::wayAnswer({{u"staff"_s, true}}, {{u"task"_s, u"Changed"_s}})));
        queue->updateContent(body, order, wayId);
        QVERIFY(waitUntil([&] { return pageRequests() == 2; }));
        // The request is counted before its answer has been read, so this waits for the new text,
        // and checks model() for null on the way.
        QVERIFY(waitUntil([&] { return page->model() && page->model()->data().task() == u"Changed"_s; }));
        TestSupport::expectQuiet(100);
        // One accepted save gives one reload: after a further quiet spell the count is still 2.
        QCOMPARE(pageRequests(), 2);
    }

    // Only a result of true counts as paid and brings the message. A screen closed without a
    // result and one that returns false are both silent, but the page reloads in all three rows.
    void cartScreenResult_data() {
        QTest::addColumn<QVariant>("result");
        QTest::addColumn<QString>("snack");
        QTest::newRow("paid")
            << QVariant(true)
            << u"Payment was successful. Now you can go to the library and download the purchased material"_s;
        QTest::newRow("closed") << QVariant() << QString();
        QTest::newRow("false") << QVariant(false) << QString();
    }
    void cartScreenResult() {
        QFETCH(QVariant, result);
        QFETCH(QString, snack);
        WayPage *page = open(WayTest::wayAnswer({{u"check_cartItem"_s, false}}));
        QVERIFY(page);
        m_server.enqueue(u"/api/shop/cart/add/"_s,
                         ScriptedAnswer::json(200, QJsonObject{{u"bAdded"_s, true}, {u"count"_s, 1}}));
        page->findChild<QAbstractButton *>(u"addToCart"_s)->click();
        // The cart bloc is first brought to success. Finding it in ApiInitial after the cart
        // screen has closed then shows that it was reset, not that it was never used.
        QVERIFY(waitUntil([&] { return page->state()->cartBloc()->state().is<ApiSuccessfulState>(); }));
        // Queued before the cart screen opens, because closing that screen is what makes the page
        // ask again.
        m_server.enqueue(u"/api/way/get"_s, ScriptedAnswer::json(200, WayTest::wayAnswer()));
        page->findChild<QToolButton *>(u"cartButton"_s)->click();
        QVERIFY(waitUntil([&] { return m_app->router()->depth() == 2; }));
        QVERIFY(qobject_cast<CartPage *>(m_app->router()->currentScreen()));
        m_app->router()->pop(result);
        QVERIFY(waitUntil([&] { return pageRequests() == 2; }));
        QVERIFY(page->state()->cartBloc()->state().is<ApiInitial>());
        if (!snack.isEmpty())
            QVERIFY(waitUntil([&] { return m_app->snack() == snack; }));
        else {
            // An empty text has to be checked after a pause, since a message that comes a little
            // late would otherwise be missed.
            TestSupport::expectQuiet(100);
            QCOMPARE(m_app->snack(), QString());
        }
    }

    // Keeps a first reload waiting on the server, asks for a second one meanwhile, and checks that
    // it is dropped. Once the answer is in, the F5 key has to work again.
    void f5ReloadsOnceAtATime() {
        WayPage *page = open(WayTest::wayAnswer());
        QVERIFY(page);
        ScriptedAnswer held = ScriptedAnswer::json(200, WayTest::wayAnswer());
        // The server keeps this answer back until releaseHeld(), so the reload stays under way for
        // as long as the test needs and does not depend on timing.
        held.held = true;
        m_server.enqueue(u"/api/way/get"_s, held);
        page->reload();
        QVERIFY(waitUntil([&] { return pageRequests() == 2; }));
        QVERIFY(page->state()->reloading());
        page->reload(); // ignored while the first reload is under way
        TestSupport::expectQuiet(100);
        // Still 2: the second call is dropped, not put off. Nothing more is sent after the release
        // either, until F5 is pressed.
        QCOMPARE(pageRequests(), 2);
        m_server.releaseHeld();
        QVERIFY(waitUntil([&] { return page->findChild<QWidget *>(u"wayContent"_s); }));
        QVERIFY(!page->state()->reloading());
        m_server.enqueue(u"/api/way/get"_s, ScriptedAnswer::json(200, WayTest::wayAnswer()));
        QTest::keyClick(page, Qt::Key_F5);
        QVERIFY(waitUntil([&] { return pageRequests() == 3; }));
    }

    void wheelPastTheTopReloads() {
        WayPage *page = open(WayTest::wayAnswer());
        QVERIFY(page);
        auto *scroll = page->findChild<QScrollArea *>(u"wayScroll"_s);
        QVERIFY(scroll);
        // Sends one wheel event, with a positive number turning up. scroll is captured by
        // reference, so after the pointer is set to the new scroll area further down, the same
        // lambda turns the wheel there.
        const auto wheel = [&](int pixels) {
            QWheelEvent event(QPointF(50, 50), scroll->viewport()->mapToGlobal(QPointF(50, 50)),
                              QPoint(0, pixels), QPoint(0, pixels * 2), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(scroll->viewport(), &event);
        };
        // Answers each page request from here on the same way, so a reload that should not happen
        // would succeed and show up in the count.
        m_server.always(u"/api/way/get"_s, ScriptedAnswer::json(200, WayTest::wayAnswer()));
        wheel(60);
        wheel(40); // 100 is not more than 100
        TestSupport::expectQuiet(100);
        QCOMPARE(pageRequests(), 1);
        wheel(-10); // turning down scrolls down a little and starts over
        QVERIFY(scroll->verticalScrollBar()->value() > 0);
        wheel(60); // back to the top: scrolling, not pulling
        QCOMPARE(scroll->verticalScrollBar()->value(), 0);
        // If the turn before had counted as a pull, this would make 60 + 60 = 120 and reload. The
        // count of 1 below shows that it did not.
        wheel(60);
        TestSupport::expectQuiet(100);
        QCOMPARE(pageRequests(), 1);
        // Now the pull stands at 60 + 60 = 120, which is over the limit of 100, so the page
        // reloads.
        wheel(60);
        QVERIFY(waitUntil([&] { return pageRequests() == 2; }));
        // The reload built the content again, so the old scroll area can no longer be used and the
        // new one has to be found.
        QVERIFY(waitUntil([&] { return page->findChild<QScrollArea *>(u"wayScroll"_s); }));
        // Away from the top the wheel only scrolls.
        scroll = page->findChild<QScrollArea *>(u"wayScroll"_s);
        // The content has to be taller than the view. Otherwise the next line would leave the bar
        // at 0, and the 120 that follow would be a real pull.
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        wheel(60);
        wheel(60);
        TestSupport::expectQuiet(100);
        QCOMPARE(pageRequests(), 2);
    }

    // 35 notches of a wheel past the top are one pull: one reload, though the content is
    // built again in the middle of the turning.
    void oneReloadPerPull() {
        WayPage *page = open(WayTest::wayAnswer());
        QVERIFY(page);
        page->pullGesture()->setRestInterval(60000); // the gesture ends only as the test says
        m_server.always(u"/api/way/get"_s, ScriptedAnswer::json(200, WayTest::wayAnswer()));
        // One click of an ordinary mouse wheel: 120 in the angle and no pixel distance.
        // wheelPastTheTopReloads() covers events that carry pixels.
        const auto notch = [&] {
            // Under the mouse: the content's scroll area, or what stands in its place.
            auto *scroll = page->findChild<QScrollArea *>(u"wayScroll"_s);
            QWidget *target = scroll ? scroll->viewport() : page;
            QWheelEvent event(QPointF(50, 50), target->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(target, &event);
        };
        const QWidget *content = page->findChild<QWidget *>(u"wayContent"_s);
        // The end of the test shows that two notches are enough for a reload, so the third already
        // belongs to a pull that has had its effect.
        for (int i = 0; i < 3; ++i)
            notch();
        // Waits until the content is a different widget from before and the reload is over. Only
        // then do the remaining notches fall on the new content, where the old pull must not start
        // another reload.
        QVERIFY(waitUntil([&] {
            const QWidget *now = page->findChild<QWidget *>(u"wayContent"_s);
            return pageRequests() == 2 && now && now != content && !page->state()->reloading();
        }));
        // With the 3 from above this makes 35 notches. Events are handled after each one, so that
        // a reload wrongly started would get the chance to send its request.
        for (int i = 0; i < 32; ++i) {
            notch();
            QCoreApplication::processEvents();
        }
        TestSupport::expectQuiet(300);
        QCOMPARE(pageRequests(), 2);
        // After the wheel rests, a new pull reloads again.
        page->pullGesture()->setRestInterval(10);
        notch();
        // A distance of 0 is the sign that the old pull has ended. Notches sent before that would
        // still be added to it and cause no reload.
        QTRY_COMPARE_WITH_TIMEOUT(page->pullGesture()->distance(), 0.0, 5000);
        notch();
        notch();
        QVERIFY(waitUntil([&] { return pageRequests() == 3; }));
    }

    // The author's own way: nothing to hide from oneself and nothing to buy. Told by the
    // viewer's id against the author's ("42"); the right to edit alone does not tell it.
    void ownWayOffersNoHidingNorCart_data() {
        QTest::addColumn<QJsonValue>("viewerId");
        QTest::addColumn<bool>("staff");
        QTest::addColumn<bool>("own");
        QTest::newRow("author by id") << QJsonValue(u"42"_s) << false << true;
        QTest::newRow("author by numeric id") << QJsonValue(42) << false << true;
        QTest::newRow("other viewer") << QJsonValue(7) << true << false;
        QTest::newRow("no id, may edit") << QJsonValue(WayTest::absent) << true << false;
        QTest::newRow("no id, may not edit") << QJsonValue(WayTest::absent) << false << false;
    }
    void ownWayOffersNoHidingNorCart() {
        QFETCH(QJsonValue, viewerId);
        QFETCH(bool, staff);
        QFETCH(bool, own);
        QJsonObject viewer{{u"name"_s, u"Ivan"_s}, {u"country"_s, u"RU"_s}};
        // The row without an id must send a viewer with no id key, so the key is added only when
        // there is a value for it.
        if (viewerId != WayTest::absent)
            viewer.insert(u"id"_s, viewerId);
        WayPage *page = open(WayTest::wayAnswer(
            {{u"user"_s, viewer}, {u"staff"_s, staff}, {u"check_cartItem"_s, false}, {u"auth"_s, true}}));
        QVERIFY(page);
        QCOMPARE(page->state()->ownWay(), own);
        QCOMPARE(page->findChild<QAbstractButton *>(u"addToCart"_s) != nullptr, !own);
        // The sale panel itself stays on the author's own way; only the button in it is left out.
        QVERIFY(page->findChild<QWidget *>(u"salePanel"_s));
        page->findChild<QToolButton *>(u"menuButton"_s)->click();
        QVERIFY(waitUntil([&] { return m_app->router()->depth() == 2; }));
        auto *hidden = qobject_cast<HiddenDataPage *>(m_app->router()->currentScreen());
        QVERIFY(hidden);
        // isVisibleTo() tells whether the button was hidden within its page, so the result does
        // not depend on whether the page is on the screen yet.
        QCOMPARE(hidden->hideWayButton()->isVisibleTo(hidden), !own);
        QCOMPARE(hidden->hideAuthorButton()->isVisibleTo(hidden), !own);
        // Complaining stays possible in each row, on the author's own way too.
        QVERIFY(hidden->complainButton()->isVisibleTo(hidden));
    }

    // The same three ways of going back are tried in both situations: with the page alone on the
    // stack, and with it lying over the main screen.
    void backGoesBack_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("arrow") << 0;
        QTest::newRow("Escape") << 1;
        QTest::newRow("Alt+Left") << 2;
    }
    void backGoesBack() {
        QFETCH(int, how);
        WayPage *page = open(WayTest::wayAnswer());
        QVERIFY(page);
        // Alone on the stack: back leads to the main screen.
        page->activateWindow();
        switch (how) {
        case 0:
            page->findChild<QToolButton *>(u"backButton"_s)->click();
            break;
        case 1:
            QTest::keyClick(page, Qt::Key_Escape);
            break;
        case 2:
            QTest::keyClick(page, Qt::Key_Left, Qt::AltModifier);
            break;
        }
        // There is nothing below the page to return to, so going back has to open "/" in its
        // place.
        QVERIFY(waitUntil([&] { return m_app->router()->currentLocation() == u"/"_s; }));
        // Pushed over the main screen: back pops.
        m_server.enqueue(u"/api/way/get"_s, ScriptedAnswer::json(200, WayTest::wayAnswer()));
        // push() puts a second page over the main screen, where go() in open() had left the first
        // one alone. This page sends its own request, answered by the line above.
        m_app->router()->push(u"/way/get?id="_s + wayId);
        QVERIFY(waitUntil([&] { return m_app->router()->depth() == 2; }));
        auto *pushed = qobject_cast<WayPage *>(m_app->router()->currentScreen());
        QVERIFY(pushed);
        switch (how) {
        case 0:
            pushed->findChild<QToolButton *>(u"backButton"_s)->click();
            break;
        case 1:
            QTest::keyClick(pushed, Qt::Key_Escape);
            break;
        case 2:
            QTest::keyClick(pushed, Qt::Key_Left, Qt::AltModifier);
            break;
        }
        QVERIFY(waitUntil([&] { return m_app->router()->depth() == 1; }));
        // A depth of 1 could also be the way page left alone, so the location is checked as well.
        QCOMPARE(m_app->router()->currentLocation(), u"/"_s);
    }

    void authorOpensTheChannel() {
        WayPage *page = open(WayTest::wayAnswer());
        QVERIFY(page);
        page->findChild<QAbstractButton *>(u"userWidget"_s)->click();
        QVERIFY(waitUntil([&] { return m_app->router()->depth() == 2; }));
        // The 42 is the author's id in the default answer, the same one that
        // ownWayOffersNoHidingNorCart() compares the viewer with.
        QCOMPARE(m_app->router()->currentLocation(), u"/user/profile?id=42"_s);
    }

    void menuOpensTheHidingPage() {
        WayPage *page = open(WayTest::wayAnswer({{u"auth"_s, true}}));
        QVERIFY(page);
        page->findChild<QToolButton *>(u"menuButton"_s)->click();
        QVERIFY(waitUntil([&] { return m_app->router()->depth() == 2; }));
        auto *hidden = qobject_cast<HiddenDataPage *>(m_app->router()->currentScreen());
        QVERIFY(hidden);
        // The hiding page has to know which way it is about, so the id must be handed on when the
        // menu opens it.
        QCOMPARE(hidden->state()->wayId(), wayId);
    }

    void shareHandsOverTheWayLink() {
        // The ownership passes to Facilities here, so the recorded text can be read only through
        // the static list.
        Facilities::setShareSheet(std::make_unique<RecordingShareSheet>());
        RecordingShareSheet::shared.clear();
        WayPage *page = open(WayTest::wayAnswer());
        QVERIFY(page);
        page->findChild<QToolButton *>(u"shareButton"_s)->click();
        const QString link = Urls::SHARE_URL() + u"/way/get?id="_s + wayId;
        // The whole list is compared, so a link handed over twice would fail as well as a wrong
        // one.
        QVERIFY(waitUntil([&] { return RecordingShareSheet::shared == QStringList{link}; }));
        // The link goes to the clipboard too, in addition to the share sheet.
        QCOMPARE(Facilities::clipboard().text(), link);
    }

    // A link that opens the application on a way: the stored language holds from that first
    // screen on, without the feed ever being built.
    void firstScreenSpeaksTheStoredLanguage() {
        m_server.enqueue(u"/api/way/get"_s, ScriptedAnswer::json(200, WayTest::wayAnswer()));
        // Starts from the opposite language on purpose: Russian is in force while the store says
        // "en". English texts on the page can then come only from the stored setting.
        QCoro::waitFor(LocaleProvider::shared().setLocale(u"ru"_s));
        S::load(u"ru"_s);
        TestSupport::installRecordingStore({{u"read_rules"_s, u"true"_s}, {u"language_code"_s, u"en"_s}});
        // Builds Main directly and runs the real startup with the link, where open() would load
        // English by itself and hide what is tested here.
        auto root = std::make_unique<Main>();
        root->resize(1280, 720);
        // Waits for the whole startup, so the first screen already stands and is read below
        // without a further wait.
        QCoro::waitFor(runStartup(root.get(), u"/way/get?id="_s + wayId));
        root->show();
        auto *page = qobject_cast<WayPage *>(root->router()->currentScreen());
        QVERIFY(page);
        QVERIFY(waitUntil([&] { return page->findChild<QWidget *>(u"wayContent"_s) != nullptr; }));
        QCOMPARE(page->findChild<AppBar *>()->titleLabel()->text(), u"Name lorvan"_s);
        QVERIFY2(textInfoTitles(page).contains(u"Additionally:"_s),
                 qPrintable(textInfoTitles(page).join(u'|')));
        // A later change of language reaches the page that was built first.
        QCoro::waitFor(LocaleProvider::shared().setLocale(u"ru"_s));
        QCOMPARE(page->findChild<AppBar *>()->titleLabel()->text(), u"Просмотр проезда"_s);
        // The page goes first, so the change of language in the next line has no screen of this
        // test left to redraw.
        root.reset();
        // The locale provider is shared by the tests of this run, so it is set back to English and
        // not left in Russian.
        QCoro::waitFor(LocaleProvider::shared().setLocale(u"en"_s));
    }

    // initTestCase() has taken video away, so the page gets no player and builds no box for one.
    // The date bar and the sale panel do not depend on it and have to be there all the same.
    void noPlayerWithoutTheFacility() {
        WayPage *page = open(WayTest::wayAnswer());
        QVERIFY(page);
        QVERIFY(!page->state()->player());
        QVERIFY(!page->findChild<QWidget *>(u"playerBox"_s));
        QVERIFY(page->findChild<QWidget *>(u"dateBar"_s));
        QVERIFY(page->findChild<QWidget *>(u"salePanel"_s));
    }
};

LORVANS_TEST_MAIN(WayPageTest)
#include "tst_waypage.moc"
