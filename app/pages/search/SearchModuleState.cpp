#include "SearchModuleState.h"

#include "api/ApiState.h"
#include "api/endpoints/Ways.h"
#include "common/Debounce.h"
#include "main/HiddenContent.h"
#include "records/WayListPage.h"

SearchModuleState::SearchModuleState(const QString &initial, QObject *parent)
    : ScreenState(parent)
    , m_search(initial)
    , m_ways(new PagedWayModel(
          [this](int page, int knownPages) { return Endpoints::Ways::search(page, knownPages, m_search); },
          [](const ApiSuccessfulState &answer) -> std::optional<PagedWayModel::Page> {
              const auto *read = answer.answer<WayListPage>();
              if (!read)
                  return std::nullopt;
              return PagedWayModel::Page{read->data(), read->pages()};
          },
          this))
    , m_time(new Debounce(kTypingDelayMs, this)) {
    connect(m_ways, &PagedWayModel::changed, this, &SearchModuleState::changed);
    connect(m_ways, &PagedWayModel::pageArrived, this, &SearchModuleState::pageArrived);
    connect(m_ways, &PagedWayModel::pageFailed, this, [this](const QString &message, bool reloadKept) {
        tell(PagedWayModel::failureText(message, reloadKept), 4);
    });
    connect(m_time, &Debounce::fired, this, &SearchModuleState::onTypingPause);
    connect(&HiddenContent::shared(), &HiddenContent::hidden, this, &SearchModuleState::onHidden);
    m_ways->restart();
}

void SearchModuleState::type(const QString &text) {
    m_search = text;
    m_typed = text;
    // The results shown stay, but they no longer belong to the text in the box.
    m_ways->stop();
    m_time->restart();
    emit changed();
}

void SearchModuleState::onTypingPause() {
    if (m_typed.size() >= kMinTypedLength) {
        m_search = m_typed;
        m_ways->restart();
    }
    emit changed();
}

void SearchModuleState::reload() {
    if (!m_ways->reload())
        return;
    // The typing delay would only ask for this same first page again.
    m_time->cancel();
}

void SearchModuleState::onHidden(const QString &wayId, bool byAuthor) {
    if (m_ways->removeWay(wayId))
        emit changed();
    // Results do not name their author: the reloaded list no longer holds the author's ways.
    if (byAuthor)
        reload();
}
