/*
 * Shows how the payment of one order stands while its state object does the work. The state emits
 * changed(), and showState() turns the phase and the app's activity into visible or hidden
 * widgets; the link asks the state to open the payment page again. On paymentConfirmed, close()
 * pops the page with true, which openPayment() returns to its caller. leave() is called on the
 * state whichever way the page ends.
 */
#include "WebPaymentPage.h"

#include "WebPaymentPageState.h"
#include "common/AppActivity.h"
#include "generated/S.h"
#include "main/Router.h"
#include "pages/common/CentredColumn.h"
#include "pages/common/Labels.h"
#include "pages/common/ShopPages.h"
#include "theme/AppBar.h"
#include "theme/IconLabel.h"
#include "theme/Icons.h"
#include "theme/SnackBar.h"
#include "theme/Spinner.h"

#include <QFocusEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int paymentMaxWidth = 800;
constexpr int paymentAwayIconSize = 64;

// A text with a link that Tab lands on the link itself, so Enter follows it at once
// (a plain label takes a second Tab to reach its first link).
class PaymentLinkLabel final : public QLabel {
protected:
    void focusInEvent(QFocusEvent *event) override {
        QLabel::focusInEvent(event);
        // From the start each time: the link left last time is no "next" one.
        if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) {
            setSelection(0, 0);
            // Moves on to the first link inside the label. The argument is true for Shift+Tab as
            // well, since after the reset there is no earlier link to step back to. Focus by mouse
            // skips this branch.
            focusNextPrevChild(true);
        }
    }
};
} // namespace

WebPaymentPage::WebPaymentPage(const QString &orderId, QWidget *parent)
    : Screen(parent)
    , m_state(
          new WebPaymentPageState(orderId, AppActivity::current(), WebPaymentPageState::pollInterval(), this))
    , m_bar(new AppBar(this))
    , m_status(textLabel(QString(), TextStyle::TitleMedium))
    , m_reopen(new PaymentLinkLabel)
    , m_awayIcon(new IconLabel(QStringLiteral("open_in_browser"), Theme::darkThemeData().secondary,
                               paymentAwayIconSize))
    , m_error(textLabel(QString(), TextStyle::BodySmall))
    , m_spinner(new Spinner) {
    setObjectName(QStringLiteral("WebPaymentPage"));
    showNotices(m_state, this);

    m_status->setObjectName(QStringLiteral("paymentStatus"));
    m_status->setWordWrap(true);
    m_status->setAlignment(Qt::AlignCenter);
    m_error->setObjectName(QStringLiteral("paymentError"));
    m_error->setWordWrap(true);
    m_error->setAlignment(Qt::AlignCenter);
    // Our own texts around the link, so rich text; each part escaped all the same.
    m_reopen->setObjectName(QStringLiteral("paymentReopen"));
    m_reopen->setTextFormat(Qt::RichText);
    m_reopen->setWordWrap(true);
    m_reopen->setAlignment(Qt::AlignCenter);
    m_reopen->setFont(Theme::darkThemeData().font(TextStyle::BodyLarge));
    m_reopen->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    m_reopen->setFocusPolicy(Qt::StrongFocus);
    // The handler does not look at the href, so a second link in this label would also reopen the
    // payment.
    connect(m_reopen, &QLabel::linkActivated, m_state, &WebPaymentPageState::reopen);
    m_awayIcon->setObjectName(QStringLiteral("paymentAwayIcon"));
    m_awayIcon->setAlignment(Qt::AlignCenter);
    m_spinner->setObjectName(QStringLiteral("paymentSpinner"));

    const CentredColumn page =
        centredColumn(QStringLiteral("paymentScroll"), paymentMaxWidth, QMargins(24, 24, 24, 24), 20);
    QVBoxLayout *col = page.column;
    // This stretch and the one at the end keep whatever is visible in the middle; hidden widgets
    // take no room in the layout.
    col->addStretch();
    col->addWidget(m_status);
    col->addWidget(m_reopen);
    col->addWidget(m_awayIcon, 0, Qt::AlignHCenter);
    col->addWidget(m_error);
    col->addWidget(m_spinner, 0, Qt::AlignHCenter);
    col->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(page.scroll, 1);

    // Both signals are connected before start(), so nothing published while the state starts is
    // lost. rebuild() then fills in the texts and draws the current phase.
    connect(m_state, &WebPaymentPageState::changed, this, &WebPaymentPage::showState);
    connect(m_state, &WebPaymentPageState::paymentConfirmed, this, &WebPaymentPage::close);
    m_state->start();
    rebuild();
}

QString WebPaymentPage::orderId() const {
    return m_state->orderId();
}

QString WebPaymentPage::statusText() const {
    // isHidden() reads the widget's own flag, so the answer is right even while the page itself is
    // not on screen, where isVisible() would be false.
    return m_status->isHidden() ? QString() : m_status->text();
}

QString WebPaymentPage::errorText() const {
    return m_error->isHidden() ? QString() : m_error->text();
}

void WebPaymentPage::rebuild() {
    const S &s = S::of(this);
    m_bar->setTitle(s.payment());
    // The link's words stay together on one line.
    m_reopen->setText(
        s.if_you_closed_payment_page().toHtmlEscaped() + QStringLiteral("<a href=\"#reopen\">") +
        s.click_here().toHtmlEscaped().replace(u' ', QStringLiteral("&nbsp;")) + QStringLiteral("</a>"));
    showState();
}

// Sets all the widgets from the state at each call, so calls may repeat in any order. Creating
// shows the spinner alone. Waiting in the active app shows status, link and spinner; Confirming
// drops the link. If the app is inactive in either phase, the status text changes and the icon
// replaces link and spinner. Failed and AddressRefused show only the error.
void WebPaymentPage::showState() {
    using Phase = WebPaymentPageState::Phase;
    const S &s = S::of(this);
    const Phase phase = m_state->phase();
    const bool waiting = phase == Phase::Waiting || phase == Phase::Confirming;
    const bool away = waiting && !m_state->active();
    QString error;
    if (phase == Phase::Failed)
        error = m_state->errorMessage();
    else if (phase == Phase::AddressRefused)
        error = s.payment_url_refused();

    m_status->setText(away ? s.waiting_for_app_return() : s.waiting_payment_confirmation());
    m_status->setVisible(waiting);
    m_reopen->setVisible(phase == Phase::Waiting && !away);
    m_awayIcon->setVisible(away);
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
    m_spinner->setVisible(phase == Phase::Creating || (waiting && !away));
}

void WebPaymentPage::goBack() {
    // The state is told first, while the page certainly still exists.
    m_state->leave();
    Screen::goBack();
}

void WebPaymentPage::close() {
    Router *router = Router::instance();
    // pop() removes the top screen, so without this test a confirmation arriving while another
    // page is on top would close that page instead.
    if (!router || router->currentScreen() != this)
        return;
    m_state->leave();
    router->pop(true);
}

// Pushes the payment page and gives the value it was popped with. The id is taken by value because
// a coroutine can outlive its caller's argument. An empty result means no router, or that this
// order's page is already in front; neither is a confirmation, so callers must look for true.
QCoro::Task<QVariant> openPayment(QString orderId) {
    Router *router = Router::instance();
    if (!router)
        co_return QVariant();
    // A second press while the first one's page comes up makes no second payment.
    if (auto *shown = qobject_cast<WebPaymentPage *>(router->currentScreen());
        shown && shown->orderId() == orderId)
        co_return QVariant();
    // The router may delete the page during the wait below; the QPointer turns null then and the
    // last step is skipped.
    QPointer<WebPaymentPage> page = new WebPaymentPage(orderId);
    const QString routeName = QStringLiteral("WebPaymentPage");
    QCoro::Task<QVariant> pushing = router->pushScreen(page, routeName);
    const QVariant result = co_await pushing;
    // The page stops itself when it is left or confirmed; dropped with the whole stack
    // (a new location), it stops here, before it is deleted.
    if (page)
        page->state()->leave();
    co_return result;
}
