#include "HomeModuleState.h"

#include "common/Log.h"

#include "LorvanListModel.h"
#include "api/ApiGetBloc.h"
#include "api/endpoints/Ways.h"
#include "generated/S.h"
#include "main/HiddenContent.h"
#include "records/LorvansPageModel.h"

HomeModuleState::HomeModuleState(QObject *parent)
    : QObject(parent)
    , m_list(new LorvanListModel(this))
    , m_forPay(S::of(nullptr).on_sale())
    , m_bloc(nullptr) {
    connect(&HiddenContent::shared(), &HiddenContent::hidden, this, &HomeModuleState::onHidden);
    freshMachine();
    request();
}

void HomeModuleState::freshMachine() {
    if (m_bloc) {
        m_bloc->disconnect(this);
        m_bloc->deleteLater();
    }
    m_bloc = new ApiGetBloc(this);
    connect(m_bloc, &ApiGetBloc::stateChanged, this, &HomeModuleState::onState);
    m_list.bMore = false;
}

bool HomeModuleState::loading() const {
    return m_bloc->state().is<ApiAwaitState>();
}

void HomeModuleState::request() {
    m_list.failed = false;
    m_bloc->add(Endpoints::Ways::all(m_list.page, m_filterType));
}

void HomeModuleState::onHidden(const QString &wayId, bool byAuthor) {
    if (m_list.drivers->removeWay(wayId))
        emit changed();
    // Tiles do not name their author: the reloaded list no longer holds the author's ways.
    if (byAuthor)
        reload();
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

void HomeModuleState::onScroll(int extentAfter) {
    if (extentAfter < kLoadAhead)
        loadNextPage();
}

void HomeModuleState::reload() {
    if (!m_list.startReload())
        return;
    freshMachine();
    request();
    emit changed();
}

void HomeModuleState::chooseFilter(int index) {
    m_filterType = index - 1;
    freshMachine();
    m_list.restart();
    request();
    // After the request, so the emptied grid shows the spinner, not "No data".
    emit changed();
}
