#include "SearchModuleState.h"

#include "api/ApiPostBloc.h"
#include "api/ExceptionText.h"
#include "api/endpoints/Ways.h"
#include "common/Debounce.h"
#include "common/Log.h"
#include "pages/home/LorvanListModel.h"
#include "records/LorvansPageModel.h"
#include "theme/SnackBar.h"

#include <algorithm>
#include <limits>

SearchModuleState::SearchModuleState(const QString &initial, QObject *parent)
    : QObject(parent)
    , m_search(initial)
    , m_drivers(new LorvanListModel(this))
    , m_time(new Debounce(kTypingDelayMs, this)) {
    connect(m_time, &Debounce::fired, this, &SearchModuleState::onTypingPause);
    freshMachine();
    post();
}

bool SearchModuleState::loading() const {
    return m_bloc->state().is<ApiAwaitState>();
}

void SearchModuleState::freshMachine() {
    if (m_bloc) {
        m_bloc->disconnect(this);
        m_bloc->deleteLater();
    }
    m_bloc = new ApiPostBloc(this);
    connect(m_bloc, &ApiPostBloc::stateChanged, this, &SearchModuleState::onState);
    m_bMore = false;
}

void SearchModuleState::post() {
    m_failed = false;
    m_bloc->add(Endpoints::Ways::search(m_page, m_maxPage, m_search));
}

void SearchModuleState::type(const QString &text) {
    m_search = text;
    m_page = 1;
    m_maxPage = 1;
    m_typed = text;
    // What is on its way belongs to the text before; the results shown stay.
    if (loading()) {
        freshMachine();
        m_bUpdate = false;
    }
    m_time->restart();
    emit changed();
}

void SearchModuleState::onTypingPause() {
    if (m_typed.size() >= kMinTypedLength) {
        freshMachine();
        m_drivers->clear();
        m_page = 1;
        m_maxPage = 1;
        m_search = m_typed;
        post();
    }
    emit changed();
}

void SearchModuleState::onState(const ApiState &state) {
    switch (state.kind()) {
    case ApiState::Kind::Await:
        m_bUpdate = true;
        m_bMore = true;
        return;
    case ApiState::Kind::Successful: {
        const auto page = LorvansPageModel::fromJson(state.get<ApiSuccessfulState>()->json);
        m_bMore = false;
        m_bUpdate = false;
        if (!page) {
            // Not shown; the user hears why, as for other failures.
            qCWarning(lcFeed, "search page not shown: %s", qPrintable(page.error().message()));
            m_failed = true;
            ShowSnackBar(ExceptionText::kuvExceptionTextError(TransportErrorKind::badResponse), 4);
            emit changed();
            return;
        }
        m_maxPage = int(std::clamp<qint64>(page->pages(), 0, std::numeric_limits<int>::max()));
        m_drivers->append(page->data());
        emit changed();
        emit pageArrived();
        return;
    }
    case ApiState::Kind::Error:
        m_failed = true;
        m_bMore = false;
        m_bUpdate = false;
        ShowSnackBar(state.get<ApiErrorState>()->message, 4);
        emit changed();
        return;
    default:
        return;
    }
}

void SearchModuleState::loadNextPage() {
    if (m_bMore || m_page >= m_maxPage)
        return;
    ++m_page;
    m_bMore = true;
    post();
    emit changed();
}

void SearchModuleState::onScroll(qreal position, int extentAfter) {
    if (extentAfter < kLoadAhead)
        loadNextPage();
    if (ScrollPaging::pullStartsReload(position, m_bUpdate))
        reload();
}

void SearchModuleState::reload() {
    // The typing delay would only ask for this same first page again.
    m_time->cancel();
    freshMachine();
    m_page = 1;
    m_maxPage = 1;
    m_drivers->clear();
    post();
    // After the request, so the emptied list shows the spinner, not "No data".
    emit changed();
}
