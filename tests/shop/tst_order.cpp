// The payment order against a scripted server: what it shows in the order's currency,
// the copy of its number, the purchase terms by stored language, failures and answers
// whose money cannot be trusted, the payment button, and the chain that closes the
// payment page, the order and the cart together on a confirmed payment.

#include "ApiFixture.h"
#include "ScreenTest.h"
#include "ScriptedServer.h"
#include "ShopTestSupport.h"
#include "TestMain.h"

#include "api/ErrorKinds.h"
#include "api/ExceptionText.h"
#include "controls/SimpleButton.h"
#include "generated/S.h"
#include "pages/common/ShopPages.h"
#include "pages/common/WaitingBody.h"
#include "pages/index/Index.h"
#include "pages/shop/CartPage.h"
#include "pages/shop/CartPageState.h"
#include "pages/shop/GetOrder.h"
#include "pages/static/StaticPage.h"
#include "theme/Spinner.h"

#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>

using namespace Qt::StringLiterals;
using ShopTest::App;
using ShopTest::orderAnswer;
using TestSupport::ScriptedAnswer;
using TestSupport::waitUntil;

namespace {

// Tests queue the order's answer under this path and count the requests that reach it, which is
// how they prove that the order is not fetched a second time.
const QString orderPath = u"/api/shop/order/get"_s;
// Compared both with the label on the screen and with the copied text, so it has to stay equal to
// the number inside orderAnswer().
const QString orderNumber = u"5f1d7c2e-0a4b-4c8e-9d3f-2b6a8e1c4d70"_s;

QString labelText(const QWidget *in, const QString &name) {
    const auto *label = in->findChild<QLabel *>(name);
    return label ? label->text() : u"<none>"_s;
}

// Rows of the order share one object name, so their texts come back as a list in the order
// findChildren() gives, and a comparison checks both the number of rows and their sequence.
QStringList labelTexts(const QWidget *in, const QString &name) {
    QStringList out;
    for (const QLabel *label : in->findChildren<QLabel *>(name))
        out << label->text();
    return out;
}

// Recognises the payment page by exclusion: a screen that is neither the order, the cart nor the
// index. A StaticPage would pass too, so this fits only right after the payment button was
// pressed.
bool isPaymentPage(const QWidget *screen) {
    return screen && !qobject_cast<const GetOrder *>(screen) && !qobject_cast<const CartPage *>(screen) &&
           !qobject_cast<const Index *>(screen);
}

} // namespace

// Most cases go through openWith(), which leaves the order screen in its final phase. Cases about
// the time before that phase, or about the cart beneath the order, queue the answers and build the
// application themselves. The application stays in m_app until cleanup().
class OrderTest : public ScreenTest {
    Q_OBJECT

    std::unique_ptr<App> m_app;

    // The answer is queued before the application exists, so the screen's first request already
    // finds it. Gives nullptr when the order screen does not appear or stays in Loading, hence the
    // QVERIFY(order) in the callers. The language is the stored one; it does not load the texts of
    // S.
    GetOrder *openWith(const ScriptedAnswer &answer, const QString &language = u"en"_s) {
        m_server.enqueue(orderPath, answer);
        m_app = std::make_unique<App>(QHash<QString, QString>{{u"token"_s, u"tok"_s}}, language);
        openOrder();
        GetOrder *order = m_app->waitFor<GetOrder>();
        // Waits for the end of Loading and not for Shown, so that failures() gets the screen back
        // in its Failed phase as well.
        if (order && !waitUntil([&] { return order->state()->phase() != GetOrderState::Phase::Loading; }))
            return nullptr;
        return order;
    }
    GetOrder *openWith(const QJsonObject &answer) { return openWith(ScriptedAnswer::json(200, answer)); }

public:
    OrderTest()
        : ScreenTest({.server = Server::Scripted, .quietFeed = true}) {}

private slots:
    // The application goes before the base class cleans up, so no screen is alive while the
    // fixture is being reset.
    void cleanup() {
        m_app.reset();
        ScreenTest::cleanup();
    }

    void showsTheOrder_data() {
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("sign");
        QTest::newRow("USD") << u"USD"_s << u"$"_s;
        QTest::newRow("EUR") << u"EUR"_s << u"€"_s;
        QTest::newRow("CNY") << u"CNY"_s << u"Ұ"_s;
        // A currency without a sign of its own falls back to the rouble sign: KZT is expected as
        // "12.50 ₽".
        QTest::newRow("unknown") << u"KZT"_s << u"₽"_s;
    }
    void showsTheOrder() {
        QFETCH(QString, currency);
        QFETCH(QString, sign);
        GetOrder *order = openWith(orderAnswer(currency));
        QVERIFY(order);
        const auto sent = m_server.requests(orderPath);
        // The screen has left Loading by now, so a count of one means that one request was enough
        // to show it.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].method, QByteArray("POST"));
        QCOMPARE(sent[0].json(), QJsonValue(QJsonObject{{u"platform"_s, u"WIN"_s}}));
        // The token "tok" that openWith() put into the storage is sent after the word "Token".
        QCOMPARE(sent[0].header("Authorization"), QByteArray("Token tok"));
        QWidget *body = order->body();
        QCOMPARE(labelText(body, u"orderNumber"_s), orderNumber);
        QCOMPARE(labelText(body, u"orderUser"_s), u"Anna Petrova"_s);
        QCOMPARE(labelText(body, u"orderRegion"_s), u"Region: RU"_s);
        QCOMPARE(labelText(body, u"orderPlatform"_s), u"WIN"_s);
        QCOMPARE(labelTexts(body, u"orderItemStreet"_s),
                 (QStringList{u"Tverskaya St, Moscow"_s, u"Nevsky Prospekt"_s}));
        QCOMPARE(labelTexts(body, u"orderItemQuantity"_s), (QStringList{u"2.68 x1"_s, u"4.91 x2"_s}));
        QCOMPARE(labelTexts(body, u"orderItemPrice"_s), (QStringList{u"2.68 "_s + sign, u"4.91 "_s + sign}));
        // The default answer adds up: 2.68 x 1 + 4.91 x 2 = 12.50. The total comes as a value of
        // its own in the answer, which is why layout() can pass another one without touching the
        // rows.
        QCOMPARE(labelText(body, u"orderTotal"_s), u"12.50 "_s + sign);
        QVERIFY(order->paymentButton());
        QCOMPARE(order->paymentButton()->text(), u"Payment 12.50 "_s + sign);
        const QString terms = labelText(body, u"orderTerms"_s);
        // The terms are rich text with links inside the sentence, so the pieces are looked for one
        // by one; the whole sentence would be interrupted by markup.
        for (const QString &part :
             {u"By continuing your purchase, you sign the"_s, u"License Agreement"_s, u" and "_s, u"Offer"_s})
            QVERIFY2(terms.contains(part), qPrintable(part));
    }

    // The body is at most 800 wide and centred, in both languages, wide and narrow.
    void layout_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QString>("language");
        // Only the 1280 windows are wider than the limit of 800. At 500 the column has to fit the
        // window, and its margins must still balance.
        QTest::newRow("1280x720 en") << QSize(1280, 720) << u"en"_s;
        QTest::newRow("500x900 en") << QSize(500, 900) << u"en"_s;
        QTest::newRow("1280x720 ru") << QSize(1280, 720) << u"ru"_s;
        QTest::newRow("500x900 ru") << QSize(500, 900) << u"ru"_s;
    }
    void layout() {
        QFETCH(QSize, window);
        QFETCH(QString, language);
        // The texts are loaded apart from the stored language that openWith() receives, and before
        // the screen is built, so that it is built with them.
        S::load(language);
        // A total with three decimals: 7.585 must appear as 7.59, so the amount is rounded and not
        // cut to 7.58.
        GetOrder *order = openWith(ScriptedAnswer::json(200, orderAnswer(u"RUB"_s, 7.585)), language);
        QVERIFY(order);
        m_app->root->resize(window);
        // The new window size reaches the screen through layout events. The geometry is read only
        // after the width has arrived and the remaining events have run; earlier it could still be
        // the old one.
        QVERIFY(waitUntil([&] { return order->width() == window.width(); }));
        QCoreApplication::processEvents();
        const S &s = S::of(order);
        QCOMPARE(labelText(order->body(), u"orderRegion"_s), s.region() + u"RU"_s);
        QCOMPARE(order->paymentButton()->text(), s.payment() + u" 7.59 ₽"_s);
        const QWidget *column = order->paymentButton()->parentWidget();
        // The column's position is relative to its own parent, so it is mapped to the order screen
        // before the margins are compared.
        const QRect box(column->mapTo(order, QPoint(0, 0)), column->size());
        QVERIFY2(box.width() <= GetOrder::kMaxWidth, qPrintable(QString::number(box.width())));
        // QRect::right() is left + width - 1, hence the extra -1. With a column 800 wide in a
        // window of 1280, left is 240, right is 1039 and the right margin is 1280 - 1039 - 1 =
        // 240, a difference of 0. Two pixels are allowed for rounding.
        QVERIFY2(std::abs(box.left() - (order->width() - box.right() - 1)) <= 2,
                 qPrintable(u"%1..%2 of %3"_s.arg(box.left()).arg(box.right()).arg(order->width())));
        // Language and size make the name, for example "order-ru-500x900", so the four rows do not
        // share one.
        ShopTest::shot(m_app->root.get(), u"order-"_s + language + u'-' + QString::number(window.width()) +
                                              u'x' + QString::number(window.height()));
        // The loaded texts outlive this test, and other tests compare with English ones.
        S::load(u"en"_s);
    }

    void copiesTheOrderNumber() {
        GetOrder *order = openWith(orderAnswer());
        QVERIFY(order);
        auto *copy = order->body()->findChild<QToolButton *>(u"copyOrderNumber"_s);
        QVERIFY(copy);
        // The copy button has to be reachable with Tab, not just with the mouse.
        QVERIFY(copy->focusPolicy() & Qt::TabFocus);
        copy->click();
        QVERIFY(m_app->snacked(u"Order number copied (3)"_s));
        QCOMPARE(m_app->clipboard->text(), orderNumber);
        // The clipboard of the test application counts its writes, so one click that copied twice
        // would be caught even though the text is right.
        QCOMPARE(m_app->clipboard->writes, 1);
    }

    // With "en" stored both links lead to page 8. In the other rows the licence is page 7 and the
    // offer page 9, and that includes nothing stored and "de", which are treated like "ru".
    void termsByStoredLanguage_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("pageId");
        QTest::newRow("en, licence") << u"en"_s << u"license"_s << u"8"_s;
        QTest::newRow("en, offer") << u"en"_s << u"offer"_s << u"8"_s;
        QTest::newRow("ru, licence") << u"ru"_s << u"license"_s << u"7"_s;
        QTest::newRow("ru, offer") << u"ru"_s << u"offer"_s << u"9"_s;
        QTest::newRow("nothing stored, licence") << QString() << u"license"_s << u"7"_s;
        QTest::newRow("nothing stored, offer") << QString() << u"offer"_s << u"9"_s;
        QTest::newRow("de, offer") << u"de"_s << u"offer"_s << u"9"_s;
    }
    void termsByStoredLanguage() {
        QFETCH(QString, stored);
        QFETCH(QString, link);
        QFETCH(QString, pageId);
        GetOrder *order = openWith(ScriptedAnswer::json(200, orderAnswer()), stored);
        QVERIFY(order);
        auto *terms = order->body()->findChild<QLabel *>(u"orderTerms"_s);
        QVERIFY(terms);
        QVERIFY(terms->textInteractionFlags() & Qt::LinksAccessibleByKeyboard);
        QVERIFY(terms->text().contains(u"href=\""_s + link + u'"'));
        // The signal is emitted directly, so the test need not know where in the laid out text the
        // link was drawn.
        emit terms->linkActivated(link);
        StaticPage *page = m_app->waitFor<StaticPage>();
        QVERIFY(page);
        QCOMPARE(page->pageId(), pageId);
        // The page is on screen before its request has reached the server, so the request is
        // waited for before its query is read.
        QVERIFY(waitUntil([&] { return !m_server.requests(u"/api/stpage/get"_s).isEmpty(); }));
        // pageId() tells what the page believes; the query tells what it asked for. Both have to
        // carry the same id.
        QCOMPARE(QUrlQuery(QString::fromLatin1(m_server.requests(u"/api/stpage/get"_s)[0].rawQuery))
                     .queryItemValue(u"id"_s),
                 pageId);
        // Back from the terms, the order stands as it was.
        m_app->router()->back();
        // The pointer is compared, not just the type: the order screen beneath the terms must be
        // the same object, and with the count below it must not have asked again.
        QVERIFY(waitUntil([&] { return m_app->current<GetOrder>() == order; }));
        QCOMPARE(m_server.requests(orderPath).size(), 1);
    }

    void failures_data() {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<QString>("message"); // empty: the bad-answer text
        // The body of an error answer is shown as text, its object written as "{detail: cart is
        // empty}".
        QTest::newRow("500") << ScriptedAnswer::json(500, QJsonObject{{u"detail"_s, u"cart is empty"_s}})
                             << u"{detail: cart is empty}"_s;
        // For 401 the standard login text replaces the server's own detail "no".
        QTest::newRow("401") << ScriptedAnswer::json(401, QJsonObject{{u"detail"_s, u"no"_s}})
                             << ExceptionText::standardExceptionTextError(u"login_error"_s);
        // The totals here arrive with status 200 and well-formed JSON; it is the amount that makes
        // the whole order unreadable: -12.5 is below zero, 5e9 is too large, "much" is not a
        // number.
        QJsonObject negative = orderAnswer(u"USD"_s, -12.5);
        QTest::newRow("negative total") << ScriptedAnswer::json(200, negative) << QString();
        QTest::newRow("absurd total") << ScriptedAnswer::json(200, orderAnswer(u"USD"_s, 5e9)) << QString();
        QTest::newRow("total a word")
            << ScriptedAnswer::json(200, orderAnswer(u"USD"_s, u"much"_s)) << QString();
        // QJsonObject and QJsonArray give out copies, so changing the nested quantity means
        // unpacking down to the first item and then putting each level back, from the item up to
        // the answer. Leaving out one insert would lose the change and send a good order.
        QJsonObject badQuantity = orderAnswer();
        QJsonObject data = badQuantity[u"data"_s].toObject();
        QJsonObject cart = data[u"cart"_s].toObject();
        QJsonArray items = cart[u"items"_s].toArray();
        QJsonObject first = items[0].toObject();
        first.insert(u"quantity"_s, -1);
        items.replace(0, first);
        cart.insert(u"items"_s, items);
        data.insert(u"cart"_s, cart);
        badQuantity.insert(u"data"_s, data);
        QTest::newRow("negative quantity") << ScriptedAnswer::json(200, badQuantity) << QString();
        // "<transport>" is a mark for failures(), not an expected text: a dropped connection may
        // be described in any words as long as something is shown.
        QTest::newRow("dropped") << ScriptedAnswer::dropped() << QString(u"<transport>"_s);
    }
    void failures() {
        QFETCH(ScriptedAnswer, answer);
        QFETCH(QString, message);
        GetOrder *order = openWith(answer);
        QVERIFY(order);
        QCOMPARE(order->state()->phase(), GetOrderState::Phase::Failed);
        const QString shown = labelText(order->body(), u"orderError"_s);
        // Three kinds of expectation: an empty message means the text for a bad answer, the mark
        // accepts any text in an existing label, and anything else is compared literally.
        if (message.isEmpty())
            QCOMPARE(shown, ExceptionText::transportText(TransportErrorKind::badResponse));
        else if (message == u"<transport>")
            QVERIFY(!shown.isEmpty() && shown != u"<none>");
        else
            QCOMPARE(shown, message);
        // After a failure nothing may be left to pay with: neither the button nor a total.
        QVERIFY(!order->paymentButton());
        QVERIFY(order->body()->findChildren<QLabel *>(u"orderTotal"_s).isEmpty());
    }

    void timing_data() {
        QTest::addColumn<int>("delayMs");
        QTest::newRow("at once") << 0;
        QTest::newRow("slowly") << 700;
    }
    void timing() {
        QFETCH(int, delayMs);
        ScriptedAnswer answer = ScriptedAnswer::json(200, orderAnswer());
        // With 0 the answer can win the race against the first showing of the screen, with 700 the
        // screen waits visibly; both must end in the same state after one request.
        answer.delayMs = delayMs;
        GetOrder *order = openWith(answer);
        QVERIFY(order);
        QCOMPARE(order->state()->phase(), GetOrderState::Phase::Shown);
        // An answer that comes at once can be there before the screen is first shown.
        QVERIFY(waitUntil([&] { return order->paymentButton() && order->paymentButton()->isVisible(); }));
        QCOMPARE(m_server.requests(orderPath).size(), 1);
    }

    // Stalled: a spinner, and its Retry asks again; leaving meanwhile is quiet.
    void stalledOrder() {
        // Shortens the time before the waiting view offers Retry, so the test does not sit through
        // the usual delay. Set before the screen exists.
        WaitingBody::setSlowAfterMs(200);
        // Used instead of a single queued answer because the request sent by Retry has to stall
        // too. openWith() is of no use here, as it waits for the end of Loading.
        m_server.always(orderPath, ScriptedAnswer::never());
        m_app = std::make_unique<App>();
        openOrder();
        GetOrder *order = m_app->waitFor<GetOrder>();
        QVERIFY(order);
        WaitingBody *waiting = nullptr;
        // The body is fetched anew on each pass, since the screen may replace it. The cast gives
        // null for another kind of body, and slowShown() is then not called.
        QVERIFY(waitUntil(
            [&] { return (waiting = qobject_cast<WaitingBody *>(order->body())) && waiting->slowShown(); }));
        QVERIFY(order->findChild<Spinner *>());
        waiting->retryButton()->click();
        QVERIFY(waitUntil([&] { return m_server.requests(orderPath).size() == 2; }));
        // The delay is static and would otherwise carry over into the following tests.
        WaitingBody::setSlowAfterMs(WaitingBody::kSlowAfterMs);
        QPointer<GetOrder> gone(order);
        m_app->router()->back();
        QVERIFY(waitUntil([&] { return m_app->current<Index>(); }));
        // Screens removed with deleteLater() are destroyed here and now, so the check of the
        // QPointer does not depend on when the event loop gets to them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!gone);
        // Both requests are still unanswered when the screen dies; neither may bring up a message
        // afterwards.
        TestSupport::expectQuiet(150);
        QVERIFY(m_app->snacks.isEmpty());
    }

    void answerBeforeTheScreenIsShown() {
        m_server.enqueue(orderPath, ScriptedAnswer::json(200, orderAnswer()));
        m_app = std::make_unique<App>();
        // Built without the router, so the order is requested and shown in its state while the
        // widget itself is still hidden.
        auto *order = new GetOrder;
        QVERIFY(waitUntil([&] { return order->state()->phase() == GetOrderState::Phase::Shown; }));
        QVERIFY(!order->isVisible());
        // The task ends when the screen is popped, so it is kept and awaited at the end; a pop
        // without a value makes it an invalid QVariant.
        QCoro::Task<QVariant> pushed = m_app->router()->pushScreen(order, u"GetOrder"_s);
        QVERIFY(waitUntil([&] { return order->paymentButton() && order->paymentButton()->isVisible(); }));
        QCOMPARE(labelText(order->body(), u"orderNumber"_s), orderNumber);
        m_app->router()->pop();
        QCOMPARE(QCoro::waitFor(std::move(pushed)), QVariant());
    }

    // The payment page standing for the order; anything but true from it leaves the order,
    // whose button opens a new one (once, however often pressed).
    void paymentLeftWithoutSuccess_data() {
        QTest::addColumn<QVariant>("result");
        QTest::newRow("back") << QVariant();
        QTest::newRow("false") << QVariant(false);
        // QVariant converts the text "true" to the boolean true, so this row catches a check made
        // with toBool() instead of a comparison with the type.
        QTest::newRow("a text") << QVariant(u"true"_s);
    }
    void paymentLeftWithoutSuccess() {
        QFETCH(QVariant, result);
        GetOrder *order = openWith(orderAnswer());
        QVERIFY(order);
        const int depth = m_app->router()->depth();
        // The two presses follow each other without a wait between them; the depth, checked after
        // a quiet pause, shows that one page was opened.
        QTest::mouseClick(order->paymentButton(), Qt::LeftButton);
        order->paymentButton()->click();
        QVERIFY(waitUntil([&] { return isPaymentPage(m_app->router()->currentScreen()); }));
        TestSupport::expectQuiet(100);
        QCOMPARE(m_app->router()->depth(), depth + 1);
        m_app->router()->pop(result);
        QVERIFY(waitUntil([&] { return m_app->current<GetOrder>() == order; }));
        // Closing the order would happen after the payment page has gone, so it gets some time
        // before the order is checked again.
        TestSupport::expectQuiet(100);
        QCOMPARE(m_app->current<GetOrder>(), order);
        // The guard against double presses must be lifted once the payment page is left, and the
        // button has to work from the keyboard as well.
        QTest::keyClick(order->paymentButton(), Qt::Key_Return);
        QVERIFY(waitUntil([&] { return isPaymentPage(m_app->router()->currentScreen()); }));
        QCOMPARE(m_app->router()->depth(), depth + 1);
    }

    // The whole chain: an opener awaits the cart, the cart opens the order, the order the
    // payment page; the payment page pops with true and the three close, the opener gets true.
    void confirmedPaymentClosesTheThree() {
        m_server.enqueue(u"/api/shop/cart/get"_s,
                         ScriptedAnswer::json(
                             200, ShopTest::cartAnswer(
                                      {ShopTest::cartItem(ShopTest::way(u"w1"_s, u"A"_s), 12.5, u"USD"_s)},
                                      12.5, u"USD"_s)));
        m_server.enqueue(orderPath, ScriptedAnswer::json(200, orderAnswer()));
        m_app = std::make_unique<App>();
        QCoro::Task<QVariant> opened = openCart();
        CartPage *cart = m_app->waitFor<CartPage>();
        QVERIFY(cart);
        QVERIFY(waitUntil([&] { return cart->state()->phase() == CartPageState::Phase::Shown; }));
        cart->proceedButton()->click();
        GetOrder *order = m_app->waitFor<GetOrder>();
        QVERIFY(order);
        QVERIFY(waitUntil([&] { return order->paymentButton(); }));
        order->paymentButton()->click();
        QVERIFY(waitUntil([&] { return isPaymentPage(m_app->router()->currentScreen()); }));
        // The index, the cart, the order and the payment page.
        QCOMPARE(m_app->router()->depth(), 4);
        // Taken before the pop, because the plain pointers may not be used once the screens begin
        // to close.
        QPointer<CartPage> cartGone(cart);
        QPointer<GetOrder> orderGone(order);
        m_app->router()->pop(true);
        // Runs the event loop until the cart's opener has its answer; true can get there only by
        // being passed on through the order and the cart.
        QCOMPARE(QCoro::waitFor(std::move(opened)), QVariant(true));
        QVERIFY(waitUntil([&] { return m_app->current<Index>(); }));
        QCOMPARE(m_app->router()->depth(), 1);
        // Carries out the deletions still queued, so that the screens are shown to be destroyed
        // and not merely off the stack.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!cartGone && !orderGone);
    }
};

LORVANS_TEST_MAIN(OrderTest)
#include "tst_order.moc"
