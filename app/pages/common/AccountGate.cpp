/*
 * Keeps one widget at a time in a single layout, chosen by the phase its state controller reports.
 * The constructor connects to the controller, shows the spinner and only then starts the request.
 * Later phase changes arrive in onChanged, which picks the widget and passes it to showOnly to
 * take the old one's place. A retry, or a sign-in when the caller asked for it, calls load again
 * and the same path repeats.
 */
#include "AccountGate.h"

#include "AccountGateState.h"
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
    , m_state(new AccountGateState(request, std::move(signedOutStatuses), this))
    , m_content(std::move(content)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(m_state, &AccountGateState::changed, this, &AccountGate::onChanged);
    // Needs the layout made above, since showOnly adds to it, and comes before load so that a
    // phase change finds a widget in place.
    showOnly(waitingBody());
    m_state->load();
}

QWidget *AccountGate::waitingBody() {
    auto *waiting = new WaitingBody;
    connect(waiting, &WaitingBody::retryRequested, m_state, &AccountGateState::load);
    return waiting;
}

void AccountGate::showOnly(QWidget *widget) {
    if (m_current) {
        m_current->hide();
        // Not deleted at once, because the call can come from a signal of this very widget, such
        // as the spinner's retry.
        m_current->deleteLater();
    }
    m_current = widget;
    layout()->addWidget(widget);
    widget->show();
    // Focus given to the gate goes to the widget shown, or straight to the one it forwards to
    // itself.
    setFocusProxy(widget->focusProxy() ? widget->focusProxy() : widget);
}

void AccountGate::onChanged() {
    switch (m_state->phase()) {
    case AccountGateState::Phase::Waiting:
        // A spinner already on show is kept; a new one is made only when leaving another phase.
        if (!qobject_cast<WaitingBody *>(m_current))
            showOnly(waitingBody());
        return;
    case AccountGateState::Phase::Answered:
        // Runs for each answer, so a repeated load builds new content instead of updating the old.
        showOnly(m_content(m_state->answer()));
        return;
    case AccountGateState::Phase::SignedOut: {
        auto *login = new Login;
        if (m_asksAgainOnSignIn) {
            login->setStaysOnSignIn(true);
            // After the login's own turn, since the answer replaces it.
            connect(login, &Login::signedIn, m_state, &AccountGateState::load, Qt::QueuedConnection);
        }
        showOnly(login);
        emit signInShown();
        return;
    }
    case AccountGateState::Phase::Failed: {
        QLabel *text = textLabel(m_state->errorText(), TextStyle::BodyLarge);
        text->setObjectName(QStringLiteral("gateError"));
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        showOnly(centred(text, true));
        return;
    }
    }
}

void AccountGate::rebuild() {
    // The cast gives null for a widget that is not a Screen, which is then left as it is.
    if (auto *screen = qobject_cast<Screen *>(m_current))
        screen->rebuild();
}
