// The cart against the emulator, for what it serves today: the way page puts a way in
// the cart and the cart screen takes it out again, with the real sign-in and the real
// cart; the listing itself is scripted through the emulator's faults, which answer in
// its place.

#include "ApiFixture.h"
#include "Emulator.h"
#include "ScreenTest.h"
#include "ShopTestSupport.h"
#include "TestMain.h"

#include "facilities/Facilities.h"
#include "facilities/VideoPlayer.h"
#include "pages/account/Login.h"
#include "pages/account/LoginState.h"
#include "pages/common/AccountGate.h"
#include "pages/common/ShopPages.h"
#include "pages/shop/CartPage.h"
#include "pages/shop/CartPageState.h"
#include "pages/shop/widgets/CartItemWidget.h"
#include "pages/way/WayPage.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using TestSupport::waitUntil;

// Users, carts and removals are the emulator's own; only the listing is replaced by a fault. Each
// fault is set before the action that makes the page ask for the listing, or the request would be
// answered without it.
class CartEmulatorTest : public ScreenTest {
    Q_OBJECT

    std::unique_ptr<ShopTest::App> m_app;
    // Chosen once in initTestCase and only read afterwards. Its id goes into the scripted listing
    // too, so a removal on the cart screen names a way the emulator knows.
    QJsonObject m_forSale;

    // A GET is sent with a null value in place of a body, everything else with an object, even an
    // empty one. Only the answer's body is returned: a failed call is noticed only through missing
    // values, such as an empty token.
    QJsonValue call(const QByteArray &method, const QString &path, const QJsonObject &body = {}) {
        return m_emulator.call(method, path, method == "GET" ? QJsonValue() : QJsonValue(body)).body;
    }
    struct Viewer {
        QString username;
        QString token;
    };
    // The static counter gives buyer1, buyer2 and so on for the whole run, so names never repeat
    // and no test meets another's cart. The password is the one signInInThePlaceOfTheCart types
    // in.
    Viewer newUser() {
        static int n = 0;
        const QString name = u"buyer%1"_s.arg(++n);
        const QString token =
            call("POST", u"/__emulator/users"_s,
                 {{u"username"_s, name}, {u"password"_s, u"secret123"_s}, {u"country"_s, u"RU"_s}})
                .toObject()
                .value(u"token"_s)
                .toString();
        return {name, token};
    }
    // The cart the listing would give with this way in it (or none).
    QJsonObject listingWith(bool withWay) const {
        const QJsonArray items{ShopTest::cartItem(
            ShopTest::way(m_forSale[u"uuid"_s].toString(), m_forSale[u"street"_s].toString()), 1490,
            u"RUB"_s)};
        return ShopTest::cartAnswer(withWay ? items : QJsonArray(), withWay ? 1490 : 0, u"RUB"_s);
    }
    // The target includes the query, which the prefix leaves out, so the opening listing and the
    // repeated one can be told apart.
    QStringList targets(const QString &prefix) const {
        QStringList out;
        for (const TestSupport::JournalEntry &e : m_emulator.requests(prefix))
            out << e.target;
        return out;
    }
    // Null when the page or its content does not come in time; the caller checks the result before
    // it looks for buttons.
    WayPage *openWay(const QString &token) {
        m_app = std::make_unique<ShopTest::App>(QHash<QString, QString>{{u"token"_s, token}}, u"en"_s);
        m_app->router()->push(u"/way/get?id="_s + m_forSale[u"uuid"_s].toString());
        WayPage *page = m_app->waitFor<WayPage>();
        if (!page || !waitUntil([&] { return page->findChild<QWidget *>(u"wayContent"_s); }, 10000))
            return nullptr;
        return page;
    }

public:
    CartEmulatorTest()
        : ScreenTest({.server = Server::Emulator, .language = u"en"_s}) {}

private slots:
    void initTestCase() {
        Facilities::setVideoPlayerFactory(nullptr);
        ScreenTest::initTestCase();
        const QJsonArray feed =
            call("GET", u"/api/way/all?page=1&type=1"_s).toObject().value(u"data"_s).toArray();
        // Takes the first way not yet bought. A missing is_purchased reads as false and counts as
        // not bought; if none is left, the check below stops the run.
        for (const QJsonValue &v : feed) {
            if (!v.toObject().value(u"is_purchased"_s).toBool()) {
                m_forSale = v.toObject();
                break;
            }
        }
        QVERIFY(!m_forSale.isEmpty());
    }
    // The tests compare total numbers of requests, so those of the test before must not be
    // counted, nor may its faults answer this one.
    void init() {
        m_emulator.clearRequests();
        m_emulator.clearFaults();
    }
    void cleanup() {
        m_app.reset();
        ScreenTest::cleanup();
    }

    // Way page -> add to cart -> cart -> remove: the emulator's cart is empty again, and the
    // way page, back on top, offers "Add to cart".
    void addOnTheWayPageRemoveInTheCart() {
        const QString id = m_forSale[u"uuid"_s].toString();
        WayPage *page = openWay(newUser().token);
        QVERIFY(page);
        page->findChild<QAbstractButton *>(u"addToCart"_s)->click();
        // The button changes only after the add is done, so the request is counted after this
        // wait.
        QVERIFY(waitUntil([&] { return page->findChild<QAbstractButton *>(u"removeFromCart"_s); }));
        QCOMPARE(m_emulator.requests(u"/api/shop/cart/add/"_s).size(), 1);

        m_emulator.fault(u"/api/shop/cart/get"_s, 200, listingWith(true));
        page->findChild<QToolButton *>(u"cartButton"_s)->click();
        CartPage *cart = m_app->waitFor<CartPage>();
        QVERIFY(cart);
        QVERIFY(waitUntil([&] { return cart->rows().size() == 1; }, 10000));
        QCOMPARE(cart->rows()[0]->wayId(), id);
        QCOMPARE(cart->totalLabel()->text(), u"Total: 1490.00 ₽"_s);

        // Replaced before the click, because the removal's success asks for the listing at once.
        // The removal itself goes to the emulator's real cart.
        m_emulator.fault(u"/api/shop/cart/get"_s, 200, listingWith(false));
        cart->rows()[0]->removeButton()->click();
        QVERIFY(m_emulator.waitForRequests(u"/api/shop/cart/get"_s, 2, 10000));
        QVERIFY(waitUntil(
            [&] { return cart->state()->phase() == CartPageState::Phase::Shown && cart->rows().isEmpty(); }));
        const auto removals = m_emulator.requests(u"/api/shop/cart/remove/"_s);
        QCOMPARE(removals.size(), 1);
        QCOMPARE(removals[0].json, QJsonValue(QJsonObject{{u"lorvan_id"_s, id}}));
        QCOMPARE(targets(u"/api/shop/cart/get"_s),
                 (QStringList{u"/api/shop/cart/get?platform=WIN"_s, u"/api/shop/cart/get"_s}));

        // The emulator's own cart took the way out: the way page, asked again, can add it.
        m_app->router()->back();
        // The same page object must come back to the top. Its button is the real proof of the
        // removal, since unlike the listing the state of the way is not scripted here.
        QVERIFY(waitUntil([&] { return m_app->current<WayPage>() == page; }));
        QVERIFY(waitUntil([&] { return page->findChild<QAbstractButton *>(u"addToCart"_s); }, 10000));
    }

    // Signed out: the sign-in screen in the cart's place, a real sign-in, then the cart.
    void signInInThePlaceOfTheCart() {
        const Viewer viewer = newUser();
        m_emulator.fault(u"/api/shop/cart/get"_s, 401,
                         QJsonObject{{u"detail"_s, u"Authentication credentials were not provided."_s}});
        m_app = std::make_unique<ShopTest::App>(QHash<QString, QString>{}, u"en"_s);
        openCart();
        CartPage *cart = m_app->waitFor<CartPage>();
        QVERIFY(cart);
        Login *login = nullptr;
        QVERIFY(waitUntil([&] { return (login = qobject_cast<Login *>(cart->gate()->current())); }, 10000));
        // The refusal is replaced before the sign-in; otherwise the listing asked for right after
        // it could get the 401 again.
        m_emulator.fault(u"/api/shop/cart/get"_s, 200, listingWith(true));
        login->state()->submit(viewer.username, u"secret123"_s);
        QVERIFY(waitUntil([&] { return cart->rows().size() == 1; }, 10000));
        QCOMPARE(m_app->current<CartPage>(), cart);
        // The real sign-in must also leave its token in the app's store, not just open the cart.
        QVERIFY(m_app->store->values.value(u"token"_s).size() > 0);
        const auto listings = m_emulator.requests(u"/api/shop/cart/get"_s);
        QCOMPARE(listings.size(), 2);
        QCOMPARE(listings[1].target, u"/api/shop/cart/get?platform=WIN"_s);
    }
};

LORVANS_TEST_MAIN(CartEmulatorTest)
#include "tst_cart_emulator.moc"
