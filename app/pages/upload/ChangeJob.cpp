#include "ChangeJob.h"

#include "api/ApiPostBloc.h"
#include "api/endpoints/Upload.h"
#include "common/Log.h"
#include "generated/S.h"
#include "records/ChangeModel.h"

#include <QCoro/QCoroSignal>
#include <QPointer>

ChangeJob::ChangeJob(int id, Request request, QObject *parent)
    : QueueJob(id, parent)
    , m_request(std::move(request)) {}

void ChangeJob::cancel() {
    if (m_cancelled)
        return;
    m_cancelled = true;
    emit woken();
}

QCoro::Task<bool> ChangeJob::run() {
    QPointer<ChangeJob> self(this);
    qCInfo(lcUpload).noquote() << "uuid = " + m_request.uuid;
    if (m_cancelled)
        co_return false;

    auto *bloc = new ApiPostBloc(this);
    connect(bloc, &ApiBloc::stateChanged, this, &ChangeJob::woken);
    bloc->add(Endpoints::Upload::saveChange(m_request.body, m_request.keyOrder, m_request.uuid));
    ApiState state = bloc->state();
    while (!m_cancelled &&
           (state.kind() == ApiState::Kind::Initial || state.kind() == ApiState::Kind::Await)) {
        co_await qCoro(this, &ChangeJob::woken);
        if (!self)
            co_return false;
        state = bloc->state();
    }
    // Gone with its machine, a request still on its way is aborted.
    bloc->deleteLater();
    if (m_cancelled)
        co_return false;
    const S &s = S::of(nullptr);
    if (const ApiErrorState *error = state.get<ApiErrorState>()) {
        tell(error->message, 4, SnackKind::Error);
        co_return false;
    }
    const ChangeSaveAnswer *answer = state.answer<ChangeSaveAnswer>();
    if (answer && answer->saved()) {
        tell(s.changes_saved(), 3, SnackKind::Success);
        emit saved(m_request.uuid);
        co_return true;
    }
    tell(answer ? answer->info().value_or(s.o_error()) : s.o_error(), 4, SnackKind::Error);
    co_return false;
}
