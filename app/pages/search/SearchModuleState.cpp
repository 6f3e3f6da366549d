#include "SearchModuleState.h"

#include "api/ApiPostBloc.h"
#include "api/endpoints/Ways.h"
#include "common/Debounce.h"
#include "common/Log.h"
#include "main/HiddenContent.h"
#include "pages/home/LorvanListModel.h"
#include "records/LorvansPageModel.h"

SearchModuleState::SearchModuleState(const QString &initial, QObject *parent)
    : QObject(parent)
    , m_search(initial)
    , m_list(new LorvanListModel(this))
    , m_time(new Debounce(kTypingDelayMs, this)) {
    connect(m_time, &Debounce::fired, this, &SearchModuleState::onTypingPause);
    connect(&HiddenContent::shared(), &HiddenContent::hidden, this, &SearchModuleState::onHidden);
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
    m_list.bMore = false;
}

void SearchModuleState::post() {
    m_list.failed = false;
    m_bloc->add(Endpoints::Ways::search(m_list.page, m_list.maxPage, m_search));
}

void SearchModuleState::type(const QString &text) {
    m_search = text;
    m_list.page = 1;
    m_list.maxPage = 1;
    m_typed = text;
    // What is on its way belongs to the text before; the results shown stay.
    if (loading()) {
        freshMachine();
        m_list.bUpdate = false;
    }
    m_time->restart();
    emit changed();
}

void SearchModuleState::onTypingPause() {
    if (m_typed.size() >= kMinTypedLength) {
        freshMachine();
        m_list.restart();
        m_search = m_typed;
        post();
    }
    emit changed();
}

void SearchModuleState::onState(const ApiState &state) {
    switch (m_list.apply(state, lcFeed(), "search page")) {
    case TilePages::Outcome::Arrived:
        emit changed();
        emit pageArrived();
        return;
    case TilePages::Outcome::Failed:
        emit changed();
        return;
    default:
        return;
    }
}

void SearchModuleState::loadNextPage() {
    if (!m_list.advance())
        return;
    post();
    emit changed();
}

void SearchModuleState::onScroll(int extentAfter) {
    if (extentAfter < kLoadAhead)
        loadNextPage();
}

void SearchModuleState::reload() {
    if (!m_list.startReload())
        return;
    // The typing delay would only ask for this same first page again.
    m_time->cancel();
    freshMachine();
    m_list.failed = false;
    // As a fresh list asks; what is shown keeps its own last page should this fail.
    m_bloc->add(Endpoints::Ways::search(1, 1, m_search));
    emit changed();
}

void SearchModuleState::onHidden(const QString &wayId, bool byAuthor) {
    if (m_list.drivers->removeWay(wayId))
        emit changed();
    // Results do not name their author: the reloaded list no longer holds the author's ways.
    if (byAuthor)
        reload();
}
