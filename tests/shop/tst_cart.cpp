// The cart screen against a scripted server: what the listing shows (prices and totals
// with their signs, the server's total), proceeding with nothing to pay, removals and the
// listings they trigger, failures that keep what they must, answers whose money cannot
// be trusted, a signed-out user, the keyboard, the width and the timing of answers.

#include "ApiFixture.h"
#include "ScreenTest.h"
#include "ScriptedServer.h"
#include "ShopTestSupport.h"
#include "TestMain.h"

#include "api/ErrorKinds.h"
#include "api/ExceptionText.h"
#include "classes/ImageCache.h"
#include "controls/SimpleButton.h"
#include "generated/S.h"
#include "main/LocaleProvider.h"
#include "pages/account/Login.h"
#include "pages/account/LoginState.h"
#include "pages/common/AccountGate.h"
#include "pages/common/ShopPages.h"
#include "pages/common/WaitingBody.h"
#include "pages/index/Index.h"
#include "pages/shop/CartPage.h"
#include "pages/shop/CartPageState.h"
#include "pages/shop/GetOrder.h"
#include "pages/shop/widgets/CartItemWidget.h"
#include "theme/Spinner.h"

#include <QBuffer>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using ShopTest::App;
using ShopTest::cartAnswer;
using ShopTest::cartItem;
using ShopTest::way;
using TestSupport::ScriptedAnswer;
using TestSupport::waitUntil;

namespace {

// The same string queues a scripted answer and reads back the recorded requests. The query is not
// part of it: a listing sent with platform=WIN is found under this path too, and the tests read
// its query from rawQuery.
const QString listing = u"/api/shop/cart/get"_s;
const QString removal = u"/api/shop/cart/remove/"_s;

// Taken from ExceptionText instead of spelled out, so the comparison in
// untrustworthyMoneyIsRefused follows the app's own wording when that changes.
QString badAnswerText() {
    return ExceptionText::transportText(TransportErrorKind::badResponse);
}

// 10 + 2.5 = 12.5, so "Total: 12.50 €" is the mark by which the tests below know that this cart is
// kept or back. They also rely on the ids w1 and w2 and on their order.
QJsonObject twoWays() {
    return cartAnswer({cartItem(way(u"w1"_s, u"Tverskaya St"_s), 10, u"EUR"_s),
                       cartItem(way(u"w2"_s, u"Nevsky Prospekt"_s), 2.5, u"EUR"_s)},
                      12.5, u"EUR"_s);
}

// The answer to a successful removal. The tests compare nothing with its count: rows and totals
// are checked against the listing that follows, so it can be used even where that listing gives
// another number of items.
QJsonObject removed() {
    return {{u"bAdded"_s, false}, {u"count"_s, 1}};
}

QStringList streets(const CartPage *cart) {
    QStringList out;
    for (CartItemWidget *row : cart->rows())
        out << row->streetLabel()->text();
    return out;
}

// Null when no row has this id. The callers use the result at once without a check, so call it
// only while a listing that holds the id is shown.
CartItemWidget *row(const CartPage *cart, const QString &wayId) {
    for (CartItemWidget *row : cart->rows())
        if (row->wayId() == wayId)
            return row;
    return nullptr;
}

} // namespace

// Each test scripts the listing before it makes the page, because the page asks for it by itself.
// The test then presses the widgets and waits with waitUntil for a request or a state. Where
// something must not happen, expectQuiet first gives it time to happen, since a check made at once
// would pass too early.
class CartTest : public ScreenTest {
    Q_OBJECT

    std::unique_ptr<App> m_app;

    // Opens the cart as the profile menu does, once the listing (already queued) answered.
    CartPage *open(QHash<QString, QString> stored = {{u"token"_s, u"tok"_s}}) {
        // The default store is signed in, and its token reaches the server as "Token tok"; pass {}
        // to start signed out. A new App is built before the assignment destroys the old one, so
        // whoever opens a second app in one test has to reset m_app first.
        m_app = std::make_unique<App>(stored);
        openCart();
        return m_app->waitFor<CartPage>();
    }
    CartPage *openWith(const QJsonObject &answer) {
        m_server.enqueue(listing, ScriptedAnswer::json(200, answer));
        CartPage *cart = open();
        // Waits for the end of Loading, not for Shown, so that tests of refused answers can use it
        // as well and check for Failed themselves. A null result means that the page never came or
        // never left Loading; the callers catch it with QVERIFY.
        if (cart && !waitUntil([&] { return cart->state()->phase() != CartPageState::Phase::Loading; }))
            return nullptr;
        return cart;
    }
    // The bodies stand in the order in which the server recorded the requests. Removals sent
    // together may arrive either way round, which is why eachRemovalLists sorts the ids before
    // comparing.
    QList<QJsonValue> removalBodies() const {
        QList<QJsonValue> out;
        for (const auto &r : m_server.requests(removal))
            out << r.json();
        return out;
    }

public:
    CartTest()
        : ScreenTest({.server = Server::Scripted, .quietFeed = true}) {}

private slots:
    // The app goes first, so no screen of the finished test is still alive while the base class
    // cleans up.
    void cleanup() {
        m_app.reset();
        ScreenTest::cleanup();
    }

    void showsItemsWithTheirSigns_data() {
        QTest::addColumn<QString>("itemCurrency");
        QTest::addColumn<QJsonValue>("price");
        QTest::addColumn<QString>("priceText");
        QTest::addColumn<QString>("cartCurrency");
        QTest::addColumn<QJsonValue>("total");
        QTest::addColumn<QString>("totalText");
        QTest::newRow("EUR whole number")
            << u"EUR"_s << QJsonValue(5) << u"5.00 €"_s << u"EUR"_s << QJsonValue(5) << u"Total: 5.00 €"_s;
        QTest::newRow("USD") << u"USD"_s << QJsonValue(19.9) << u"19.90 $"_s << u"USD"_s << QJsonValue(19.9)
                             << u"Total: 19.90 $"_s;
        QTest::newRow("RUB") << u"RUB"_s << QJsonValue(1490) << u"1490.00 ₽"_s << u"RUB"_s
                             << QJsonValue(1490) << u"Total: 1490.00 ₽"_s;
        // The total is what 0.1 + 0.2 gives in binary doubles; the label must round it to 0.30 and
        // not show the tail.
        QTest::newRow("CNY total") << u"CNY"_s << QJsonValue(0.1) << u"0.10 Ұ"_s << u"CNY"_s
                                   << QJsonValue(0.30000000000000004) << u"Total: 0.30 Ұ"_s;
        // A code without a sign of its own falls back to the ruble sign. The item and the cart
        // carry different unknown codes, so the fallback is checked for each of them.
        QTest::newRow("unknown code") << u"XYZ"_s << QJsonValue(7) << u"7.00 ₽"_s << u"GBP"_s
                                      << QJsonValue(7) << u"Total: 7.00 ₽"_s;
        // The nearest double to 2.675 lies slightly below it and would round to 2.67. Sent as
        // text, the price has to be rounded as a decimal number, which gives 2.68.
        QTest::newRow("2.675 as text") << u"USD"_s << QJsonValue(u"2.675"_s) << u"2.68 $"_s << u"USD"_s
                                       << QJsonValue(u"2.68"_s) << u"Total: 2.68 $"_s;
        // Just under the bound that untrustworthyMoneyIsRefused crosses: it must still be accepted
        // and written out in full, without an exponent.
        QTest::newRow("1e9 - 1") << u"RUB"_s << QJsonValue(999999999) << u"999999999.00 ₽"_s << u"RUB"_s
                                 << QJsonValue(999999999) << u"Total: 999999999.00 ₽"_s;
    }
    void showsItemsWithTheirSigns() {
        QFETCH(QString, itemCurrency);
        QFETCH(QJsonValue, price);
        QFETCH(QString, priceText);
        QFETCH(QString, cartCurrency);
        QFETCH(QJsonValue, total);
        QFETCH(QString, totalText);
        const QJsonArray tags{QJsonObject{{u"name"_s, u"Video"_s}, {u"type"_s, 0}},
                              QJsonObject{{u"name"_s, u"Sunny"_s}, {u"type"_s, 2}}};
        CartPage *cart = openWith(cartAnswer(
            {cartItem(way(u"w1"_s, u"Tverskaya St"_s, tags), price, itemCurrency)}, total, cartCurrency));
        QVERIFY(cart);
        const auto sent = m_server.requests(listing);
        // Exactly one request for a freshly opened cart, carrying the platform and the stored
        // token. The listing repeated after a removal has no platform, see
        // removalListsAgainWithoutThePlatform.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].method, QByteArray("GET"));
        QCOMPARE(sent[0].rawQuery, QByteArray("platform=WIN"));
        QCOMPARE(sent[0].header("Authorization"), QByteArray("Token tok"));
        QCOMPARE(cart->rows().size(), 1);
        CartItemWidget *item = cart->rows()[0];
        QCOMPARE(item->streetLabel()->text(), u"Tverskaya St"_s);
        QCOMPARE(item->tagsLabel()->text(), u"[Video, Sunny]"_s);
        QCOMPARE(item->priceLabel()->text(), priceText);
        QCOMPARE(item->removeButton()->width(), CartItemWidget::kRemoveWidth);
        QCOMPARE(item->priceLabel()->width(), CartItemWidget::kPriceWidth);
        QVERIFY(!item->poster());
        QCOMPARE(cart->totalLabel()->text(), totalText);
    }

    // The total is the server's: items of other amounts do not change it.
    void showsTheServersTotal() {
        CartPage *cart = openWith(cartAnswer(
            {cartItem(way(u"w1"_s, u"A"_s), 0.1, u"USD"_s), cartItem(way(u"w2"_s, u"B"_s), 0.2, u"USD"_s)},
            0.3, u"USD"_s));
        QVERIFY(cart);
        QCOMPARE(streets(cart), (QStringList{u"A"_s, u"B"_s}));
        QCOMPARE(cart->totalLabel()->text(), u"Total: 0.30 $"_s);
    }

    void emptyCartHasNothingToPay() {
        CartPage *cart = openWith(cartAnswer({}, 0, u"CNY"_s));
        QVERIFY(cart);
        QVERIFY(cart->rows().isEmpty());
        QCOMPARE(cart->totalLabel()->text(), u"Total: 0.00 Ұ"_s);
        cart->proceedButton()->click();
        QVERIFY(m_app->snacked(u"Nothing to pay (3)"_s));
        // An order screen or an order request set off by the click could come a moment later, so
        // both checks wait until this pause is over.
        TestSupport::expectQuiet(100);
        QCOMPARE(m_app->current<CartPage>(), cart);
        QVERIFY(m_server.requests(u"/api/shop/order/get"_s).isEmpty());
    }

    void proceedBeforeTheFirstAnswer() {
        // A held answer lets the request arrive but keeps the reply back until releaseHeld(), so
        // the page stays in Loading for as long as the test needs it.
        ScriptedAnswer held = ScriptedAnswer::json(200, twoWays());
        held.held = true;
        m_server.enqueue(listing, held);
        CartPage *cart = open();
        QVERIFY(cart);
        QVERIFY(waitUntil([&] { return m_server.requests(listing).size() == 1; }));
        QVERIFY(cart->gate()->findChild<Spinner *>());
        // Before any answer there is neither a formatted amount nor a currency, hence a bare 0 and
        // a trailing space where the sign would stand. An empty cart that was answered shows
        // "0.00" with its sign instead.
        QCOMPARE(cart->totalLabel()->text(), u"Total: 0 "_s);
        cart->proceedButton()->click();
        QVERIFY(m_app->snacked(u"Nothing to pay (3)"_s));
        QCOMPARE(m_app->current<CartPage>(), cart);
        m_server.releaseHeld();
        QVERIFY(waitUntil([&] { return cart->rows().size() == 2; }));
        QCOMPARE(cart->totalLabel()->text(), u"Total: 12.50 €"_s);
        // With something to pay, the order opens (once, however often pressed).
        m_server.always(u"/api/shop/order/get"_s, ScriptedAnswer::never());
        cart->proceedButton()->click();
        cart->proceedButton()->click();
        QVERIFY(m_app->waitFor<GetOrder>());
        TestSupport::expectQuiet(100);
        // The start screen, the cart and one order screen. A second order screen from the second
        // press would make it 4.
        QCOMPARE(m_app->router()->depth(), 3);
        QCOMPARE(m_server.requests(u"/api/shop/order/get"_s).size(), 1);
    }

    // A removal goes in two steps: the way's id is posted, and its success asks for the listing
    // again, this time with an empty query. The rows and the total then come from that second
    // listing: w1 is gone and the total falls from 12.50 to 2.50.
    void removalListsAgainWithoutThePlatform() {
        CartPage *cart = openWith(twoWays());
        QVERIFY(cart);
        m_server.enqueue(removal, ScriptedAnswer::json(200, removed()));
        m_server.enqueue(listing,
                         ScriptedAnswer::json(
                             200, cartAnswer({cartItem(way(u"w2"_s, u"Nevsky Prospekt"_s), 2.5, u"EUR"_s)},
                                             2.5, u"EUR"_s)));
        row(cart, u"w1"_s)->removeButton()->click();
        QVERIFY(waitUntil([&] { return m_server.requests(listing).size() == 2; }));
        QCOMPARE(removalBodies(), (QList<QJsonValue>{QJsonObject{{u"lorvan_id"_s, u"w1"_s}}}));
        const auto again = m_server.requests(listing)[1];
        QCOMPARE(again.rawQuery, QByteArray());
        QVERIFY(waitUntil([&] { return streets(cart) == QStringList{u"Nevsky Prospekt"_s}; }));
        QCOMPARE(cart->totalLabel()->text(), u"Total: 2.50 €"_s);

        // The last one: the empty cart.
        m_server.enqueue(removal,
                         ScriptedAnswer::json(200, QJsonObject{{u"bAdded"_s, false}, {u"count"_s, 0}}));
        m_server.enqueue(listing, ScriptedAnswer::json(200, cartAnswer({}, 0, u"EUR"_s)));
        row(cart, u"w2"_s)->removeButton()->click();
        QVERIFY(waitUntil([&] { return m_server.requests(listing).size() == 3; }));
        QCOMPARE(m_server.requests(listing)[2].rawQuery, QByteArray());
        // Neither half is enough alone: the phase was already Shown from the listing before, and a
        // failed listing leaves no rows either.
        QVERIFY(waitUntil(
            [&] { return cart->state()->phase() == CartPageState::Phase::Shown && cart->rows().isEmpty(); }));
        QCOMPARE(cart->totalLabel()->text(), u"Total: 0.00 €"_s);
        cart->proceedButton()->click();
        QVERIFY(m_app->snacked(u"Nothing to pay (3)"_s));
    }

    // Three ways for a removal to fail: a server error, a refusal and a connection that breaks
    // off. The 401 matters because on a listing it brings up the sign-in screen, while here the
    // rows have to stay.
    void failedRemovalKeepsTheItem_data() {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::newRow("500") << ScriptedAnswer::json(500, QJsonObject{{u"detail"_s, u"down"_s}});
        QTest::newRow("401") << ScriptedAnswer::json(401, QJsonObject{{u"detail"_s, u"no"_s}});
        QTest::newRow("dropped") << ScriptedAnswer::dropped();
    }
    void failedRemovalKeepsTheItem() {
        QFETCH(ScriptedAnswer, answer);
        CartPage *cart = openWith(twoWays());
        QVERIFY(cart);
        m_server.enqueue(removal, answer);
        row(cart, u"w1"_s)->removeButton()->click();
        // The removing mark must be cleared after a failure too. While it is set, further presses
        // for this way send nothing (see doubleRemovalSendsOne), so a mark left behind would make
        // the button useless.
        QVERIFY(waitUntil([&] { return !cart->state()->removing(u"w1"_s); }));
        TestSupport::expectQuiet(150);
        QCOMPARE(m_server.requests(listing).size(), 1);
        QCOMPARE(streets(cart), (QStringList{u"Tverskaya St"_s, u"Nevsky Prospekt"_s}));
        QCOMPARE(cart->totalLabel()->text(), u"Total: 12.50 €"_s);
        QVERIFY(m_app->snacks.isEmpty());
        // The button works again.
        m_server.enqueue(removal, ScriptedAnswer::json(200, removed()));
        m_server.enqueue(listing, ScriptedAnswer::json(200, twoWays()));
        row(cart, u"w1"_s)->removeButton()->click();
        QVERIFY(waitUntil([&] { return m_server.requests(listing).size() == 2; }));
    }

    // Here the removal succeeds and the listing after it fails. The rows give way to the error,
    // but the total keeps the last amount the server gave, 12.50. When the very first listing
    // fails there is no such amount, and the label stays at "Total: 0 ".
    void failedListingKeepsTheTotal() {
        CartPage *cart = openWith(twoWays());
        QVERIFY(cart);
        m_server.enqueue(removal, ScriptedAnswer::json(200, removed()));
        m_server.enqueue(listing,
                         ScriptedAnswer::json(500, QJsonObject{{u"log"_s, u""_s}, {u"info"_s, u"boom"_s}}));
        row(cart, u"w1"_s)->removeButton()->click();
        QVERIFY(waitUntil([&] { return cart->state()->phase() == CartPageState::Phase::Failed; }));
        QVERIFY(cart->rows().isEmpty());
        QVERIFY(cart->errorText().contains(u"boom"_s));
        QCOMPARE(cart->errorText(), cart->state()->errorMessage());
        QCOMPARE(cart->totalLabel()->text(), u"Total: 12.50 €"_s);
    }

    // Money that cannot be trusted is no cart: the bad-answer text, no rows, no total.
    void untrustworthyMoneyIsRefused_data() {
        QTest::addColumn<QJsonObject>("answer");
        // Builds a cart of one item in which 5, 5 and 1 are good values for price, total and
        // quantity. Each row spoils just one of them, so a refusal can be traced to that value:
        // one(5, 5, -1) differs from a good cart only in its quantity.
        const auto one = [](const QJsonValue &price, const QJsonValue &total,
                            const QJsonValue &quantity = 1) {
            return cartAnswer({cartItem(way(u"w1"_s, u"A"_s), price, u"USD"_s, quantity)}, total, u"USD"_s);
        };
        QTest::newRow("negative total") << one(5, -5);
        QTest::newRow("total past 1e9") << one(5, 1e10);
        QTest::newRow("total a word") << one(5, u"free"_s);
        QTest::newRow("total null") << one(5, QJsonValue());
        // A missing key is another case than the null above, where the key is present. The object
        // taken out of "data" is a copy, so it has to be inserted again after the key is removed.
        QJsonObject noTotal = one(5, 5);
        QJsonObject data = noTotal.value(u"data"_s).toObject();
        data.remove(u"total_price"_s);
        noTotal.insert(u"data"_s, data);
        QTest::newRow("total missing") << noTotal;
        QTest::newRow("negative price") << one(-1, 5);
        QTest::newRow("price a bool") << one(true, 5);
        QTest::newRow("price past 1e9") << one(1e12, 5);
        QTest::newRow("negative quantity") << one(5, 5, -1);
        QTest::newRow("quantity past 1e9") << one(5, 5, 1e12);
        // Inside the allowed range but not whole: a check of the bounds alone would let it
        // through.
        QTest::newRow("quantity a fraction") << one(5, 5, 0.5);
    }
    // The answers come with status 200, so the refusal has to come from reading the amounts. One
    // bad value refuses the whole cart: no row is kept, the total stays as it was before any
    // answer, and the button finds nothing to pay.
    void untrustworthyMoneyIsRefused() {
        QFETCH(QJsonObject, answer);
        CartPage *cart = openWith(answer);
        QVERIFY(cart);
        QCOMPARE(cart->state()->phase(), CartPageState::Phase::Failed);
        QCOMPARE(cart->errorText(), badAnswerText());
        QVERIFY(cart->rows().isEmpty());
        QCOMPARE(cart->totalLabel()->text(), u"Total: 0 "_s);
        cart->proceedButton()->click();
        QVERIFY(m_app->snacked(u"Nothing to pay (3)"_s));
    }

    void doubleRemovalSendsOne() {
        CartPage *cart = openWith(twoWays());
        QVERIFY(cart);
        // While this answer is held the first removal is still on its way, so all later presses
        // fall into that time.
        ScriptedAnswer held = ScriptedAnswer::json(200, removed());
        held.held = true;
        m_server.enqueue(removal, held);
        m_server.always(listing, ScriptedAnswer::json(200, twoWays()));
        QToolButton *button = row(cart, u"w1"_s)->removeButton();
        QTest::mouseClick(button, Qt::LeftButton);
        // A double click brings more presses of its own, and click() below goes past the mouse
        // altogether. Whatever the source, the page must not send a second removal for the same
        // way.
        QTest::mouseDClick(button, Qt::LeftButton);
        button->click();
        QVERIFY(waitUntil([&] { return m_server.requests(removal).size() == 1; }));
        TestSupport::expectQuiet(150);
        QCOMPARE(m_server.requests(removal).size(), 1);
        m_server.releaseHeld();
        // The opening listing plus one for the single removal. The listing is scripted with
        // always(), so one more would be answered as well and show up in the count after the
        // pause.
        QVERIFY(waitUntil([&] { return m_server.requests(listing).size() == 2; }));
        TestSupport::expectQuiet(150);
        QCOMPARE(m_server.requests(listing).size(), 2);
    }

    // Two ways removed at once: two removals, and each success lists the cart again.
    void eachRemovalLists() {
        CartPage *cart = openWith(twoWays());
        QVERIFY(cart);
        ScriptedAnswer first = ScriptedAnswer::json(200, removed());
        first.held = true;
        // The copy takes the held flag along, so neither removal is answered until both have
        // reached the server.
        ScriptedAnswer second = first;
        m_server.enqueue(removal, first);
        m_server.enqueue(removal, second);
        row(cart, u"w1"_s)->removeButton()->click();
        row(cart, u"w2"_s)->removeButton()->click();
        QVERIFY(waitUntil([&] { return m_server.requests(removal).size() == 2; }));
        // Queued before the release, because each success asks for the listing at once. The
        // opening listing and one for each removal make 3; if the two were merged into one, the
        // count would stop at 2 and the wait below would fail.
        m_server.enqueue(listing, ScriptedAnswer::json(200, cartAnswer({}, 0, u"EUR"_s)));
        m_server.enqueue(listing, ScriptedAnswer::json(200, cartAnswer({}, 0, u"EUR"_s)));
        m_server.releaseHeld();
        QVERIFY(waitUntil([&] { return m_server.requests(listing).size() == 3; }));
        QStringList removedIds;
        for (const QJsonValue &body : removalBodies())
            removedIds << body[u"lorvan_id"_s].toString();
        removedIds.sort();
        QCOMPARE(removedIds, (QStringList{u"w1"_s, u"w2"_s}));
        QVERIFY(waitUntil([&] { return cart->state()->phase() == CartPageState::Phase::Shown; }));
        QVERIFY(cart->rows().isEmpty());
    }

    // A listing that answers after a later one does not bring its older cart back.
    void olderListingNeverReplacesANewerOne() {
        CartPage *cart = openWith(twoWays());
        QVERIFY(cart);
        m_server.always(removal, ScriptedAnswer::json(200, removed()));
        // The first removal's listing still holds both ways and comes 400 ms late; the second
        // removal's listing is empty and comes without delay. The answers therefore arrive in the
        // opposite order to the requests.
        ScriptedAnswer stale = ScriptedAnswer::json(200, twoWays());
        stale.delayMs = 400;
        m_server.enqueue(listing, stale);
        row(cart, u"w1"_s)->removeButton()->click();
        // The late answer must be taken by the first removal's listing, so the next one is queued
        // only after that request has arrived.
        QVERIFY(waitUntil([&] { return m_server.requests(listing).size() == 2; }));
        m_server.enqueue(listing, ScriptedAnswer::json(200, cartAnswer({}, 0, u"EUR"_s)));
        // The rows wait behind the spinner of the listing on its way.
        cart->state()->remove(u"w2"_s);
        QVERIFY(waitUntil([&] { return m_server.requests(listing).size() == 3; }));
        QVERIFY(waitUntil([&] { return cart->state()->phase() == CartPageState::Phase::Shown; }));
        // Longer than the 400 ms delay, so the late answer has had its time before the check. If
        // the page accepted it, two rows and 12.50 would be back.
        TestSupport::expectQuiet(600);
        QVERIFY(cart->rows().isEmpty());
        QCOMPARE(cart->totalLabel()->text(), u"Total: 0.00 €"_s);
    }

    // Signed out: the sign-in screen in the items' place; signed in there, the cart.
    void signInLeadsBackToTheCart() {
        m_server.enqueue(listing, ScriptedAnswer::json(401, QJsonObject{{u"detail"_s, u"no token"_s}}));
        CartPage *cart = open({});
        QVERIFY(cart);
        Login *login = nullptr;
        QVERIFY(waitUntil([&] { return (login = qobject_cast<Login *>(cart->gate()->current())); }));
        // Without a listing there is nothing to pay, so the button and the total are hidden
        // together with the items and return after the sign-in.
        QVERIFY(!cart->proceedButton()->isVisibleTo(cart));
        QVERIFY(!cart->totalLabel()->isVisibleTo(cart));
        ShopTest::shot(m_app->root.get(), u"cart-signed-out-en-1280x720"_s);
        // Both answers are queued before the form is submitted, because the page asks for the cart
        // by itself once the sign-in has succeeded.
        m_server.enqueue(u"/api/user/login"_s,
                         ScriptedAnswer::json(200, QJsonObject{{u"auth_token"_s, u"fresh"_s}}));
        m_server.enqueue(listing, ScriptedAnswer::json(200, twoWays()));
        login->state()->submit(u"anna"_s, u"secret"_s);
        QVERIFY(waitUntil([&] { return cart->rows().size() == 2; }));
        QCOMPARE(m_app->current<CartPage>(), cart);
        // Still the start screen and the cart: the sign-in stood inside the cart page and was not
        // pushed on top of it. The listing after it counts as an opening one, so it names the
        // platform again, and it carries the new token.
        QCOMPARE(m_app->router()->depth(), 2);
        const auto sent = m_server.requests(listing);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[1].rawQuery, QByteArray("platform=WIN"));
        QCOMPARE(sent[1].header("Authorization"), QByteArray("Token fresh"));
        QVERIFY(cart->proceedButton()->isVisibleTo(cart));
        QCOMPARE(cart->totalLabel()->text(), u"Total: 12.50 €"_s);
        TestSupport::expectQuiet(150);
        QCOMPARE(m_app->current<CartPage>(), cart);
    }

    // Tab walks the rows' remove buttons and the main button; Enter and Space press them.
    void keyboard() {
        CartPage *cart = openWith(twoWays());
        QVERIFY(cart);
        // Qt's focus chain is a ring through the whole window, including widgets that Tab passes
        // over. Only visible widgets inside the cart that take Tab focus are collected. The walk
        // ends on its return to the start or after 20 collected widgets.
        QList<QWidget *> chain;
        QWidget *w = row(cart, u"w1"_s)->removeButton();
        const QWidget *start = w;
        do {
            if (w->isVisibleTo(cart) && (w->focusPolicy() & Qt::TabFocus) && cart->isAncestorOf(w))
                chain << w;
            w = w->nextInFocusChain();
        } while (w != start && chain.size() < 20);
        const int first = int(chain.indexOf(row(cart, u"w1"_s)->removeButton()));
        const int second = int(chain.indexOf(row(cart, u"w2"_s)->removeButton()));
        const int proceed = int(chain.indexOf(cart->proceedButton()));
        // indexOf gives -1 for a widget that Tab cannot reach, and the comparisons then fail. The
        // walk starts at the first remove button, so the ring's wrap-around cannot disturb the
        // order.
        QVERIFY(first >= 0 && second > first && proceed > second);

        // Answered with a failure on purpose: both rows stay, so the next key can be tried on the
        // other one.
        m_server.enqueue(removal, ScriptedAnswer::json(500, QJsonObject{}));
        QTest::keyClick(row(cart, u"w2"_s)->removeButton(), Qt::Key_Return);
        QVERIFY(waitUntil([&] { return m_server.requests(removal).size() == 1; }));
        QCOMPARE(removalBodies()[0], QJsonValue(QJsonObject{{u"lorvan_id"_s, u"w2"_s}}));
        QVERIFY(waitUntil([&] { return !cart->state()->removing(u"w2"_s); }));
        m_server.enqueue(removal, ScriptedAnswer::json(500, QJsonObject{}));
        QTest::keyClick(row(cart, u"w1"_s)->removeButton(), Qt::Key_Space);
        QVERIFY(waitUntil([&] { return m_server.requests(removal).size() == 2; }));

        m_server.always(u"/api/shop/order/get"_s, ScriptedAnswer::never());
        QTest::keyClick(cart->proceedButton(), Qt::Key_Return);
        QVERIFY(m_app->waitFor<GetOrder>());
    }

    // One window is wider than the column's limit and one is narrower, each in two languages,
    // since the length of the texts decides whether the prices and the button still fit.
    void bodyIsCentredAndAtMost800Wide_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QString>("language");
        QTest::newRow("1280x720 en") << QSize(1280, 720) << u"en"_s;
        QTest::newRow("500x900 en") << QSize(500, 900) << u"en"_s;
        QTest::newRow("1280x720 ru") << QSize(1280, 720) << u"ru"_s;
        QTest::newRow("500x900 ru") << QSize(500, 900) << u"ru"_s;
    }
    void bodyIsCentredAndAtMost800Wide() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        // Posters the server hands out, so the rows carry them.
        QImage poster(160, 90, QImage::Format_RGB32);
        // A new QImage has uninitialised pixels, so it is filled before it is saved as PNG.
        poster.fill(QColor(40, 120, 200));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        poster.save(&buffer, "PNG");
        ScriptedAnswer image;
        image.headers = {{"Content-Type", "image/png"}};
        image.body = png;
        for (const char *id : {"w1", "w2", "w3"})
            m_server.always(u"/posters/%1.png"_s.arg(QLatin1StringView(id)), image);

        const QString tag =
            language + u'-' + QString::number(window.width()) + u'x' + QString::number(window.height());
        for (const bool empty : {true, false}) {
            m_server.enqueue(listing,
                             ScriptedAnswer::json(200, empty ? cartAnswer({}, 0, u"RUB"_s)
                                                             : ShopTest::threeWays(m_server.origin())));
            m_app = std::make_unique<App>(QHash<QString, QString>{{u"token"_s, u"tok"_s}}, language);
            S::load(language);
            m_app->root->resize(window);
            openCart();
            CartPage *cart = m_app->waitFor<CartPage>();
            QVERIFY(cart);
            QVERIFY(waitUntil([&] { return cart->state()->phase() == CartPageState::Phase::Shown; }));
            // The resize reaches the page through the layouts and not necessarily at once;
            // geometry read earlier could belong to the old size.
            QVERIFY(waitUntil([&] { return cart->width() == window.width(); }));
            QCOMPARE(cart->rows().size(), empty ? 0 : 3);
            if (!empty)
                QVERIFY(waitUntil([&] {
                    // A row without a poster ends the wait at once and is reported by the poster
                    // check further down, instead of as a timeout here.
                    return !cart->rows()[0]->poster() ||
                           ImageCache::shared()
                                   .cached(QUrl(m_server.origin() + u"/posters/w1.png"_s))
                                   .width() > 0;
                }));
            QCoreApplication::processEvents();
            const QRect column = cart->column()->geometry();
            QVERIFY2(column.width() <= CartPage::kMaxWidth, qPrintable(QString::number(column.width())));
            // QRect::right() is the last pixel inside, hence the extra 1. An 800 wide column in
            // 1280 runs from 240 to 1039, and 1280 - 1039 - 1 = 240 is left on the other side. A
            // difference of 1 is allowed for widths that cannot be halved evenly.
            QVERIFY2(std::abs(column.left() - (cart->width() - column.right() - 1)) <= 1,
                     qPrintable(u"%1..%2 of %3"_s.arg(column.left()).arg(column.right()).arg(cart->width())));
            if (window.width() < CartPage::kMaxWidth)
                QCOMPARE(column.width(), window.width());
            // The button and every price stand whole inside the window.
            const QRect inWindow(QPoint(0, 0), window);
            // Maps the widget's corner into the window's coordinates and asks whether its full
            // rectangle lies inside, so even one pixel past the edge fails.
            const auto whole = [&](const QWidget *w) {
                return inWindow.contains(QRect(w->mapTo(m_app->root.get(), QPoint(0, 0)), w->size()));
            };
            QVERIFY(whole(cart->proceedButton()));
            QVERIFY(whole(cart->totalLabel()));
            for (CartItemWidget *item : cart->rows()) {
                QVERIFY(whole(item->priceLabel()));
                QVERIFY(item->poster());
                QVERIFY(item->streetLabel()->width() > 100);
            }
            const S &s = S::of(cart);
            QCOMPARE(cart->proceedButton()->text(), s.proceed_to_payment());
            QCOMPARE(cart->totalLabel()->text(),
                     s.total_with_currency(empty ? u"0.00"_s : u"4980.50"_s, u"₽"_s));
            ShopTest::shot(m_app->root.get(), (empty ? u"cart-empty-"_s : u"cart-three-"_s) + tag);
            // This pass's app has to be gone before the next one is built. Objects released with
            // deleteLater() are destroyed only when their event is delivered, so those events are
            // sent here by hand.
            m_app.reset();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // The other tests compare English texts, so the language is put back.
        S::load(u"en"_s);
    }

    // A language change rewrites the cart's texts in place.
    void languageChange() {
        CartPage *cart = openWith(twoWays());
        QVERIFY(cart);
        // The locale is shared by the whole process, so the test returns to English at its end. No
        // second listing is scripted: the texts are rebuilt from the amounts the page already has,
        // and 12.50 stays the same in both languages.
        QCoro::waitFor(LocaleProvider::shared().setLocale(u"ru"_s));
        QVERIFY(waitUntil([&] { return cart->proceedButton()->text() == u"Перейти к оплате"_s; }));
        QCOMPARE(cart->totalLabel()->text(), u"Итого: 12.50 €"_s);
        QCOMPARE(row(cart, u"w1"_s)->removeButton()->toolTip(), S::of(cart).remove_from_cart());
        QCoro::waitFor(LocaleProvider::shared().setLocale(u"en"_s));
        QVERIFY(waitUntil([&] { return cart->totalLabel()->text() == u"Total: 12.50 €"_s; }));
    }

    void timing_data() {
        QTest::addColumn<int>("delayMs");
        QTest::newRow("at once") << 0;
        QTest::newRow("slowly") << 700;
    }
    // The delay must make no difference to the result, and the page must not ask a second time
    // while it waits. The 10 s limit leaves plenty of room for the 700 ms answer.
    void timing() {
        QFETCH(int, delayMs);
        ScriptedAnswer answer = ScriptedAnswer::json(200, twoWays());
        answer.delayMs = delayMs;
        m_server.enqueue(listing, answer);
        CartPage *cart = open();
        QVERIFY(cart);
        QVERIFY(waitUntil([&] { return cart->rows().size() == 2; }, 10000));
        QCOMPARE(cart->totalLabel()->text(), u"Total: 12.50 €"_s);
        QCOMPARE(m_server.requests(listing).size(), 1);
    }

    // A server that never answers: the spinner, then the slow line whose Retry asks again;
    // leaving meanwhile is quiet.
    void stalledListing() {
        // A static setting that outlives this test. It is lowered so the slow line comes after 200
        // ms, and it is set back to kSlowAfterMs below.
        WaitingBody::setSlowAfterMs(200);
        m_server.always(listing, ScriptedAnswer::never());
        CartPage *cart = open();
        QVERIFY(cart);
        WaitingBody *waiting = nullptr;
        QVERIFY(waitUntil(
            [&] { return (waiting = cart->gate()->findChild<WaitingBody *>()) && waiting->slowShown(); }));
        waiting->retryButton()->click();
        // Retry sends a fresh opening listing, with the platform, although the first is still
        // unanswered. Both requests are therefore open when the page is left.
        QVERIFY(waitUntil([&] { return m_server.requests(listing).size() == 2; }));
        QCOMPARE(m_server.requests(listing)[1].rawQuery, QByteArray("platform=WIN"));
        WaitingBody::setSlowAfterMs(WaitingBody::kSlowAfterMs);
        // A QPointer turns null when its object is destroyed. After the deferred deletions are
        // delivered it has to be null, which shows that the open requests do not keep the page
        // alive; nor may they bring up a message afterwards.
        QPointer<CartPage> gone(cart);
        m_app->router()->back();
        QVERIFY(waitUntil([&] { return m_app->current<Index>(); }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!gone);
        TestSupport::expectQuiet(150);
        QVERIFY(m_app->snacks.isEmpty());
    }

    // The answer arrives before the screen stands: it shows as soon as it does.
    void answerBeforeTheScreenIsShown() {
        m_server.enqueue(listing, ScriptedAnswer::json(200, twoWays()));
        m_app = std::make_unique<App>();
        // The page is made without the router and asks for the listing from its construction on,
        // so it can reach Shown while it is still invisible.
        auto *cart = new CartPage;
        QVERIFY(waitUntil([&] { return cart->state()->phase() == CartPageState::Phase::Shown; }));
        QVERIFY(!cart->isVisible());
        // The task finishes only when the screen is popped and then gives the value passed to
        // pop(). It is kept here and awaited at the end, where pop(false) has to come back as
        // QVariant(false).
        QCoro::Task<QVariant> pushed = m_app->router()->pushScreen(cart, u"CartPage"_s);
        QVERIFY(waitUntil([&] { return cart->isVisible(); }));
        QCOMPARE(cart->rows().size(), 2);
        QVERIFY(cart->rows()[0]->isVisible());
        QCOMPARE(cart->totalLabel()->text(), u"Total: 12.50 €"_s);
        QCOMPARE(m_server.requests(listing).size(), 1);
        m_app->router()->pop(false);
        QCOMPARE(QCoro::waitFor(std::move(pushed)), QVariant(false));
    }
};

// The Q_OBJECT class is declared in this .cpp, so its moc output has to be included after it.
LORVANS_TEST_MAIN(CartTest)
#include "tst_cart.moc"
