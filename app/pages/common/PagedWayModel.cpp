/*
 * Loads a list page by page through one request machine at a time. request() turns the page in
 * m_pages into a GET or POST event, and the machine's states come back to onState, which replaces
 * or appends rows or reports a failure. Starting over drops the machine in m_bloc before the next
 * request makes another.
 */
#include "PagedWayModel.h"

#include "api/ApiGetBloc.h"
#include "api/ApiPostBloc.h"
#include "api/ApiState.h"
#include "api/ExceptionText.h"
#include "generated/S.h"

PagedWayModel::PagedWayModel(RequestFor request, Reader read, QObject *parent)
    : LorvanListModel(parent)
    , m_request(std::move(request))
    , m_read(std::move(read)) {}

PagedWayModel::~PagedWayModel() = default;

bool PagedWayModel::canFetchMore(const QModelIndex &parent) const {
    return !parent.isValid() && m_pages.canAdvance();
}

void PagedWayModel::fetchMore(const QModelIndex &parent) {
    // advance() is called for its effect, moving m_pages to the next page, so it must come last in
    // the test and run once for each request.
    if (parent.isValid() || !m_pages.advance())
        return;
    request();
    emit changed();
}

void PagedWayModel::restart() {
    freshMachine();
    m_pages.restart();
    clear();
    request();
    // After the request, so an emptied list reads as waiting, not as empty.
    emit changed();
}

bool PagedWayModel::reload() {
    // Asked before the machine is dropped, so that a refused reload leaves the one under way
    // untouched.
    if (!m_pages.startReload(rowCount() > 0))
        return false;
    freshMachine();
    request();
    emit changed();
    return true;
}

void PagedWayModel::stop() {
    // What is on its way belongs to the list given up.
    if (loading())
        freshMachine();
    m_pages.stop();
    emit changed();
}

QString PagedWayModel::failureText(const QString &message, bool reloadKept) {
    return reloadKept ? S::of(nullptr).reload_failed() + QStringLiteral(": ") + message : message;
}

bool PagedWayModel::loading() const {
    return m_bloc && m_bloc->state().is<ApiAwaitState>();
}

void PagedWayModel::dropMachine() {
    if (!m_bloc)
        return;
    // Deletion waits for the event loop, so the machine may be dropped while its own signal is
    // being handled, as when pageArrived leads to restart(). Disconnecting first keeps its late
    // states out of onState.
    m_bloc->disconnect(this);
    m_bloc->deleteLater();
    m_bloc = nullptr;
}

void PagedWayModel::freshMachine() {
    dropMachine();
    // onState sets this flag on Await, and a dropped machine can no longer report an end to the
    // wait.
    m_pages.pageLoading = false;
}

template <typename Machine> Machine *PagedWayModel::machine() {
    // Later pages reuse the machine while the kind of request stays the same; a change between GET
    // and POST, or no machine yet, makes a new one.
    if (auto *current = qobject_cast<Machine *>(m_bloc))
        return current;
    dropMachine();
    auto *made = new Machine(this);
    connect(made, &ApiBloc::stateChanged, this, &PagedWayModel::onState);
    m_bloc = made;
    return made;
}

void PagedWayModel::send(const ApiGetEvent &event) {
    machine<ApiGetBloc>()->add(event);
}

void PagedWayModel::send(const ApiPostEvent &event) {
    machine<ApiPostBloc>()->add(event);
}

void PagedWayModel::request() {
    m_pages.failed = false;
    std::visit([this](const auto &event) { send(event); }, m_request(m_pages.page, m_pages.knownPages()));
}

void PagedWayModel::onState(const ApiState &state) {
    QString failure;
    switch (state.kind()) {
    case ApiState::Kind::Await:
        m_pages.pageLoading = true;
        return;
    case ApiState::Kind::Successful: {
        const auto read = m_read(*state.get<ApiSuccessfulState>());
        if (read) {
            // Rows last but the signals: the grid may scroll and ask for the next page as they change.
            if (m_pages.arrived(read->pages))
                replace(read->ways);
            else
                append(read->ways);
            emit changed();
            emit pageArrived();
            return;
        }
        // The endpoint reads another record: no page to show, as for an answer of another shape.
        failure = ExceptionText::transportText(TransportErrorKind::badResponse);
        break;
    }
    case ApiState::Kind::Error:
        failure = state.get<ApiErrorState>()->message;
        break;
    default:
        return;
    }
    // Recorded before the signals, so that a listener asking failed() or reloading() sees the
    // outcome.
    const bool reloadKept = m_pages.fail(rowCount() > 0);
    emit changed();
    emit pageFailed(failure, reloadKept);
}
