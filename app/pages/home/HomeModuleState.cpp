#include "HomeModuleState.h"

#include "common/Log.h"

#include "LorvanListModel.h"
#include "api/ApiGetBloc.h"
#include "api/ExceptionText.h"
#include "api/endpoints/Ways.h"
#include "generated/S.h"
#include "records/LorvansPageModel.h"
#include "theme/SnackBar.h"

#include <algorithm>
#include <limits>

HomeModuleState::HomeModuleState(QObject *parent)
    : QObject(parent)
    , m_forPay(S::of(nullptr).on_sale())
    , m_drivers(new LorvanListModel(this))
    , m_bloc(new ApiGetBloc(this)) {
    connect(m_bloc, &ApiGetBloc::stateChanged, this, &HomeModuleState::onState);
    request();
}

bool HomeModuleState::loading() const {
    return m_bloc->state().is<ApiAwaitState>();
}

void HomeModuleState::request() {
    m_failed = false;
    m_bloc->add(Endpoints::Ways::all(m_page, m_filterType));
}

void HomeModuleState::onState(const ApiState &state) {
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
            // An answer of the wrong shape is not shown; the user hears why, as for other failures.
            qCWarning(lcFeed, "feed page not shown: %s", qPrintable(page.error().message()));
            m_failed = true;
            ShowSnackBar(ExceptionText::kuvExceptionTextError(TransportErrorKind::badResponse), 4);
            emit changed();
            return;
        }
        m_maxPage = int(std::clamp<qint64>(page->pages(), 0, std::numeric_limits<int>::max()));
        m_drivers->append(page->data());
        emit changed();
        if (page->verifyEmail() == false)
            emit needsVerification();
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

void HomeModuleState::loadNextPage() {
    if (m_bMore || m_page >= m_maxPage)
        return;
    ++m_page;
    m_bMore = true;
    request();
    emit changed();
}

void HomeModuleState::onScroll(qreal position, int extentAfter) {
    if (extentAfter < kLoadAhead)
        loadNextPage();
    if (ScrollPaging::pullStartsReload(position, m_bUpdate))
        reload();
}

void HomeModuleState::reload() {
    m_page = 1;
    m_drivers->clear();
    request();
    emit changed();
}

void HomeModuleState::chooseFilter(int index) {
    m_filterType = index - 1;
    m_page = 1;
    m_maxPage = 1;
    m_drivers->clear();
    request();
    // After the request, so the emptied grid shows the spinner, not "No data".
    emit changed();
}
