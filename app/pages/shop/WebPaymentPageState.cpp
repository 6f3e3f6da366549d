/*
 * Two request machines, a timer and the application's activity signal all end up in one small set
 * of flags, and the page is told through changed() to read them again. start() posts the creation
 * and, if the application is active, starts the timer; the creation's answer picks the phase and
 * may open the browser, while each tick posts a capture question. The two paths run side by side,
 * so a failed creation does not end the polling. A "succeeded" capture or leave() ends it for
 * good.
 */
#include "WebPaymentPageState.h"

#include "api/ApiPostBloc.h"
#include "api/endpoints/Shop.h"
#include "common/AppActivity.h"
#include "common/FilePrivate.h"
#include "common/Log.h"
#include "facilities/Facilities.h"
#include "facilities/UrlLauncher.h"
#include "generated/S.h"
#include "records/PaymentCapture.h"
#include "records/PaymentModel.h"

namespace {
namespace LORVANS_UNITY_ID {

int pollIntervalMs = WebPaymentPageState::kPollIntervalMs;

// The address comes from the server: only a web page reaches the browser, never a local
// file, a script or a program behind a custom scheme.
bool isWebPage(const QUrl &url) {
    // mailto is turned down here on top of the launcher's own test, since it names no web page.
    return isLaunchableUrl(url) && url.scheme().toLower() != u"mailto";
}

} // namespace LORVANS_UNITY_ID
} // namespace

bool WebPaymentPageState::isConfirmationRefusal(const QString &message) {
    // The match is exact: a message with other spacing or letter case counts as an ordinary
    // failure and leads to Phase::Failed.
    return message == u"{error: 'confirmation'}" || message == u"{error: confirmation}";
}

int WebPaymentPageState::pollInterval() {
    return LORVANS_UNITY_ID::pollIntervalMs;
}

void WebPaymentPageState::setPollInterval(int ms) {
    // Zero or less puts the default back, so setPollInterval(0) gives 5000; a QTimer at 0 would
    // fire on every pass of the event loop.
    LORVANS_UNITY_ID::pollIntervalMs = ms > 0 ? ms : kPollIntervalMs;
}

WebPaymentPageState::WebPaymentPageState(QString orderId, AppActivity &activity, int pollIntervalMs,
                                         QObject *parent)
    : ScreenState(parent)
    , m_orderId(std::move(orderId))
    , m_activity(&activity)
    , m_creation(new ApiPostBloc(this))
    , m_capture(new ApiPostBloc(this))
    , m_active(activity.isActive()) {
    // The interval is fixed here, so a later setPollInterval() does not reach a page that already
    // exists.
    m_timer.setInterval(pollIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &WebPaymentPageState::sendCapture);
    connect(m_creation, &ApiBloc::stateChanged, this, &WebPaymentPageState::onCreation);
    connect(m_capture, &ApiBloc::stateChanged, this, &WebPaymentPageState::onCapture);
    connect(&activity, &AppActivity::activeChanged, this, &WebPaymentPageState::onActivity);
}

bool WebPaymentPageState::captureInFlight() const {
    // Read from the machine's own state, so there is no flag that a failed request could leave
    // set.
    return m_capture->state().is<ApiAwaitState>();
}

void WebPaymentPageState::start() {
    if (m_started || m_left)
        return;
    m_started = true;
    m_creation->add(Endpoints::Shop::createPayment(m_orderId));
    // Polling does not wait for the creation's answer: at the default interval the first question
    // goes out 5 seconds from now.
    if (m_active)
        startPolling();
}

void WebPaymentPageState::reopen() {
    // Only Waiting guarantees an accepted address in m_url.
    if (!m_left && m_phase == Phase::Waiting)
        launch();
}

void WebPaymentPageState::leave() {
    if (m_left)
        return;
    // The flag also covers what the disconnects below cannot reach: the launch callback, which
    // tests it before it reports an error.
    m_left = true;
    stopPolling();
    // Answers still to come (and the request under way, aborted when the machines go with
    // the page) find nobody listening.
    disconnect(m_creation, nullptr, this, nullptr);
    disconnect(m_capture, nullptr, this, nullptr);
    // The activity object is not owned and may be gone first; the QPointer then reads null.
    if (m_activity)
        disconnect(m_activity, nullptr, this, nullptr);
}

void WebPaymentPageState::startPolling() {
    // Starting a running timer would start its interval again.
    if (!m_timer.isActive())
        m_timer.start();
}

void WebPaymentPageState::stopPolling() {
    m_timer.stop();
}

void WebPaymentPageState::sendCapture() {
    // One question at a time: against a slow server the ticks would pile them up.
    if (m_left || m_confirmed || captureInFlight())
        return;
    m_capture->add(Endpoints::Shop::capturePayment(m_orderId));
}

void WebPaymentPageState::launch() {
    // The text is fetched now and copied into the callback, which runs once the launcher has
    // answered.
    const QString error = S::of(nullptr).error();
    QCoro::connect(Facilities::urlLauncher().launch(m_url), this, [this, error](bool launched) {
        if (!launched && !m_left)
            tell(error, 4);
    });
}

void WebPaymentPageState::onActivity(bool active) {
    // A repeated signal with the same value would only cause a needless changed(). Before start()
    // a real change is just remembered, and start() reads it.
    if (m_left || active == m_active)
        return;
    m_active = active;
    // The first question after a return goes one interval later.
    if (active && m_started && !m_confirmed)
        startPolling();
    else
        stopPolling();
    emit changed();
}

void WebPaymentPageState::onCreation(const ApiState &state) {
    switch (state.kind()) {
    case ApiState::Kind::Await:
        m_phase = Phase::Creating;
        break;
    case ApiState::Kind::Successful: {
        // A success without a PaymentModel leaves the phase as it was and signals nothing.
        const PaymentModel *answer = state.answer<PaymentModel>();
        if (!answer)
            return;
        m_url = QUrl(answer->data().paymentUrl());
        if (!LORVANS_UNITY_ID::isWebPage(m_url)) {
            // Only the scheme is logged, cut to 20 characters, and not the address itself.
            qCInfo(lcShop, "payment address of order %s not opened (scheme \"%s\")",
                   qUtf8Printable(m_orderId), qUtf8Printable(m_url.scheme().left(20)));
            // Cleared so that paymentUrl() gives an accepted address or none, not the refused one.
            m_url = QUrl();
            m_phase = Phase::AddressRefused;
            break;
        }
        m_phase = Phase::Waiting;
        // A second successful state does not open the browser again; after the first time only
        // reopen() does.
        if (!m_opened) {
            m_opened = true;
            launch();
        }
        break;
    }
    case ApiState::Kind::Error: {
        const QString message = state.get<ApiErrorState>()->message;
        if (isConfirmationRefusal(message)) {
            m_phase = Phase::Confirming;
            // Asked straight away, even while the application is inactive and the timer stands
            // still; sendCapture() drops it if a question is already under way.
            sendCapture();
        } else {
            m_phase = Phase::Failed;
            m_error = message;
        }
        break;
    }
    default:
        return;
    }
    emit changed();
}

void WebPaymentPageState::onCapture(const ApiState &state) {
    // Failures and answers other than "succeeded" are silent; polling goes on.
    if (const PaymentCapture *answer = state.answer<PaymentCapture>(); answer && answer->succeeded()) {
        if (m_confirmed)
            return;
        // Set before the signals, so listeners to either one already find confirmed() true, and a
        // later return to the application does not start the timer again.
        m_confirmed = true;
        stopPolling();
        emit changed();
        emit paymentConfirmed();
        return;
    }
    // Sent for the await state and for failures too, as captureInFlight() may have changed.
    emit changed();
}
