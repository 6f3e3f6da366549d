// The payment page against a scripted server: the payment made once and its address opened
// once (and only a web address), the capture asked only while the application is active and
// never twice at a time, the page closing with true on "succeeded" (and the screens below it
// with it), nothing after the page is gone, the "confirmation" refusal, and failures.

#include "ApiFixture.h"
#include "ScreenTest.h"
#include "ScriptedServer.h"
#include "TestMain.h"
#include "projects/ProjectsTestSupport.h"

#include "common/AppActivity.h"
#include "facilities/Facilities.h"
#include "facilities/UrlLauncher.h"
#include "generated/S.h"
#include "main/Router.h"
#include "pages/common/ShopPages.h"
#include "pages/index/Index.h"
#include "pages/shop/WebPaymentPage.h"
#include "pages/shop/WebPaymentPageState.h"
#include "theme/AppBar.h"
#include "theme/Spinner.h"

#include <QElapsedTimer>
#include <QFocusEvent>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

using TestSupport::ScriptedAnswer;
using TestSupport::waitUntil;

namespace {

// Milliseconds between two capture requests in these tests. The quiet periods are multiples of it,
// so 4 * kInterval = 1000 ms gives several ticks the chance to show themselves.
constexpr int kInterval = 250;
const QString kAdd = u"/api/shop/payment/add"_s;
const QString kCapture = u"/api/shop/payment/capture"_s;
const QString kAddress = u"https://pay.example.com/checkout/5?order=ord-1"_s;

// The application's activity as the test says.
class ManualActivity final : public AppActivity {
public:
    bool isActive() const override { return m_active; }
    // Setting the present value again emits nothing. The field changes before the signal, so a
    // slot that asks isActive() already gets the new value.
    void set(bool active) {
        if (active == m_active)
            return;
        m_active = active;
        emit activeChanged(active);
    }

private:
    // Active from the start; a test that needs the user away says so before it opens the page.
    bool m_active = true;
};

// Writes down the addresses instead of opening them, so no browser starts and the tests can count
// the launches.
class PaymentLauncher final : public UrlLauncher {
public:
    // The launcher is handed over to Facilities, while the list stays with the test, which has to
    // keep it alive for as long as the launcher can be called.
    explicit PaymentLauncher(QList<QUrl> *log)
        : m_log(log) {}
    QCoro::Task<bool> launch(QUrl url) override {
        m_log->append(url);
        // Reports success, so the page goes on as if the browser had opened.
        co_return true;
    }
    QList<QUrl> *m_log;
};

// The address is a QJsonValue and not a text, so that a test can also send a wrong type, such as
// the number 42.
QJsonObject paymentData(const QJsonValue &url) {
    return {{u"id"_s, 5},
            {u"order"_s, u"ord-1"_s},
            {u"amount"_s, u"12.50"_s},
            {u"currency"_s, u"EUR"_s},
            {u"provider"_s, u"TOCH"_s},
            {u"status"_s, u"pending"_s},
            {u"payment_method"_s, QJsonValue::Null},
            {u"transaction_id"_s, u"t-77"_s},
            {u"payment_url"_s, url},
            {u"created_at"_s, u"2027-01-04T20:00:00Z"_s}};
}

ScriptedAnswer created(const QJsonValue &url = kAddress) {
    return ScriptedAnswer::json(
        200, QJsonObject{{u"log"_s, u""_s}, {u"data"_s, paymentData(url)}, {u"info"_s, QJsonValue::Null}});
}

// The state of the payment is the value of "data" itself. Here too the type is open, for answers
// that are not a text.
ScriptedAnswer captured(const QJsonValue &data) {
    return ScriptedAnswer::json(200, QJsonObject{{u"data"_s, data}});
}

// A held answer stays with the server until releaseHeld(). The request is already counted, so a
// test can look at the page while it waits.
ScriptedAnswer heldAnswer(ScriptedAnswer answer) {
    answer.held = true;
    return answer;
}

// What the cart and the order screen do with the answer of the screen they open: close
// themselves with it when it is true.
QCoro::Task<QVariant> standIn(Router *router, QString name, std::function<QCoro::Task<QVariant>()> child) {
    // The name and the function are taken by value because the coroutine suspends below and uses
    // its parameters after the caller's temporaries are gone. The router is a plain pointer and
    // must outlive the task.
    auto *screen = new Screen;
    screen->setObjectName(name);
    // Pushed before the child is started, so the child's screen lands on top of this one. The task
    // is awaited last, as it ends when this screen is popped.
    QCoro::Task<QVariant> shown = router->pushScreen(screen, name);
    const QVariant result = co_await child();
    // Closes only itself: if something else has become the current screen, a pop would take away
    // the wrong one.
    if (result == QVariant(true) && router->currentScreen() == screen)
        router->pop(true);
    co_return co_await std::move(shown);
}

} // namespace

// Tests queue the answers first, then call open(), which starts the application if needed and
// records in m_result how the page ended. They judge the page by its state, by the requests the
// server counted and by the addresses in m_launched.
class PaymentTest : public ScreenTest {
    Q_OBJECT

    std::unique_ptr<ProjectsTest::App> m_app;
    // Owned here, while AppActivity::install() gets a plain pointer, so it has to be uninstalled
    // before it is destroyed.
    std::unique_ptr<ManualActivity> m_activity;
    // Filled by PaymentLauncher through its pointer to this list.
    QList<QUrl> m_launched;
    // When each capture request reached the server, on m_clock.
    QList<qint64> m_captureTimes;
    QElapsedTimer m_clock;
    // Empty while the page's opener is still running. A set value holding an invalid QVariant
    // means that the page closed without an answer.
    std::optional<QVariant> m_result;
    // The page open() opened, and whether it had stopped everything when its opener ended
    // (a page the router drops with its whole stack is deleted only after that).
    QPointer<WebPaymentPage> m_page;
    // Stays false if the page was already deleted when its opener ended, so a true also proves the
    // order of the two.
    bool m_stoppedAtClose = false;

    const S &s() const { return S::of(nullptr); }
    // Counts requests the server has received, including those it has not answered yet.
    int captures() const { return int(m_server.requests(kCapture).size()); }
    int creations() const { return int(m_server.requests(kAdd).size()); }

    void startApp() {
        m_app =
            std::make_unique<ProjectsTest::App>(u"/index"_s, QHash<QString, QString>{{u"token"_s, u"tok"_s}});
        // Put in place before a payment page can open, so the first address already goes to the
        // log.
        Facilities::setUrlLauncher(std::make_unique<PaymentLauncher>(&m_launched));
    }
    // Opens the payment page of the order through the application's opener.
    WebPaymentPage *open(const QString &orderId = u"ord-1"_s) {
        // A test that called startApp() itself keeps its application and its router.
        if (!m_app)
            startApp();
        // The callback runs when the page's opener ends, possibly long after open() has returned.
        // Tied to the root widget, it is dropped if the application goes first. It reads m_page at
        // that moment, so setting the field further down is in time.
        QCoro::connect(openPayment(orderId), m_app->root.get(), [this](const QVariant &v) {
            // Before the page is deleted: whatever took it away left nothing running.
            m_stoppedAtClose = m_page && m_page->state()->left() && !m_page->state()->polling();
            m_result = v;
        });
        WebPaymentPage *page = nullptr;
        // On a timeout the page stays null and is returned so; the callers check it.
        waitUntil([&] { return (page = m_app->current<WebPaymentPage>()); });
        m_page = page;
        return page;
    }
    // Ends on failure as well as on success, so a test must still check which phase was reached.
    bool settled(WebPaymentPage *page) {
        return waitUntil([&] { return page->state()->phase() != WebPaymentPageState::Phase::Creating; });
    }
    // The waiting view in the application: the line, the link, the spinner.
    void checkWaitingHere(WebPaymentPage *page) {
        // A failed check returns from this helper and not from the test that called it: the test
        // is marked as failed but runs on.
        QCOMPARE(page->statusText(), s().waiting_payment_confirmation());
        // isVisibleTo() asks whether the widget would be seen if the page were, so the result does
        // not depend on the state of the window.
        QVERIFY(page->reopenLink()->isVisibleTo(page));
        QVERIFY(page->spinner()->isVisibleTo(page));
        QVERIFY(!page->awayIcon()->isVisibleTo(page));
        QCOMPARE(page->errorText(), QString());
    }
    void checkWaitingAway(WebPaymentPage *page) {
        QCOMPARE(page->statusText(), s().waiting_for_app_return());
        QVERIFY(page->awayIcon()->isVisibleTo(page));
        QVERIFY(!page->reopenLink()->isVisibleTo(page));
        QVERIFY(!page->spinner()->isVisibleTo(page));
    }
    // Activates the link from the keyboard, as Tab and Enter do.
    static void pressLink(QLabel *label, Qt::FocusReason reason = Qt::TabFocusReason) {
        // The events go straight to the label, so the link can be pressed without the window
        // having the real keyboard focus. The reason tells whether the user arrived with Tab or
        // with Shift+Tab.
        QFocusEvent in(QEvent::FocusIn, reason);
        QCoreApplication::sendEvent(label, &in);
        QTest::keyClick(label, Qt::Key_Return);
        // Ends the visit, so that a second call counts as a new arrival at the link.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(label, &out);
    }

public:
    PaymentTest()
        : ScreenTest({.server = Server::Scripted, .quietFeed = true}) {}

private slots:
    void initTestCase() {
        ScreenTest::initTestCase();
        // Connected once for the whole run, since the server is a member that serves all the
        // tests; connecting in init() would record each capture several times.
        connect(&m_server, &TestSupport::ScriptedServer::requestReceived, this,
                [this](const TestSupport::RecordedRequest &r) {
                    // The time is taken on arrival at the server, so the delay of the answer does
                    // not count in the intervals.
                    if (r.path == kCapture)
                        m_captureTimes << m_clock.elapsed();
                });
    }
    void init() {
        ScreenTest::init();
        m_activity = std::make_unique<ManualActivity>();
        // Installed before open() creates the application and the page, so they see this activity
        // from the beginning.
        AppActivity::install(m_activity.get());
        // The interval is static, and some tests raise it to a minute; it is set back for each
        // test and each data row.
        WebPaymentPageState::setPollInterval(kInterval);
        // Qt Test runs the tests and their rows on the same object, so what the previous one left
        // in the fields has to be cleared here.
        m_launched.clear();
        m_captureTimes.clear();
        m_result.reset();
        m_stoppedAtClose = false;
        m_clock.start();
        S::load(u"en"_s);
    }
    void cleanup() {
        // The pages go first, while the activity they may still ask exists. Then the pointer is
        // withdrawn, and only after that is the object it led to destroyed.
        m_app.reset();
        ScreenTest::cleanup();
        AppActivity::install(nullptr);
        m_activity.reset();
    }

    // The payment is asked for once with the order and the provider; its address opens once,
    // and redraws (activity changes, a new language) never open it again; "click here"
    // opens it each time.
    void addressOpensOnceAndTheLinkReopensIt() {
        m_server.enqueue(kAdd, created());
        // "pending" for each capture keeps the page open however many ticks pass during the test.
        m_server.always(kCapture, captured(u"pending"_s));
        WebPaymentPage *page = open();
        QVERIFY(page);
        QCOMPARE(page->findChild<AppBar *>()->titleLabel()->text(), u"Payment"_s);
        QVERIFY(waitUntil([&] { return m_launched.size() == 1; }));
        QCOMPARE(m_launched.first(), QUrl(kAddress));
        QCOMPARE(m_server.requests(kAdd).first().json().toObject(),
                 (QJsonObject{{u"order_id"_s, u"ord-1"_s}, {u"provider"_s, u"TOCH"_s}}));
        checkWaitingHere(page);
        QVERIFY(page->reopenLink()->text().contains(u"<a href"_s));
        // The non-breaking space keeps the two words of the link on one line.
        QVERIFY(page->reopenLink()->text().contains(u"click&nbsp;here"_s));

        QVERIFY(waitUntil([&] { return captures() >= 1; }));
        // The capture names just the order; the provider is sent only when the payment is created.
        QCOMPARE(m_server.requests(kCapture).first().json().toObject(),
                 (QJsonObject{{u"order_id"_s, u"ord-1"_s}}));

        // Two trips away and back, ending active, so that the waiting view is the one redrawn
        // below.
        for (bool active : {false, true, false, true})
            m_activity->set(active);
        S::load(u"ru"_s);
        // Loading a language does not by itself change the labels of an open page; the texts are
        // compared after the rebuild.
        page->rebuild();
        QCOMPARE(page->findChild<AppBar *>()->titleLabel()->text(), u"Оплата"_s);
        QCOMPARE(page->statusText(), u"Ожидание подтверждения оплаты"_s);
        QVERIFY(page->reopenLink()->text().contains(u"нажмите&nbsp;здесь"_s));
        S::load(u"en"_s);
        page->rebuild();
        // An extra launch could come a moment after the redraw, so it is given time before the
        // count.
        TestSupport::expectQuiet(100);
        QCOMPARE(m_launched.size(), 1);

        pressLink(page->reopenLink());
        QVERIFY(waitUntil([&] { return m_launched.size() == 2; }));
        // Coming back to the link with Shift+Tab must make it work just as Tab does.
        pressLink(page->reopenLink(), Qt::BacktabFocusReason);
        QVERIFY(waitUntil([&] { return m_launched.size() == 3; }));
        QCOMPARE(m_launched.last(), QUrl(kAddress));
        // Opening the address again uses the payment already made; three launches still stand
        // against one creation.
        QCOMPARE(creations(), 1);
    }

    // An address from the server opens only when it is a web page with a host.
    void onlyWebAddressesOpen_data() {
        QTest::addColumn<QJsonValue>("url");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << QJsonValue(kAddress) << true;
        // The scheme must be recognised in capitals. QUrl stores scheme and host in lower case, so
        // the launched address is compared as a QUrl and not as text.
        QTest::newRow("http, capitals") << QJsonValue(u"HTTP://Pay.Example.com/x"_s) << true;
        QTest::newRow("file") << QJsonValue(u"file:///etc/passwd"_s) << false;
        QTest::newRow("javascript") << QJsonValue(u"javascript:alert(1)"_s) << false;
        QTest::newRow("custom scheme") << QJsonValue(u"lorvans-pay://checkout/5"_s) << false;
        QTest::newRow("mail") << QJsonValue(u"mailto:pay@example.com"_s) << false;
        QTest::newRow("ftp") << QJsonValue(u"ftp://example.com/pay"_s) << false;
        QTest::newRow("empty") << QJsonValue(u""_s) << false;
        // Right scheme but an empty host; the next row is the opposite, a host without a scheme.
        // Both parts are needed.
        QTest::newRow("http without host") << QJsonValue(u"http:///checkout/5"_s) << false;
        QTest::newRow("no scheme") << QJsonValue(u"//pay.example.com/checkout"_s) << false;
        QTest::newRow("relative") << QJsonValue(u"checkout/5"_s) << false;
    }
    void onlyWebAddressesOpen() {
        QFETCH(QJsonValue, url);
        QFETCH(bool, opens);
        m_server.enqueue(kAdd, created(url));
        m_server.always(kCapture, captured(u"pending"_s));
        WebPaymentPage *page = open();
        QVERIFY(page);
        // Waiting for a launch would be no use for the refused rows, so the end of Creating is the
        // common point for both outcomes.
        QVERIFY(settled(page));
        if (opens) {
            QVERIFY(waitUntil([&] { return m_launched.size() == 1; }));
            QCOMPARE(m_launched.first(), QUrl(url.toString()));
            checkWaitingHere(page);
            return;
        }
        QCOMPARE(page->errorText(), s().payment_url_refused());
        QVERIFY(!page->reopenLink()->isVisibleTo(page));
        QVERIFY(!page->spinner()->isVisibleTo(page));
        QCOMPARE(page->statusText(), QString());
        // The link is hidden, so reopening is asked of the state directly: the refusal must hold
        // there too, and also after the user has been away and come back.
        page->state()->reopen();
        m_activity->set(false);
        m_activity->set(true);
        TestSupport::expectQuiet(100);
        QVERIFY2(m_launched.isEmpty(), qPrintable(m_launched.value(0).toString()));
    }

    // Away, nothing is asked and the page says it waits for the user's return; back, the
    // first question goes one interval later.
    void capturesOnlyWhileActive() {
        m_server.enqueue(kAdd, created());
        m_server.always(kCapture, captured(u"pending"_s));
        // Taken before the page opens, so the measured time includes the creation of the payment
        // and can only be longer than the interval itself.
        const qint64 opened = m_clock.elapsed();
        WebPaymentPage *page = open();
        QVERIFY(page);
        QVERIFY(waitUntil([&] { return captures() >= 1; }));
        // The first question may not come right after the creation. The limit is 250 * 9 / 10 =
        // 225 ms, which leaves room for a timer that fires slightly early.
        QVERIFY2(m_captureTimes.first() - opened >= kInterval * 9 / 10,
                 qPrintable(u"first capture after %1 ms"_s.arg(m_captureTimes.first() - opened)));
        // No capture is under way when the user leaves, so what follows is about the ticks alone.
        QVERIFY(waitUntil([&] { return !page->state()->captureInFlight(); }));

        m_activity->set(false);
        // Checked without a wait: the signal is delivered directly, and the view must have changed
        // by the time set() returns.
        checkWaitingAway(page);
        QVERIFY(!page->state()->polling());
        const int before = captures();
        TestSupport::expectQuiet(4 * kInterval);
        QCOMPARE(captures(), before);

        const qint64 back = m_clock.elapsed();
        m_activity->set(true);
        checkWaitingHere(page);
        QVERIFY(waitUntil([&] { return captures() == before + 1; }));
        // Measured from the return and not from the last capture, which shows that the interval
        // starts anew; ticks missed while away are not made up for.
        QVERIFY2(m_captureTimes.last() - back >= kInterval * 9 / 10,
                 qPrintable(u"capture %1 ms after the return"_s.arg(m_captureTimes.last() - back)));
        QCOMPARE(m_launched.size(), 1);
    }

    // Opened while another program has the user: the address still opens once, nothing is
    // asked until the return.
    void openedWhileAway() {
        // Set before open(), so the page never sees the application active until the return below.
        m_activity->set(false);
        m_server.enqueue(kAdd, created());
        m_server.always(kCapture, captured(u"pending"_s));
        WebPaymentPage *page = open();
        QVERIFY(page);
        QVERIFY(settled(page));
        checkWaitingAway(page);
        // Opening the address does not depend on activity; only the captures do.
        QVERIFY(waitUntil([&] { return m_launched.size() == 1; }));
        TestSupport::expectQuiet(4 * kInterval);
        QCOMPARE(captures(), 0);
        const qint64 back = m_clock.elapsed();
        m_activity->set(true);
        QVERIFY(waitUntil([&] { return captures() == 1; }));
        QVERIFY(m_captureTimes.first() - back >= kInterval * 9 / 10);
    }

    // A capture the server does not answer: the ticks meanwhile send nothing; the first tick
    // after its answer sends the next.
    void oneCaptureAtATime() {
        m_server.enqueue(kAdd, created());
        m_server.enqueue(kCapture, heldAnswer(captured(u"pending"_s)));
        WebPaymentPage *page = open();
        QVERIFY(page);
        QVERIFY(waitUntil([&] { return captures() == 1; }));
        // Five intervals, 1250 ms, in which several ticks fall while the first capture is
        // unanswered.
        TestSupport::expectQuiet(5 * kInterval);
        QCOMPARE(captures(), 1);
        // Both are true together: the timer keeps running and its ticks are skipped because a
        // capture is in flight. Had polling been stopped instead, the second check would fail.
        QVERIFY(page->state()->captureInFlight());
        QVERIFY(page->state()->polling());
        m_server.releaseHeld();
        QVERIFY(waitUntil([&] { return captures() == 2; }));
        QCOMPARE(m_app->current<WebPaymentPage>(), page);
    }

    // Left while a capture runs: no request after it, and the late "succeeded" closes nothing.
    void leftWhileACaptureRuns_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("back arrow") << u"arrow"_s;
        QTest::newRow("Escape") << u"escape"_s;
        QTest::newRow("stack replaced") << u"go"_s;
    }
    void leftWhileACaptureRuns() {
        QFETCH(QString, how);
        m_server.enqueue(kAdd, created());
        // The server already has "succeeded" to give but keeps it back, so it arrives after the
        // page was left.
        m_server.enqueue(kCapture, heldAnswer(captured(u"succeeded"_s)));
        WebPaymentPage *page = open();
        QVERIFY(page);
        QVERIFY(waitUntil([&] { return captures() == 1 && page->state()->captureInFlight(); }));
        QPointer<WebPaymentPage> alive(page);
        // go() drops the whole stack, and the page may be deleted before control returns here. Its
        // state is therefore checked in the callback of open(), through m_stoppedAtClose.
        if (how == u"go") {
            m_app->router()->go(u"/index"_s);
        } else {
            if (how == u"arrow")
                QTest::mouseClick(page->findChild<AppBar *>()->backButton(), Qt::LeftButton);
            else
                QTest::keyClick(page, Qt::Key_Escape);
            // At once, before the page is deleted.
            QVERIFY(alive && alive->state()->left() && !alive->state()->polling());
        }
        QVERIFY(waitUntil([&] { return m_result.has_value(); }));
        // Leaving gives no answer, so a screen below that waits for true stays open.
        QVERIFY(!m_result->isValid());
        if (how == u"go")
            QVERIFY(m_stoppedAtClose);
        // Released only after the opener has ended; the late answer must find nothing left to
        // close.
        m_server.releaseHeld();
        TestSupport::expectQuiet(4 * kInterval);
        QCOMPARE(captures(), 1);
        QVERIFY(!alive);
        QVERIFY(m_app->current<Index>());
        QVERIFY2(m_app->snacks.isEmpty(), qPrintable(m_app->snacks.join(u'|')));
    }

    // "succeeded" closes the payment page with true, and the cart and the order screen that
    // pass it on close with it, together; nothing is asked afterwards.
    void succeededClosesTheChain() {
        m_server.enqueue(kAdd, created());
        // The first answer keeps the page waiting, the second ends it, so the success has to come
        // out of the polling.
        m_server.enqueue(kCapture, captured(u"pending"_s));
        m_server.enqueue(kCapture, captured(u"succeeded"_s));
        startApp();
        Router *router = m_app->router();
        std::optional<QVariant> cart;
        QCoro::connect(
            standIn(router, u"cart"_s,
                    [router] { return standIn(router, u"order"_s, [] { return openPayment(u"ord-1"_s); }); }),
            m_app->root.get(), [&](const QVariant &v) { cart = v; });
        QVERIFY(waitUntil([&] { return m_app->current<WebPaymentPage>(); }));
        QCOMPARE(router->depth(), 4);
        QVERIFY(waitUntil([&] { return cart.has_value(); }, 10000));
        QCOMPARE(*cart, QVariant(true));
        QCOMPARE(router->depth(), 1);
        QVERIFY(m_app->current<Index>());
        // One "pending" and one "succeeded"; the quiet period after this shows that the timer
        // ended with the page.
        QCOMPARE(captures(), 2);
        TestSupport::expectQuiet(4 * kInterval);
        QCOMPARE(captures(), 2);
        QVERIFY2(m_app->snacks.isEmpty(), qPrintable(m_app->snacks.join(u'|')));
    }

    // Answers other than "succeeded" and failures of the capture are silent, and polling
    // goes on.
    void otherCaptureAnswersAreIgnored_data() {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::newRow("pending") << captured(u"pending"_s);
        QTest::newRow("canceled") << captured(u"canceled"_s);
        // The comparison is exact: capitals, a boolean true, or the word one level deeper in an
        // object do not confirm a payment.
        QTest::newRow("capitals") << captured(u"SUCCEEDED"_s);
        QTest::newRow("true") << captured(true);
        QTest::newRow("object") << captured(QJsonObject{{u"status"_s, u"succeeded"_s}});
        // The right word under another key, outside "data", does not count either.
        QTest::newRow("elsewhere") << ScriptedAnswer::json(200, QJsonObject{{u"status"_s, u"succeeded"_s}});
        QTest::newRow("text body") << ScriptedAnswer::text(200, "succeeded");
        // Here "data" does hold "succeeded", but the status is an error, and the status decides.
        QTest::newRow("500") << ScriptedAnswer::json(500, QJsonObject{{u"data"_s, u"succeeded"_s}});
        QTest::newRow("401") << ScriptedAnswer::json(401, QJsonObject{{u"detail"_s, u"no"_s}});
        QTest::newRow("404 page") << ScriptedAnswer::text(404, "<html>not here</html>");
        QTest::newRow("connection dropped") << ScriptedAnswer::dropped();
    }
    void otherCaptureAnswersAreIgnored() {
        QFETCH(ScriptedAnswer, answer);
        m_server.enqueue(kAdd, created());
        m_server.always(kCapture, answer);
        WebPaymentPage *page = open();
        QVERIFY(page);
        // A third request means that polling has outlived two of these answers. Three ticks take
        // at least about 750 ms, and the long limit covers slower rows.
        QVERIFY(waitUntil([&] { return captures() >= 3; }, 10000));
        QCOMPARE(m_app->current<WebPaymentPage>(), page);
        QVERIFY(!m_result.has_value());
        QVERIFY(!page->state()->confirmed());
        checkWaitingHere(page);
        QVERIFY2(m_app->snacks.isEmpty(), qPrintable(m_app->snacks.join(u'|')));
    }

    // A payment refused as awaiting its confirmation: one capture at once, polling goes on,
    // and its "succeeded" closes the page.
    void confirmationRefusal_data() {
        QTest::addColumn<ScriptedAnswer>("refusal");
        QTest::addColumn<QString>("captureData");
        // The word may come with single quotes as part of the text or without them, and with 400
        // or 409; the rows expect the same behaviour.
        QTest::newRow("quoted, pending")
            << ScriptedAnswer::json(400, QJsonObject{{u"error"_s, u"'confirmation'"_s}}) << u"pending"_s;
        QTest::newRow("quoted, succeeded")
            << ScriptedAnswer::json(400, QJsonObject{{u"error"_s, u"'confirmation'"_s}}) << u"succeeded"_s;
        QTest::newRow("unquoted, pending")
            << ScriptedAnswer::json(409, QJsonObject{{u"error"_s, u"confirmation"_s}}) << u"pending"_s;
    }
    void confirmationRefusal() {
        QFETCH(ScriptedAnswer, refusal);
        QFETCH(QString, captureData);
        // Ticks far apart, so every capture seen is the immediate one.
        WebPaymentPageState::setPollInterval(60000);
        m_server.enqueue(kAdd, refusal);
        m_server.always(kCapture, captured(captureData));
        WebPaymentPage *page = open();
        QVERIFY(page);
        QVERIFY(waitUntil([&] { return captures() == 1; }));
        // The immediate capture can already bring the success, and the page then closes without a
        // single tick; its pointer must not be used below in that case.
        if (captureData == u"succeeded") {
            QVERIFY(waitUntil([&] { return m_result.has_value(); }));
            QCOMPARE(*m_result, QVariant(true));
            return;
        }
        QCOMPARE(page->state()->phase(), WebPaymentPageState::Phase::Confirming);
        TestSupport::expectQuiet(300);
        QCOMPARE(captures(), 1);
        // The timer runs although its first tick is a minute away, so a "pending" here does not
        // leave the page without further questions.
        QVERIFY(page->state()->polling());
        QVERIFY(page->spinner()->isVisibleTo(page));
        QCOMPARE(page->statusText(), s().waiting_payment_confirmation());
        // A refused creation brought no address, so there is no link to offer and nothing was
        // launched.
        QVERIFY(!page->reopenLink()->isVisibleTo(page));
        QCOMPARE(page->errorText(), QString());
        QVERIFY(m_launched.isEmpty());
    }

    // A failed creation says why in place of the page, opens nothing and asks nothing at once.
    void creationFailureIsShown_data() {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<QString>("message");
        QTest::newRow("500") << ScriptedAnswer::json(500, QJsonObject{{u"detail"_s, u"boom"_s}})
                             << u"{detail: boom}"_s;
        QTest::newRow("other error") << ScriptedAnswer::json(400, QJsonObject{{u"error"_s, u"other"_s}})
                                     << u"{error: other}"_s;
        // An empty 401 still has a message, since the login text does not come from the body.
        QTest::newRow("401") << ScriptedAnswer::json(401, QJsonObject{}) << u"Wrong login and/or password"_s;
        // A 200 without a usable address counts as a failure: missing here, a number in the next
        // row.
        QTest::newRow("no address") << ScriptedAnswer::json(200, QJsonObject{{u"data"_s, QJsonObject{}}})
                                    << u"The server sent an answer that could not be read."_s;
        QTest::newRow("address not text")
            << created(42) << u"The server sent an answer that could not be read."_s;
        QTest::newRow("connection dropped")
            << ScriptedAnswer::dropped()
            << u"Cannot connect to the server. Check your internet connection and try again."_s;
    }
    void creationFailureIsShown() {
        QFETCH(ScriptedAnswer, answer);
        QFETCH(QString, message);
        // With ticks a minute apart, a capture seen in this test could only be one sent at once,
        // as for the confirmation refusal.
        WebPaymentPageState::setPollInterval(60000);
        m_server.enqueue(kAdd, answer);
        WebPaymentPage *page = open();
        QVERIFY(page);
        QVERIFY(settled(page));
        QCOMPARE(page->state()->phase(), WebPaymentPageState::Phase::Failed);
        QCOMPARE(page->errorText(), message);
        QCOMPARE(page->statusText(), QString());
        QVERIFY(!page->spinner()->isVisibleTo(page));
        QVERIFY(!page->reopenLink()->isVisibleTo(page));
        TestSupport::expectQuiet(200);
        QVERIFY(m_launched.isEmpty());
        // Tells an ordinary refusal from the "confirmation" one, which would have asked here.
        QCOMPARE(captures(), 0);
        QCOMPARE(creations(), 1);
    }

    // Opened twice in a row (a double press) and shown again: one page, one payment.
    void oneCreationPerPage() {
        // Holding the answer keeps the page in its creation while it is opened again, hidden and
        // redrawn, the time when a second payment could slip out.
        m_server.enqueue(kAdd, heldAnswer(created()));
        WebPaymentPage *page = open();
        QVERIFY(page);
        std::optional<QVariant> second;
        QCoro::connect(openPayment(u"ord-1"_s), m_app->root.get(), [&](const QVariant &v) { second = v; });
        QVERIFY(waitUntil([&] { return second.has_value(); }));
        // The second opener ends without opening a page, and its invalid answer cannot be taken
        // for a payment.
        QVERIFY(!second->isValid());
        QCOMPARE(m_app->current<WebPaymentPage>(), page);
        // The index and the one payment page.
        QCOMPARE(m_app->router()->depth(), 2);
        // Showing the page again and rebuilding it must not start the creation once more.
        page->hide();
        page->show();
        page->rebuild();
        QVERIFY(waitUntil([&] { return creations() == 1; }));
        TestSupport::expectQuiet(200);
        QCOMPARE(creations(), 1);
        QVERIFY(page->spinner()->isVisibleTo(page));
        // The single creation is answered now, and after all the redraws the address must still
        // open just once.
        m_server.releaseHeld();
        QVERIFY(waitUntil([&] { return m_launched.size() == 1; }));
        TestSupport::expectQuiet(100);
        QCOMPARE(m_launched.size(), 1);
        QCOMPARE(creations(), 1);
    }
};

LORVANS_TEST_MAIN(PaymentTest)
#include "tst_payment.moc"
