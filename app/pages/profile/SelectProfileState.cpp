#include "SelectProfileState.h"

#include "api/ApiGetBloc.h"
#include "api/ExceptionText.h"
#include "api/endpoints/User.h"
#include "common/Log.h"
#include "generated/S.h"
#include "main/HiddenContent.h"
#include "pages/home/LorvanListModel.h"
#include "records/ProfileModel.h"
#include "theme/SnackBar.h"

#include <algorithm>
#include <limits>

SelectProfileState::SelectProfileState(const QString &id, QObject *parent)
    : QObject(parent)
    , m_id(id)
    , m_forPay(S::of(nullptr).on_sale())
    , m_ways(new LorvanListModel(this))
    , m_bloc(nullptr) {
    connect(&HiddenContent::shared(), &HiddenContent::hidden, this, &SelectProfileState::onHidden);
    freshMachine();
    request();
}

void SelectProfileState::freshMachine() {
    // An answer still on its way for the old list must not land in the new one.
    if (m_bloc) {
        m_bloc->disconnect(this);
        m_bloc->deleteLater();
    }
    m_bloc = new ApiGetBloc(this);
    connect(m_bloc, &ApiBloc::stateChanged, this, &SelectProfileState::onState);
    m_page = 1;
    m_bMore = false;
}

void SelectProfileState::request() {
    m_bloc->add(Endpoints::User::channelPage(m_id, m_page, m_selectData));
}

void SelectProfileState::onState(const ApiState &state) {
    if (state.is<ApiAwaitState>() || state.is<ApiInitial>())
        return;
    m_bMore = false;
    const bool reloading = m_bUpdate;
    m_bUpdate = false;
    QString failure;
    if (const auto *error = state.get<ApiErrorState>()) {
        qCWarning(lcAccount, "channel page not loaded: %s", qPrintable(error->message));
        failure = error->message;
    } else if (const auto *ok = state.get<ApiSuccessfulState>()) {
        const auto profile = ProfileModel::fromJson(ok->json);
        if (profile) {
            m_answered = true;
            m_publicName = profile->name();
            m_about = profile->about();
            m_maxPage = int(std::clamp<qint64>(profile->pages(), 0, std::numeric_limits<int>::max()));
            m_site = profile->link();
            m_email = profile->email();
            m_shownPages = m_page;
            // Last: the grid may scroll and ask for the next page as the rows change.
            if (reloading)
                m_ways->replace(profile->ways());
            else
                m_ways->append(profile->ways());
            emit changed();
            emit pageArrived();
            return;
        }
        qCWarning(lcAccount, "channel page not read: %s", qPrintable(profile.error().message()));
        failure = ExceptionText::kuvExceptionTextError(TransportErrorKind::badResponse);
    }
    // The page that failed is the one the next scroll asks for.
    m_page = std::max(1, m_shownPages);
    if (reloading && m_ways->rowCount() > 0)
        ShowSnackBar(S::of(nullptr).reload_failed() + QStringLiteral(": ") + failure, 4);
    emit changed();
}

void SelectProfileState::loadNextPage() {
    if (m_bMore || m_bUpdate || m_page >= m_maxPage)
        return;
    ++m_page;
    m_bMore = true;
    request();
    emit changed();
}

void SelectProfileState::onScroll(int extentAfter) {
    if (extentAfter < kLoadAhead)
        loadNextPage();
}

void SelectProfileState::reload() {
    if (m_bUpdate)
        return;
    freshMachine();
    m_bUpdate = true;
    request();
    emit changed();
}

void SelectProfileState::chooseType(int type) {
    m_selectData = type;
    freshMachine();
    m_bUpdate = false;
    m_shownPages = 0;
    m_ways->clear();
    request();
    emit changed();
}

void SelectProfileState::onHidden(const QString &wayId, bool byAuthor, const QString &authorId) {
    if (m_ways->removeWay(wayId))
        emit changed();
    // A hidden author's channel no longer lists their ways.
    if (byAuthor && authorId == m_id)
        reload();
}
