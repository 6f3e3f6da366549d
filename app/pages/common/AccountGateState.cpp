/*
 * Reduces the states of an ApiGetBloc to four phases that a gate can display. load() only queues
 * the stored request; the outcome comes back through onState(), which sets the phase and its data
 * before emitting changed(), so listeners read matching values.
 */
#include "AccountGateState.h"

#include "api/ApiGetBloc.h"

AccountGateState::AccountGateState(const ApiGetEvent &request, QList<int> signedOutStatuses, QObject *parent)
    : ScreenState(parent)
    , m_bloc(new ApiGetBloc(this))
    , m_request(request)
    , m_signedOut(std::move(signedOutStatuses)) {
    connect(m_bloc, &ApiBloc::stateChanged, this, &AccountGateState::onState);
}

void AccountGateState::load() {
    m_bloc->add(m_request);
}

void AccountGateState::onState(const ApiState &state) {
    switch (state.kind()) {
    case ApiState::Kind::Await:
        m_phase = Phase::Waiting;
        break;
    case ApiState::Kind::Successful:
        m_phase = Phase::Answered;
        m_answer = state;
        break;
    case ApiState::Kind::Error: {
        const ApiErrorState &error = *state.get<ApiErrorState>();
        // Tested before the status, so an unread answer counts as Answered even when its status is
        // in m_signedOut.
        if (error.unreadAnswer) {
            m_phase = Phase::Answered;
            m_answer = state;
            break;
        }
        if (error.statusCode && m_signedOut.contains(*error.statusCode)) {
            m_phase = Phase::SignedOut;
            break;
        }
        // Without an answer there is no status to show.
        const QString status =
            error.statusCode ? QStringLiteral(" | ") + QString::number(*error.statusCode) : QString();
        m_phase = Phase::Failed;
        m_errorText = error.message + status;
        break;
    }
    default:
        // Other kinds leave the phase as it was and emit nothing.
        return;
    }
    emit changed();
}
