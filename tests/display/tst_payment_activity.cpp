// The payment page follows the application's real activity on an X display under a window
// manager: another program's window activated (as the browser is when the payment page
// opens) makes the page wait for the user's return and stops the capture requests; the
// client's window activated again brings them back, the first one an interval later, and
// the keyboard reaches the link that opens the payment page again.
// Offscreen no window is ever activated, so this is only seen here.

#include "ApiFixture.h"
#include "ScriptedServer.h"
#include "TestMain.h"
#include "TestSupport.h"

#include "common/AppActivity.h"
#include "facilities/Facilities.h"
#include "facilities/UrlLauncher.h"
#include "generated/S.h"
#include "main/LocaleProvider.h"
#include "main/Main.h"
#include "main/Router.h"
#include "pages/common/ShopPages.h"
#include "pages/shop/WebPaymentPage.h"
#include "pages/shop/WebPaymentPageState.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;
using TestSupport::ScriptedAnswer;
using TestSupport::waitUntil;

namespace {

constexpr int kInterval = 300;
const QString kCapture = u"/api/shop/payment/capture"_s;

class ActivityLauncher final : public UrlLauncher {
public:
    explicit ActivityLauncher(QList<QUrl> *log)
        : m_log(log) {}
    QCoro::Task<bool> launch(QUrl url) override {
        m_log->append(url);
        co_return true;
    }
    QList<QUrl> *m_log;
};

// Runs xdotool to its end while the event loop runs; its output, or nothing when it failed.
std::optional<QString> activityXdotool(const QStringList &args) {
    QProcess p;
    p.start(u"xdotool"_s, args);
    if (!waitUntil([&] { return p.state() == QProcess::NotRunning; }, 20000) ||
        p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

bool activityWindowManagerRuns() {
    QProcess p;
    p.start(u"xprop"_s, {u"-root"_s, u"_NET_SUPPORTING_WM_CHECK"_s});
    return p.waitForFinished(10000) && p.readAllStandardOutput().contains("window id");
}

bool clientActive() {
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

} // namespace

class PaymentActivityTest : public QObject {
    Q_OBJECT

    TestSupport::ScriptedServer m_server;
    QList<QUrl> m_launched;
    QList<qint64> m_captureTimes;
    QElapsedTimer m_clock;
    qint64 m_activeAt = -1; // when the application last became active, on m_clock

    int captures() const { return int(m_server.requests(kCapture).size()); }

private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
        // The manager starts beside the test; on a loaded machine it may come a little later.
        QVERIFY2(TestSupport::waitUntil([] { return activityWindowManagerRuns(); }, 60000),
                 "no window manager on the display (the test runs under scripts/with-wm)");
        for (const QString &tool : {u"xdotool"_s, u"xmessage"_s})
            QVERIFY2(!QStandardPaths::findExecutable(tool).isEmpty(), qPrintable(tool + u" is missing"_s));
        ApiFixture::setUpProcess();
        QVERIFY(ApiFixture::startServer(m_server));
        connect(&m_server, &TestSupport::ScriptedServer::requestReceived, this,
                [this](const TestSupport::RecordedRequest &r) {
                    if (r.path == kCapture)
                        m_captureTimes << m_clock.elapsed();
                });
        m_clock.start();
        connect(&AppActivity::current(), &AppActivity::activeChanged, this, [this](bool isActive) {
            if (isActive)
                m_activeAt = m_clock.elapsed();
        });
    }

    void pollingFollowsTheWindowFocus() {
        ApiFixture::quietFeed(m_server);
        m_server.enqueue(
            u"/api/shop/payment/add"_s,
            ScriptedAnswer::json(
                200, QJsonObject{{u"log"_s, u""_s},
                                 {u"data"_s, QJsonObject{{u"payment_url"_s, u"https://pay.example.com/5"_s}}},
                                 {u"info"_s, QJsonValue::Null}}));
        m_server.always(kCapture, ScriptedAnswer::json(200, QJsonObject{{u"data"_s, u"pending"_s}}));
        TestSupport::installRecordingStore(
            {{u"read_rules"_s, u"true"_s}, {u"language_code"_s, u"en"_s}, {u"token"_s, u"tok"_s}});
        Facilities::setUrlLauncher(std::make_unique<ActivityLauncher>(&m_launched));
        WebPaymentPageState::setPollInterval(kInterval);

        Main root;
        root.resize(1000, 700);
        root.show();
        root.start(u"/index"_s);
        QVERIFY(waitUntil([&] { return root.started(); }));
        LocaleProvider::shared().loadLocale();
        QVERIFY(QTest::qWaitForWindowActive(&root, 10000));
        QVERIFY(waitUntil(clientActive));
        const S &s = S::of(nullptr);

        openPayment(u"ord-1"_s);
        WebPaymentPage *page = nullptr;
        QVERIFY(waitUntil(
            [&] { return (page = qobject_cast<WebPaymentPage *>(root.router()->currentScreen())); }));
        QVERIFY(waitUntil([&] { return m_launched.size() == 1; }));
        QCOMPARE(page->statusText(), s.waiting_payment_confirmation());
        QVERIFY(waitUntil([&] { return captures() >= 1; }));

        // Another program's window takes the focus, as the browser does.
        QProcess other;
        other.start(u"xmessage"_s, {u"-title"_s, u"payment-test-other"_s, u"Another program"_s});
        QVERIFY(other.waitForStarted(10000));
        const auto found = activityXdotool({u"search"_s, u"--sync"_s, u"--name"_s, u"payment-test-other"_s});
        QVERIFY2(found && !found->isEmpty(), "the other program's window did not come up");
        const QString otherWindow = found->split(u'\n').first();
        QVERIFY(activityXdotool({u"windowactivate"_s, u"--sync"_s, otherWindow}));
        QVERIFY2(waitUntil([] { return !clientActive(); }, 10000),
                 "the client stayed the active application");
        QVERIFY(waitUntil([&] { return page->statusText() == s.waiting_for_app_return(); }));
        QVERIFY(page->awayIcon()->isVisible());
        QVERIFY(!page->reopenLink()->isVisible());
        QVERIFY(!page->state()->polling());
        QVERIFY(waitUntil([&] { return !page->state()->captureInFlight(); }));
        const int away = captures();
        TestSupport::expectQuiet(4 * kInterval);
        QCOMPARE(captures(), away);

        // Back in the client.
        m_activeAt = -1;
        QVERIFY(activityXdotool({u"windowactivate"_s, u"--sync"_s, QString::number(root.winId())}));
        QVERIFY2(waitUntil(clientActive, 10000), "the client did not become active again");
        QVERIFY(waitUntil([&] { return page->statusText() == s.waiting_payment_confirmation(); }));
        QVERIFY(page->reopenLink()->isVisible());
        QVERIFY(waitUntil([&] { return captures() == away + 1; }));
        QVERIFY(m_activeAt >= 0);
        QVERIFY2(m_captureTimes.last() - m_activeAt >= kInterval * 9 / 10,
                 qPrintable(u"capture %1 ms after the return"_s.arg(m_captureTimes.last() - m_activeAt)));
        QCOMPARE(m_launched.size(), 1);

        // "click here" from the keyboard: Tab reaches the link, Enter opens the address again.
        bool onLink = false;
        for (int i = 0; i < 6 && !onLink; ++i) {
            QVERIFY(activityXdotool({u"key"_s, u"Tab"_s}));
            onLink = waitUntil([&] { return QApplication::focusWidget() == page->reopenLink(); }, 300);
        }
        QVERIFY2(onLink, "Tab never reached the link");
        QVERIFY(activityXdotool({u"key"_s, u"Return"_s}));
        QVERIFY(waitUntil([&] { return m_launched.size() == 2; }));
        QCOMPARE(m_launched.last(), QUrl(u"https://pay.example.com/5"_s));
        QCOMPARE(root.router()->currentScreen(), page);

        other.kill();
        other.waitForFinished(5000);
    }
};

LORVANS_TEST_MAIN(PaymentActivityTest)
#include "tst_payment_activity.moc"
