/*
 * Starts the server report of an error state and writes states to a debug stream. The printed form
 * shows the content of successes and errors and just the name of the other states.
 */
#include "ApiState.h"

#include "ErrorLog.h"

#include <QDebug>
#include <QJsonDocument>

QCoro::Task<> ApiErrorState::sendStateLog() const {
    // Not a coroutine itself: the log gets a copy, so this state may go away at once.
    return ErrorLog::send(*this);
}

QDebug operator<<(QDebug debug, const ApiState &state) {
    // Restores the caller's spacing, which nospace() changes.
    QDebugStateSaver saver(debug);
    debug.nospace();
    switch (state.kind()) {
    case ApiState::Kind::Initial:
        debug << "ApiInitial";
        break;
    case ApiState::Kind::Await:
        debug << "ApiAwaitState";
        break;
    case ApiState::Kind::Successful:
        // get() cannot be null here, as kind() is the index of the variant's current member.
        debug << "ApiSuccessfulState("
              << QJsonDocument(state.get<ApiSuccessfulState>()->json).toJson(QJsonDocument::Compact) << ')';
        break;
    // A message x with status 404 prints as ApiErrorState("x", 404); "no status" stands for a
    // failure without an HTTP answer.
    case ApiState::Kind::Error: {
        const ApiErrorState *e = state.get<ApiErrorState>();
        debug << "ApiErrorState(" << e->message << ", ";
        if (e->statusCode)
            debug << *e->statusCode;
        else
            debug << "no status";
        if (e->unreadAnswer)
            debug << ", unread answer " << QJsonDocument(*e->unreadAnswer).toJson(QJsonDocument::Compact);
        debug << ')';
        break;
    }
    case ApiState::Kind::LoginSuccessful:
        debug << "ApiLoginSuccessfulState";
        break;
    case ApiState::Kind::RegisterSuccessful:
        debug << "ApiRegisterSuccessfulState";
        break;
    }
    return debug;
}
