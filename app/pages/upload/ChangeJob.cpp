/*
 * Sends one edited description as a single POST and turns the outcome into one notice. run() does
 * the work, and cancel() marks the job and emits woken() on the first call. Only an answer that
 * says saved gives true and emits saved().
 */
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
    if (markCancelled())
        emit woken();
}

QCoro::Task<bool> ChangeJob::run() {
    // The job may be deleted while the request is awaited, so self is tested before a member is
    // used again.
    QPointer<ChangeJob> self(this);
    qCInfo(lcUpload).noquote() << "uuid = " + m_request.uuid;
    if (cancelled())
        co_return false;
    QCoro::Task<std::optional<ApiState>> saving =
        postAndWait(Endpoints::Upload::saveChange(m_request.body, m_request.keyOrder, m_request.uuid));
    const std::optional<ApiState> answered = co_await saving;
    if (!self || !answered)
        co_return false;
    const ApiState &state = *answered;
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
    // A refusal without its own text, or an answer of another type, shows the general error.
    tell(answer ? answer->info().value_or(s.o_error()) : s.o_error(), 4, SnackKind::Error);
    co_return false;
}
