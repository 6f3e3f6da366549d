/*
 * Sends one request through an object it owns, waits in a coroutine until that ends in success or
 * error, and returns either the id or a notice.
 */
#include "OwnId.h"

#include "api/ApiGetBloc.h"
#include "api/endpoints/User.h"
#include "common/Log.h"
#include "generated/S.h"
#include "records/MyAccount.h"

#include <QCoro/QCoroSignal>
#include <memory>

QCoro::Task<Result<QString, Notice>> askOwnId() {
    const auto bloc = std::make_unique<ApiGetBloc>();
    bloc->add(Endpoints::User::my());
    ApiState state = bloc->state();
    // The state is read once before waiting, so a finished request is not waited for; intermediate
    // states go round again.
    while (!state.is<ApiSuccessfulState>() && !state.is<ApiErrorState>())
        state = co_await qCoro(bloc.get(), &ApiBloc::stateChanged);
    // An unreadable answer goes on to the next check, which gives the general text.
    if (const auto *error = state.get<ApiErrorState>(); error && !error->unreadAnswer)
        co_return Unexpected(Notice{error->message, 4});
    const MyAccount *my = state.answer<MyAccount>();
    if (!my || my->id().isEmpty()) {
        // Sharing "-1" would open the receiver's own channel, not this one.
        qCWarning(lcAccount, "own id not in the answer");
        co_return Unexpected(Notice{S::of(nullptr).error(), 3});
    }
    co_return my->id();
}
