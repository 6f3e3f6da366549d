/*
 * Runs two independent request machines, one that has a code sent and one that checks it, and
 * turns their states into the flags and signals the page works with. requestCode() feeds the first
 * and onSendState() reports it through sendChanged; submit() feeds the second and onCheckState()
 * updates the flags, emits changed and, on success, verified or tokenReceived. The flow picks the
 * endpoints and, for sending, the kind of machine. The resend countdown runs beside both and does
 * not depend on how the request ends.
 */
#include "CodePageState.h"

#include "api/ApiGetBloc.h"
#include "api/ApiPostBloc.h"
#include "api/ExceptionText.h"
#include "api/endpoints/User.h"
#include "generated/S.h"
#include "main/LocaleProvider.h"
#include "pages/account/ParseError.h"

SecondTicker::SecondTicker(QObject *parent)
    : ResendTicker(parent) {
    m_timer.setInterval(1000);
    // Signal to signal: each timeout is passed on as a tick, so the countdown code never sees the
    // timer.
    connect(&m_timer, &QTimer::timeout, this, &ResendTicker::tick);
}

CodePageState::CodePageState(Flow flow, const QString &contact, QObject *parent)
    : ScreenState(parent)
    , m_flow(flow)
    , m_contact(contact)
    , m_sendBloc(flow == Flow::Verify ? static_cast<ApiBloc *>(new ApiGetBloc(this))
                                      : static_cast<ApiBloc *>(new ApiPostBloc(this)))
    , m_checkBloc(new ApiPostBloc(this))
    , m_ticker(new SecondTicker(this)) {
    connect(m_sendBloc, &ApiBloc::stateChanged, this, &CodePageState::onSendState);
    connect(m_checkBloc, &ApiBloc::stateChanged, this, &CodePageState::onCheckState);
    connect(m_ticker, &ResendTicker::tick, this, &CodePageState::onTick);
}

// The machines abort what they still run when they go with this object.
CodePageState::~CodePageState() = default;

// A null ticker, or a call while the present one runs, changes nothing, and the caller then still
// owns what it passed. Once accepted, the ticker belongs to this object, and deleting the old one
// also drops its connection to onTick().
void CodePageState::setTicker(ResendTicker *ticker) {
    if (!ticker || m_ticker->isActive())
        return;
    delete m_ticker;
    m_ticker = ticker;
    m_ticker->setParent(this);
    connect(m_ticker, &ResendTicker::tick, this, &CodePageState::onTick);
}

// The comparison is exact and case-sensitive. Being static, it has no widget to hand to S::of()
// and passes null.
QString CodePageState::getMessage(const QString &word) {
    const S &s = S::of(nullptr);
    if (word == u"anonymous")
        return s.anonymous();
    if (word == u"code_no_found")
        return s.code_no_found();
    if (word == u"successfully")
        return s.successfully();
    return {};
}

// Derived from the machine on each call rather than stored, so it cannot drift from it. Whatever
// is not initial, awaiting or an error counts as sent.
CodePageState::Sending CodePageState::sending() const {
    switch (m_sendBloc->state().kind()) {
    case ApiState::Kind::Initial:
        return Sending::NotAsked;
    case ApiState::Kind::Await:
        return Sending::Sending;
    case ApiState::Kind::Error:
        return Sending::Failed;
    default:
        return Sending::Sent;
    }
}

QString CodePageState::sendError() const {
    const auto *error = m_sendBloc->state().get<ApiErrorState>();
    return error ? error->message : QString();
}

void CodePageState::requestCode() {
    const QString lang = LocaleProvider::shared().locale();
    // The casts rely on the constructor having chosen the machine by the same flow: GET for
    // Verify, POST for Forgot. A change to one place must be made in the other too.
    if (m_flow == Flow::Verify)
        static_cast<ApiGetBloc *>(m_sendBloc)->add(Endpoints::User::sendVerifyCode(m_contact, lang));
    else
        static_cast<ApiPostBloc *>(m_sendBloc)->add(Endpoints::User::sendForgotCode(m_contact, lang));
}

void CodePageState::codeChanged(const QString &code) {
    // Five characters clear the error and stop here; the sixth sends the code off without Enter.
    if (code.size() < kCodeLength) {
        m_codeRefused = false;
        emit changed();
        return;
    }
    submit(code);
}

void CodePageState::submit(const QString &code) {
    // The cells are disabled while a check runs; this holds for keys that still arrive.
    if (!m_idle || code.size() != kCodeLength)
        return;
    m_codeRefused = true;
    if (m_flow == Flow::Verify)
        m_checkBloc->add(Endpoints::User::checkVerifyCode(code));
    else
        m_checkBloc->add(Endpoints::User::checkForgotCode(code, m_contact));
}

void CodePageState::resend() {
    if (m_resendTimer != 0)
        return;
    // Set before the request goes out, so a second call finds a nonzero timer and returns. The
    // countdown is not reset if sending fails.
    m_resendTimer = kResendSeconds;
    m_ticker->start();
    emit changed();
    requestCode();
}

void CodePageState::onTick() {
    // From 60, the first tick gives 59 and the 59th gives 1; the 60th finds 1, sets 0 and stops
    // the ticker. The link is thus back after 60 ticks, and the value never goes below zero.
    if (m_resendTimer < 2) {
        m_resendTimer = 0;
        m_ticker->stop();
    } else {
        --m_resendTimer;
    }
    emit changed();
}

void CodePageState::onSendState(const ApiState &state) {
    // The address is stored before sendChanged goes out, because the page reads it while handling
    // that signal. A failed send leaves the earlier address as it was.
    if (const auto *ok = state.get<ApiSuccessfulState>())
        m_hiddenMail = ok->json.value(QStringLiteral("email")).toString();
    emit sendChanged();
}

void CodePageState::onCheckState(const ApiState &state) {
    switch (state.kind()) {
    case ApiState::Kind::Await:
        m_idle = false;
        m_codeRefused = false;
        emit changed();
        break;
    case ApiState::Kind::Error: {
        const ApiErrorState *error = state.get<ApiErrorState>();
        // The word is set before changed is emitted, since the page asks for validatorMessage() in
        // its slot. It stays after later checks; codeRefused() tells whether it applies.
        m_ons = ParseError(error->message).info();
        m_codeRefused = true;
        m_idle = true;
        // No answer at all (the connection): the cells say nothing about why, so the
        // transport's text is told as a request failure is.
        if (!error->statusCode)
            tell(error->message, 4);
        emit changed();
        break;
    }
    case ApiState::Kind::Successful: {
        m_idle = true;
        m_codeRefused = false;
        const QJsonValue token = state.get<ApiSuccessfulState>()->json.value(QStringLiteral("data"));
        // The form is redrawn as idle first, and only then does a signal below let a page move on.
        emit changed();
        if (m_flow == Flow::Verify) {
            emit verified();
        } else if (token.isString() && !token.toString().isEmpty()) {
            emit tokenReceived(token.toString());
        } else {
            // Without a token the new password could never be set: say so rather than
            // open a form that must fail.
            tell(ExceptionText::transportText(TransportErrorKind::badResponse), 4);
        }
        break;
    }
    default:
        break;
    }
}
