/*
 * Sends one request and shows a single child widget that follows the answer: a waiting body, the
 * widget made by the content callback, the sign-in screen or an error text. The constructor
 * connects onState before it adds the request, and onState swaps the child through showOnly. A
 * retry from the waiting body adds the stored request again, which leads back through onState.
 */
#include "AccountGate.h"

#include "api/ApiGetBloc.h"
#include "pages/account/Login.h"
#include "pages/common/Labels.h"
#include "pages/common/WaitingBody.h"

#include <QLabel>
#include <QVBoxLayout>

AccountGate::AccountGate(const ApiGetEvent &request, Content content, QWidget *parent)
    : AccountGate(request, std::move(content), {401}, parent) {}

AccountGate::AccountGate(const ApiGetEvent &request, Content content, QList<int> signedOutStatuses,
                         QWidget *parent)
    : Screen(parent)
    , m_bloc(new ApiGetBloc(this))
    , m_request(request)
    , m_content(std::move(content))
    , m_signedOut(std::move(signedOutStatuses)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(m_bloc, &ApiBloc::stateChanged, this, &AccountGate::onState);
    showOnly(waitingBody());
    m_bloc->add(request);
}

QWidget *AccountGate::waitingBody() {
    auto *waiting = new WaitingBody;
    connect(waiting, &WaitingBody::retryRequested, this, [this] { m_bloc->add(m_request); });
    return waiting;
}

void AccountGate::showOnly(QWidget *widget) {
    if (m_current) {
        // Deletion is deferred because the old widget may still be in the middle of emitting the
        // signal that led here; hiding it takes it off the screen at once.
        m_current->hide();
        m_current->deleteLater();
    }
    m_current = widget;
    layout()->addWidget(widget);
    widget->show();
    setFocusProxy(widget->focusProxy() ? widget->focusProxy() : widget);
}

void AccountGate::onState(const ApiState &state) {
    switch (state.kind()) {
    case ApiState::Kind::Await:
        // A waiting body already on show is kept, so a retry doesn't replace the widget that asked
        // for it.
        if (!qobject_cast<WaitingBody *>(m_current))
            showOnly(waitingBody());
        return;
    case ApiState::Kind::Successful:
        showOnly(m_content(state));
        return;
    case ApiState::Kind::Error: {
        const ApiErrorState &error = *state.get<ApiErrorState>();
        // Tested before the status, so the content callback must also cope with an error state.
        if (error.unreadAnswer) {
            showOnly(m_content(state));
            return;
        }
        if (error.statusCode && m_signedOut.contains(*error.statusCode)) {
            showOnly(new Login);
            emit signInShown();
            return;
        }
        // Without an answer there is no status to show.
        const QString status =
            error.statusCode ? QStringLiteral(" | ") + QString::number(*error.statusCode) : QString();
        QLabel *text = textLabel(error.message + status, TextStyle::BodyLarge);
        text->setObjectName(QStringLiteral("gateError"));
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        showOnly(centred(text, true));
        return;
    }
    default:
        return;
    }
}

void AccountGate::rebuild() {
    if (auto *screen = qobject_cast<Screen *>(m_current))
        screen->rebuild();
}
