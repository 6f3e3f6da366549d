/*
 * Runs two separate requests, one that fills the text members and one that sends them back. Both
 * report every change of state to a handler, which acts on success or error and lets other states
 * pass. Loading has to come first, because save() sends whatever the members hold at that moment.
 */
#include "ChangeProfilePageState.h"

#include "api/ApiGetBloc.h"
#include "api/ApiPostBloc.h"
#include "api/endpoints/User.h"
#include "records/ChangeProfileModel.h"

ChangeProfilePageState::ChangeProfilePageState(QObject *parent)
    : ScreenState(parent)
    , m_load(new ApiGetBloc(this))
    , m_save(new ApiPostBloc(this)) {
    connect(m_load, &ApiBloc::stateChanged, this, &ChangeProfilePageState::onLoaded);
    connect(m_save, &ApiBloc::stateChanged, this, &ChangeProfilePageState::onSaved);
}

void ChangeProfilePageState::load() {
    m_load->add(Endpoints::User::changeProfile());
}

void ChangeProfilePageState::save() {
    // An error state passes this test, so a failed save can be sent again.
    if (m_save->state().is<ApiAwaitState>() || m_save->state().is<ApiSuccessfulState>())
        return;
    // The phone number has no setter in this class, so it goes back as it was loaded.
    m_save->add(Endpoints::User::saveProfile(m_site, m_phone, m_about, m_email));
}

const ApiErrorState *ChangeProfilePageState::saveError() const {
    return m_save->state().get<ApiErrorState>();
}

void ChangeProfilePageState::onLoaded(const ApiState &state) {
    if (const auto *error = state.get<ApiErrorState>()) {
        m_phase = Phase::Failed;
        // An answer that is not the profile has no message of its own.
        m_errorMessage = error->unreadAnswer ? QString() : error->message;
        emit changed();
        return;
    }
    const ChangeProfilePageModel *page = state.answer<ChangeProfilePageModel>();
    // No profile in this state, as while the request is still waiting: the phase stays and nothing
    // is emitted.
    if (!page)
        return;
    m_about = page->data.about;
    m_email = page->data.publicEmail;
    m_phone = page->data.phoneNumber;
    m_site = page->data.site;
    m_phase = Phase::Loaded;
    emit changed();
}

void ChangeProfilePageState::onSaved(const ApiState &state) {
    if (state.is<ApiSuccessfulState>()) {
        emit saved();
        return;
    }
    if (const auto *error = state.get<ApiErrorState>())
        tell(error->message, 4);
}
