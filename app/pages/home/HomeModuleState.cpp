#include "HomeModuleState.h"

#include "common/Log.h"

#include "LorvanListModel.h"
#include "api/ApiGetBloc.h"
#include "api/endpoints/Ways.h"
#include "generated/S.h"
#include "records/LorvansPageModel.h"

HomeModuleState::HomeModuleState(QObject *parent)
    : QObject(parent)
    , m_list(new LorvanListModel(this))
    , m_forPay(S::of(nullptr).on_sale())
    , m_bloc(new ApiGetBloc(this)) {
    connect(m_bloc, &ApiGetBloc::stateChanged, this, &HomeModuleState::onState);
    request();
}

bool HomeModuleState::loading() const {
    return m_bloc->state().is<ApiAwaitState>();
}

void HomeModuleState::request() {
    m_list.failed = false;
    m_bloc->add(Endpoints::Ways::all(m_list.page, m_filterType));
}

void HomeModuleState::onState(const ApiState &state) {
    std::optional<LorvansPageModel> page;
    switch (m_list.apply(state, lcFeed(), "feed page", &page)) {
    case TilePages::Outcome::Arrived:
        emit changed();
        if (page->verifyEmail() == false)
            emit needsVerification();
        emit pageArrived();
        return;
    case TilePages::Outcome::Failed:
        emit changed();
        return;
    default:
        return;
    }
}

void HomeModuleState::loadNextPage() {
    if (!m_list.advance())
        return;
    request();
    emit changed();
}

void HomeModuleState::onScroll(qreal position, int extentAfter) {
    if (extentAfter < kLoadAhead)
        loadNextPage();
    if (ScrollPaging::pullStartsReload(position, m_list.bUpdate))
        reload();
}

void HomeModuleState::reload() {
    m_list.restart(false);
    request();
    emit changed();
}

void HomeModuleState::chooseFilter(int index) {
    m_filterType = index - 1;
    m_list.restart(true);
    request();
    // After the request, so the emptied grid shows the spinner, not "No data".
    emit changed();
}
