/*
 * Draws the payment order and starts its payment. The state object sends the request and emits
 * changed(); showBody() then reads the phase and puts a spinner, an error text or the order's
 * column into the one body slot. The payment button leads to pay(), which waits for the payment
 * page and, on a result of true, pops this screen with true, so the confirmation reaches whoever
 * awaits openOrder(). The helpers at the top only make labels and rows and hold no state.
 */
#include "GetOrder.h"

#include "controls/SimpleButton.h"
#include "generated/S.h"
#include "main/LocaleProvider.h"
#include "main/Router.h"
#include "pages/common/CentredColumn.h"
#include "pages/common/Labels.h"
#include "pages/common/ShopPages.h"
#include "pages/common/StaticPages.h"
#include "pages/common/WaitingBody.h"
#include "theme/AppBar.h"
#include "theme/SnackBar.h"
#include "theme/Theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
namespace LORVANS_UNITY_ID {

// Wraps by default, so a long translation grows downwards instead of widening the column; a caller
// showing an amount turns the wrapping off again.
QLabel *heading(const QString &text) {
    QLabel *label = textLabel(text, TextStyle::TitleMedium);
    label->setWordWrap(true);
    return label;
}

QLabel *line(const QString &text, const QString &objectName, TextStyle style = TextStyle::BodyLarge) {
    QLabel *label = textLabel(text, style);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    return label;
}

// One of the goods: the street, below it "price x quantity", the price with its sign at the right.
QWidget *goodsRow(const OrderItem &item, const QString &currency) {
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("orderItem"));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(line(item.way().street(), QStringLiteral("orderItemStreet")));
    // A price text of 10 and a quantity of 2 read "10 x2"; the currency sign appears only in the
    // amount at the right.
    texts->addWidget(line(item.price().text() + QStringLiteral(" x") + QString::number(item.quantity()),
                          QStringLiteral("orderItemQuantity"), TextStyle::BodySmall));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    // The stretch gives the spare width to the texts, which keeps the price at the right edge
    // whatever the street's length.
    layout->addLayout(texts, 1);
    QLabel *price = line(item.price().withSign(currency), QStringLiteral("orderItemPrice"));
    // line() turned wrapping on; an amount must not be parted from its sign.
    price->setWordWrap(false);
    price->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(price);
    return row;
}

// The href is a plain word that comes back through linkActivated, not an address to load, and it
// goes in unescaped, so pass fixed words only. The text is escaped here. The three-argument arg()
// fills all places in one pass, so a "%1" inside a translated text is not replaced by accident.
QString termsLink(const QString &href, const QString &text) {
    return QStringLiteral("<a href=\"%1\" style=\"color:%2; text-decoration:underline;\">%3</a>")
        .arg(href, Theme::darkThemeData().linkText.name(), text.toHtmlEscaped());
}

} // namespace LORVANS_UNITY_ID
} // namespace

GetOrder::GetOrder(QWidget *parent)
    : Screen(parent)
    , m_state(new GetOrderState(this))
    , m_bar(new AppBar(this))
    , m_bodyLayout(new QVBoxLayout) {
    setObjectName(QStringLiteral("GetOrder"));
    showNotices(m_state, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_bodyLayout, 1);
    // Connected before load(), so a state published while the request starts is not missed.
    // rebuild() then draws whichever phase stands, and a second call while loading leaves the
    // spinner as it is.
    connect(m_state, &GetOrderState::changed, this, &GetOrder::showBody);
    m_state->load();
    rebuild();
}

// Fetches the translated title again and has the body made anew, since the order's labels take
// their texts only when they are built.
void GetOrder::rebuild() {
    m_bar->setTitle(S::of(this).payment_order());
    showBody();
}

// Builds the new body first and swaps it in at the end, so the old one stays in place until its
// successor is ready. The early return for a standing spinner leaves the layout and the focus
// untouched.
void GetOrder::showBody() {
    QWidget *body = nullptr;
    switch (m_state->phase()) {
    case GetOrderState::Phase::Loading: {
        // A spinner that already stands keeps its slow-answer delay.
        if (qobject_cast<WaitingBody *>(m_body))
            return;
        auto *waiting = new WaitingBody;
        connect(waiting, &WaitingBody::retryRequested, m_state, &GetOrderState::retry);
        body = waiting;
        break;
    }
    case GetOrderState::Phase::Failed: {
        QLabel *error = textLabel(m_state->errorMessage(), TextStyle::BodySmall);
        error->setObjectName(QStringLiteral("orderError"));
        error->setAlignment(Qt::AlignCenter);
        error->setWordWrap(true);
        body = centred(error, true);
        break;
    }
    // The state stores the order before it sets this phase, which is what makes the dereference
    // valid.
    case GetOrderState::Phase::Shown:
        body = orderBody(*m_state->order());
        break;
    }
    // Asked before the old body is hidden, because hiding a widget that has the focus moves the
    // focus elsewhere. The payment button gets it back below, so a keyboard user does not lose the
    // place when the order is drawn again.
    const bool hadFocus = m_body && m_body->isAncestorOf(focusWidget());
    if (m_body) {
        m_bodyLayout->removeWidget(m_body);
        // Hidden at once because deleteLater() acts only when control is back in the event loop. A
        // direct delete could destroy the spinner while its own retry signal is still on the call
        // stack.
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = body;
    m_bodyLayout->addWidget(body);
    if (hadFocus && m_payment)
        m_payment->setFocus();
}

// Makes the whole column anew from the order at each call and points m_payment at the new button.
// The caller owns the returned scroll area until it joins the body layout.
QWidget *GetOrder::orderBody(const OrderData &order) {
    namespace fp = LORVANS_UNITY_ID;
    const S &s = S::of(this);
    const QString currency = order.currency();
    const CentredColumn page =
        centredColumn(QStringLiteral("orderBody"), kMaxWidth, QMargins(16, 16, 16, 16), 6);
    QVBoxLayout *column = page.column;

    // 1. The order number and its copy button.
    column->addWidget(fp::heading(s.order_number()));
    auto *numberRow = new QHBoxLayout;
    QLabel *number = fp::line(order.uuid(), QStringLiteral("orderNumber"));
    number->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A wrapping label next to a stretch is laid out narrow and would cut the number in two;
    // the number fits on one line down to the narrowest window.
    number->setWordWrap(false);
    QToolButton *copy =
        AppBar::iconButton(QStringLiteral("content_copy"), QStringLiteral("copyOrderNumber"), s.copy(), 18);
    // Focus by Tab and by click, which the tab chain at the end of this method counts on.
    copy->setFocusPolicy(Qt::StrongFocus);
    connect(copy, &QToolButton::clicked, m_state, &GetOrderState::copyNumber);
    // The copy button right after the number.
    numberRow->addWidget(number);
    numberRow->addWidget(copy);
    numberRow->addStretch(1);
    column->addLayout(numberRow);

    // 2. The buyer.
    column->addSpacing(10);
    column->addWidget(fp::heading(s.user()));
    column->addWidget(fp::line(order.user().name(), QStringLiteral("orderUser")));
    column->addWidget(fp::line(s.region() + order.user().country(), QStringLiteral("orderRegion")));

    // 3. The platform.
    column->addSpacing(10);
    column->addWidget(fp::heading(s.platform()));
    // A fixed text, not a value read from the order.
    column->addWidget(fp::line(QStringLiteral("WIN"), QStringLiteral("orderPlatform")));

    // 4. The goods.
    column->addSpacing(10);
    column->addWidget(fp::heading(s.goods()));
    for (const OrderItem &item : order.items())
        column->addWidget(fp::goodsRow(item, currency));

    // 5. The total.
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    auto *totalRow = new QHBoxLayout;
    totalRow->addWidget(fp::heading(s.total()), 1);
    QLabel *total = fp::heading(order.totalAmount().withSign(currency));
    total->setObjectName(QStringLiteral("orderTotal"));
    // heading() wraps; the amount has to stay on one line beside its stretched caption.
    total->setWordWrap(false);
    totalRow->addWidget(total);
    column->addLayout(totalRow);

    // 6. The purchase terms.
    column->addSpacing(10);
    auto *terms = new QLabel;
    terms->setObjectName(QStringLiteral("orderTerms"));
    terms->setTextFormat(Qt::RichText);
    terms->setWordWrap(true);
    terms->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    terms->setFont(Theme::darkThemeData().font(TextStyle::BodyLarge));
    // The sentence is joined from translated pieces in a fixed order. As the label reads rich
    // text, the plain pieces are escaped and the two anchors are the only markup.
    terms->setText(s.rule_order_lic().toHtmlEscaped() +
                   fp::termsLink(QStringLiteral("license"), s.license_agreement()) +
                   s.and_().toHtmlEscaped() + fp::termsLink(QStringLiteral("offer"), s.offer()));
    // Anything but "offer" opens the licence agreement, so a third link needs a case of its own.
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
    // being awaited.
    connect(terms, &QLabel::linkActivated, this, [](const QString &link) {
        openTerms(link == u"offer" ? GetOrderState::Terms::Offer : GetOrderState::Terms::LicenseAgreement);
    });
    column->addWidget(terms);

    // 7. The payment button.
    column->addSpacing(10);
    m_payment = new SimpleButton(
        s.payment() + u' ' + order.totalAmount().withSign(currency), [this] { pay(); }, 200, 45, 20);
    m_payment->setObjectName(QStringLiteral("payment"));
    column->addWidget(m_payment, 0, Qt::AlignHCenter);
    column->addStretch();

    // setTabOrder() needs both widgets of a pair in the same window, so the chain is set after all
    // three have joined the column.
    setTabOrder(copy, terms);
    setTabOrder(terms, m_payment);
    return page.scroll;
}

void GetOrder::pay() {
    // One payment page at a time, however often the button is pressed.
    if (m_paying || !m_state->order())
        return;
    m_paying = true;
    // With this screen as the context, the callback is not run if the screen is deleted before the
    // payment ends.
    QCoro::connect(openPayment(m_state->order()->uuid()), this, [this](const QVariant &result) {
        // Cleared whatever the result, so a payment left unfinished can be started again.
        m_paying = false;
        Router *router = Router::instance();
        // Leaving the payment can give an empty result, and toBool() would also accept other
        // types, such as a non-empty string, hence the type test. The screen must be the current
        // one because pop() would otherwise close a different page.
        if (router && result.typeId() == QMetaType::Bool && result.toBool() &&
            router->currentScreen() == this)
            router->pop(true);
    });
}

// Static, so nothing of the screen is touched after the wait for the stored language, during which
// the screen may have been closed.
QCoro::Task<> GetOrder::openTerms(GetOrderState::Terms terms) {
    const QString language = co_await LocaleProvider::getLocale();
    co_await openStaticPage(GetOrderState::termsPageId(terms, language));
}

// Gives the value the screen was popped with: true after a confirmed payment. Without a router the
// result is empty, so callers should test for true rather than for any answer.
QCoro::Task<QVariant> openOrder() {
    Router *router = Router::instance();
    if (!router)
        co_return QVariant();
    const QString routeName = QStringLiteral("GetOrder");
    QCoro::Task<QVariant> pushing = router->pushScreen(new GetOrder, routeName);
    co_return co_await pushing;
}
