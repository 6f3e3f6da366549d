/*
 * Gives a PagedWayModel two callbacks, one that builds the request for a page and one that unpacks
 * the answer into tiles and profile texts. The request callback reads the id and the filter when
 * it is called, so a new filter applies from the next request on. The model's signals are passed
 * on as this object's own.
 */
#include "SelectProfileState.h"

#include "api/ApiState.h"
#include "api/endpoints/User.h"
#include "common/Log.h"
#include "generated/S.h"
#include "main/HiddenContent.h"
#include "records/ProfileModel.h"

SelectProfileState::SelectProfileState(const QString &id, QObject *parent)
    : ScreenState(parent)
    , m_id(id)
    , m_forPay(S::of(nullptr).on_sale())
    , m_ways(new PagedWayModel(
          [this](int page, int) { return Endpoints::User::channelPage(m_id, page, m_selectData); },
          [this](const ApiSuccessfulState &answer) -> std::optional<PagedWayModel::Page> {
              const auto *profile = answer.answer<ProfileModel>();
              // Returning before any text is assigned leaves the header with what it had.
              if (!profile)
                  return std::nullopt;
              // Every page carries the profile texts: the header shows the latest.
              m_answered = true;
              m_publicName = profile->name();
              m_about = profile->about();
              m_site = profile->link();
              m_email = profile->email();
              return PagedWayModel::Page{profile->ways(), profile->pages()};
          },
          this)) {
    connect(m_ways, &PagedWayModel::changed, this, &SelectProfileState::changed);
    connect(m_ways, &PagedWayModel::pageArrived, this, &SelectProfileState::pageArrived);
    connect(m_ways, &PagedWayModel::pageFailed, this, [this](const QString &message, bool reloadKept) {
        qCWarning(lcAccount, "channel page not loaded: %s", qPrintable(message));
        // Only a reload the user asked for is worth a message; a page is asked again by scrolling.
        if (reloadKept)
            tell(PagedWayModel::failureText(message, true), 4);
    });
    connect(&HiddenContent::shared(), &HiddenContent::hidden, this, &SelectProfileState::onHidden);
    // Comes last, once the signals are connected, so that no outcome of the first request can be
    // missed.
    m_ways->restart();
}

void SelectProfileState::reload() {
    m_ways->reload();
}

void SelectProfileState::chooseType(int type) {
    // The type is set before the restart because the request for page 1 reads it; the other way
    // round could ask for the old type.
    m_selectData = type;
    m_ways->restart();
}

void SelectProfileState::onHidden(const QString &wayId, bool byAuthor, const QString &authorId) {
    // The signal is sent only when removeWay() reports a removal, so hiding something not listed
    // here causes no refresh.
    if (m_ways->removeWay(wayId))
        emit changed();
    // A hidden author's channel no longer lists their ways.
    if (byAuthor && authorId == m_id)
        reload();
}
