/*
 * Connects the paged way model to the feed: it supplies the request for a page, reads the answer,
 * and passes the model's signals on to whoever shows the feed. Each request uses the filter in
 * force when it is made.
 */
#include "HomeModuleState.h"

#include "api/ApiState.h"
#include "api/endpoints/Ways.h"
#include "generated/S.h"
#include "main/HiddenContent.h"
#include "records/WayListPage.h"

#include <utility>

HomeModuleState::HomeModuleState(QObject *parent)
    : ScreenState(parent)
    , m_forPay(S::of(nullptr).on_sale())
    , m_ways(
          new PagedWayModel([this](int page, int) { return Endpoints::Ways::all(page, m_filterType); },
                            [this](const ApiSuccessfulState &answer) -> std::optional<PagedWayModel::Page> {
                                // An answer of another shape gives no page at all.
                                const auto *read = answer.answer<WayListPage>();
                                if (!read)
                                    return std::nullopt;
                                // Kept aside while the answer is read; the pageArrived handler
                                // below picks it up.
                                m_unverified = read->verifyEmail() == false;
                                return PagedWayModel::Page{read->data(), read->pages()};
                            },
                            this)) {
    connect(m_ways, &PagedWayModel::changed, this, &HomeModuleState::changed);
    connect(m_ways, &PagedWayModel::pageArrived, this, [this] {
        // The exchange clears the flag, so one page asks for verification at most once.
        if (std::exchange(m_unverified, false))
            emit needsVerification();
        emit pageArrived();
    });
    connect(m_ways, &PagedWayModel::pageFailed, this, [this](const QString &message, bool reloadKept) {
        tell(PagedWayModel::failureText(message, reloadKept), 4);
    });
    connect(&HiddenContent::shared(), &HiddenContent::hidden, this, &HomeModuleState::onHidden);
    // Last, so the connections exist before the first request can report anything.
    m_ways->restart();
}

void HomeModuleState::onHidden(const QString &wayId, bool byAuthor) {
    if (m_ways->removeWay(wayId))
        emit changed();
    // Tiles do not name their author: the reloaded list no longer holds the author's ways.
    if (byAuthor)
        reload();
}

void HomeModuleState::reload() {
    m_ways->reload();
}

void HomeModuleState::chooseFilter(int index) {
    // Positions 0, 1 and 2 become -1, 0 and 1. Set before the restart, whose request reads it.
    m_filterType = index - 1;
    m_ways->restart();
}
