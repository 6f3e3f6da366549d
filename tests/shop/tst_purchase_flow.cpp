// A whole purchase against the emulator: the way page puts a way into the cart, the cart
// leads to the order and the order to the payment page, whose address reaches the browser;
// the payment is confirmed the way the emulator's page confirms it, the three screens close
// together and the way page says so; the library then lists the way, and each raw file's
// download address, fetched as a browser would, gives the file's own bytes.

#include "Emulator.h"
#include "ScreenTest.h"
#include "ShopTestSupport.h"
#include "TestMain.h"

#include "common/AppActivity.h"
#include "facilities/Facilities.h"
#include "facilities/UrlLauncher.h"
#include "facilities/VideoPlayer.h"
#include "generated/S.h"
#include "pages/common/ShopPages.h"
#include "pages/shop/CartPage.h"
#include "pages/shop/GetOrder.h"
#include "pages/shop/PurchasedPage.h"
#include "pages/shop/WebPaymentPage.h"
#include "pages/shop/WebPaymentPageState.h"
#include "pages/shop/widgets/CartItemWidget.h"
#include "pages/shop/widgets/PurchaseCard.h"
#include "pages/shop/widgets/RawChip.h"
#include "pages/way/WayPage.h"

#include <QAbstractButton>
#include <QCryptographicHash>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>

using namespace Qt::StringLiterals;
using TestSupport::waitUntil;

namespace {

class FlowLauncher final : public UrlLauncher {
public:
    explicit FlowLauncher(QList<QUrl> *log)
        : m_log(log) {}
    QCoro::Task<bool> launch(QUrl url) override {
        m_log->append(url);
        co_return true;
    }
    QList<QUrl> *m_log;
};

// The application stays the one the user works in (offscreen nothing is ever activated).
class FlowActivity final : public AppActivity {
public:
    bool isActive() const override { return true; }
};

// What a browser fetching the address gets.
QByteArray fetchAsBrowser(const QUrl &url, int *status) {
    QNetworkAccessManager nam;
    QNetworkReply *reply = nam.get(QNetworkRequest(url));
    waitUntil([&] { return reply->isFinished(); }, 20000);
    *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    delete reply;
    return body;
}

QByteArray flowSha256(const QByteArray &bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

} // namespace

class PurchaseFlowTest : public ScreenTest {
    Q_OBJECT

    std::unique_ptr<ShopTest::App> m_app;
    QList<QUrl> m_launched;
    FlowActivity m_activity;

public:
    PurchaseFlowTest()
        : ScreenTest({.server = Server::Emulator, .language = u"en"_s}) {}

private slots:
    void initTestCase() {
        Facilities::setVideoPlayerFactory(nullptr);
        ScreenTest::initTestCase();
        AppActivity::install(&m_activity);
        WebPaymentPageState::setPollInterval(200);
    }
    void cleanup() {
        m_app.reset();
        ScreenTest::cleanup();
    }
    void cleanupTestCase() { AppActivity::install(nullptr); }

    void buyAndDownload() {
        Facilities::setUrlLauncher(std::make_unique<FlowLauncher>(&m_launched));
        const QString token = m_emulator.createUser(
            {{u"username"_s, u"shopper"_s}, {u"password"_s, u"secret123"_s}, {u"country"_s, u"RU"_s}});
        QVERIFY(!token.isEmpty());
        // A way on sale with raw files, by someone else (only its author sees the raw files).
        QStringList authorTokens;
        for (const auto &[name, password] :
             {std::pair{u"demo"_s, u"demo123"_s}, std::pair{u"anna"_s, u"anna123"_s},
              std::pair{u"ivan"_s, u"ivan123"_s}})
            authorTokens << m_emulator.signIn(name, password);
        QJsonObject way;
        const QJsonArray feed =
            m_emulator.call("GET", u"/api/way/all?page=1&type=1"_s, {}, token).body[u"data"_s].toArray();
        for (const QJsonValue &v : feed) {
            const QJsonObject ask{{u"lorvan_uuid"_s, v[u"uuid"_s].toString()}};
            for (const QString &authorToken : authorTokens) {
                const QJsonValue page = m_emulator.call("POST", u"/api/way/get"_s, ask, authorToken).body;
                if (!page[u"data"_s][u"raw"_s].toArray().isEmpty())
                    way = v.toObject();
            }
            if (!way.isEmpty())
                break;
        }
        QVERIFY2(!way.isEmpty(), "the demo set has a way on sale with raw files");
        const QString wayId = way[u"uuid"_s].toString();

        // The way page: into the cart, then the cart.
        m_app = std::make_unique<ShopTest::App>(QHash<QString, QString>{{u"token"_s, token}}, u"en"_s);
        m_app->router()->push(u"/way/get?id="_s + wayId);
        WayPage *wayPage = m_app->waitFor<WayPage>();
        QVERIFY(wayPage);
        QAbstractButton *add = nullptr;
        QVERIFY(
            waitUntil([&] { return (add = wayPage->findChild<QAbstractButton *>(u"addToCart"_s)); }, 10000));
        add->click();
        QVERIFY(waitUntil([&] { return wayPage->findChild<QAbstractButton *>(u"removeFromCart"_s); }, 10000));
        wayPage->findChild<QToolButton *>(u"cartButton"_s)->click();
        CartPage *cart = m_app->waitFor<CartPage>();
        QVERIFY(cart);
        QVERIFY(waitUntil([&] { return cart->rows().size() == 1; }, 10000));
        QCOMPARE(cart->rows().first()->wayId(), wayId);

        // The order, then the payment page: the payment address goes to the browser once.
        cart->proceedButton()->click();
        GetOrder *order = m_app->waitFor<GetOrder>();
        QVERIFY(order);
        QVERIFY(waitUntil([&] { return order->paymentButton(); }, 10000));
        order->paymentButton()->click();
        WebPaymentPage *payment = m_app->waitFor<WebPaymentPage>();
        QVERIFY(payment);
        const QString orderId = payment->orderId();
        QVERIFY(waitUntil([&] { return m_launched.size() == 1; }, 10000));
        const QUrl address = m_launched.first();
        QVERIFY(address.toString().startsWith(m_emulator.origin()));
        // Not paid yet: captures come and say nothing.
        QVERIFY(m_emulator.waitForRequests(u"/api/shop/payment/capture"_s, 2, 10000));
        QCOMPARE(m_app->current<WebPaymentPage>(), payment);

        // "Pay" on the emulator's page is a plain form post.
        QNetworkAccessManager nam;
        QNetworkRequest pay(QUrl(address.toString() + u"/pay"_s));
        pay.setHeader(QNetworkRequest::ContentTypeHeader, u"application/x-www-form-urlencoded"_s);
        QNetworkReply *paid = nam.post(pay, QByteArray());
        QVERIFY(waitUntil([&] { return paid->isFinished(); }, 10000));
        QVERIFY2(paid->error() == QNetworkReply::NoError, qPrintable(paid->errorString()));
        delete paid;

        // The next capture says "succeeded": payment, order and cart close together and the
        // way page shows its message.
        QVERIFY(waitUntil([&] { return m_app->current<WayPage>() == wayPage; }, 15000));
        QVERIFY(m_app->snacked(S::current()->success_payment() + u" (4)"_s, 10000));
        const auto captures = m_emulator.requests(u"/api/shop/payment/capture"_s);
        QCOMPARE(captures.last().json[u"order_id"_s].toString(), orderId);

        // The library lists the way with its raw files.
        openLibrary();
        PurchasedPage *library = m_app->waitFor<PurchasedPage>();
        QVERIFY(library);
        PurchaseCard *card = nullptr;
        QVERIFY(waitUntil(
            [&] {
                for (PurchaseCard *c : library->cards())
                    if (c->wayId() == wayId)
                        card = c;
                return card != nullptr;
            },
            10000));
        QVERIFY(!card->chips().isEmpty());

        // Each download address reaches the browser and gives the file's bytes, once.
        for (RawChip *chip : card->chips()) {
            const qsizetype before = m_launched.size();
            chip->downloadButton()->click();
            QVERIFY(waitUntil([&] { return m_launched.size() == before + 1; }, 10000));
            const QUrl download = m_launched.last();
            QVERIFY(download.scheme() == u"http"_s || download.scheme() == u"https"_s);
            int status = 0;
            const QByteArray bytes = fetchAsBrowser(download, &status);
            QCOMPARE(status, 200);
            QFile stored(m_emulator.dataDir() + u"/media/raw/"_s + chip->rawId());
            QVERIFY2(stored.open(QIODevice::ReadOnly), qPrintable(stored.fileName()));
            QCOMPARE(flowSha256(bytes), flowSha256(stored.readAll()));
            // The address was for one download.
            fetchAsBrowser(download, &status);
            QVERIFY(status == 404 || status == 410);
        }
    }
};

LORVANS_TEST_MAIN(PurchaseFlowTest)
#include "tst_purchase_flow.moc"
