#include "QueueJob.h"

#include "api/ApiPostBloc.h"

#include <QCoro/QCoroSignal>
#include <QPointer>

QCoro::Task<std::optional<ApiState>> QueueJob::postAndWait(ApiPostEvent event) {
    QPointer<QueueJob> self(this);
    auto *bloc = new ApiPostBloc(this);
    connect(bloc, &ApiBloc::stateChanged, this, &QueueJob::woken);
    bloc->add(std::move(event));
    ApiState state = bloc->state();
    while (!m_cancelled &&
           (state.kind() == ApiState::Kind::Initial || state.kind() == ApiState::Kind::Await)) {
        co_await qCoro(this, &QueueJob::woken);
        if (!self)
            co_return std::nullopt;
        state = bloc->state();
    }
    bloc->deleteLater();
    if (m_cancelled)
        co_return std::nullopt;
    co_return state;
}
