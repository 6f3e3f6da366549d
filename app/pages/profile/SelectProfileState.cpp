#include "SelectProfileState.h"

#include "api/ApiGetBloc.h"
#include "api/endpoints/User.h"
#include "common/Log.h"
#include "generated/S.h"
#include "pages/home/LorvanListModel.h"
#include "records/ProfileModel.h"

#include <algorithm>
#include <limits>

SelectProfileState::SelectProfileState(const QString &id, QObject *parent)
    : QObject(parent)
    , m_id(id)
    , m_forPay(S::of(nullptr).on_sale())
    , m_ways(new LorvanListModel(this))
    , m_bloc(nullptr) {
    restart();
}

void SelectProfileState::restart() {
    // A fresh machine: an answer still on its way for the old list must not land in the new one.
    if (m_bloc) {
        m_bloc->disconnect(this);
        m_bloc->deleteLater();
    }
    m_bloc = new ApiGetBloc(this);
    connect(m_bloc, &ApiBloc::stateChanged, this, &SelectProfileState::onState);
    m_page = 1;
    m_bMore = false;
    m_ways->clear();
    request();
}

void SelectProfileState::request() {
    m_bloc->add(Endpoints::User::channelPage(m_id, m_page, m_selectData));
}

void SelectProfileState::onState(const ApiState &state) {
    if (state.is<ApiAwaitState>() || state.is<ApiInitial>())
        return;
    m_bMore = false;
    if (const auto *error = state.get<ApiErrorState>()) {
        qCWarning(lcAccount, "channel page not loaded: %s", qPrintable(error->message));
        emit changed();
        return;
    }
    if (const auto *ok = state.get<ApiSuccessfulState>()) {
        const auto profile = ProfileModel::fromJson(ok->json);
        if (!profile) {
            qCWarning(lcAccount, "channel page not read: %s", qPrintable(profile.error().message()));
            emit changed();
            return;
        }
        m_answered = true;
        m_publicName = profile->name();
        m_about = profile->about();
        m_maxPage = int(std::clamp<qint64>(profile->pages(), 0, std::numeric_limits<int>::max()));
        m_site = profile->link();
        m_email = profile->email();
        m_ways->append(profile->ways());
        emit changed();
        emit pageArrived();
    }
}

void SelectProfileState::loadNextPage() {
    if (m_bMore || m_page >= m_maxPage)
        return;
    ++m_page;
    m_bMore = true;
    request();
    emit changed();
}

void SelectProfileState::onScroll(qreal position, int extentAfter) {
    if (extentAfter < kLoadAhead)
        loadNextPage();
    if (ScrollPaging::pullStartsReload(position, m_bUpdate))
        reload();
}

void SelectProfileState::reload() {
    restart();
    emit changed();
}

void SelectProfileState::chooseType(int type) {
    m_selectData = type;
    restart();
    emit changed();
}
