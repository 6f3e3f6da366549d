/*
 * Turns the cart into an order with one server request and keeps the outcome. load() and retry()
 * both go through send(); onState() records the phase with the order or the error, then emits
 * changed() so that the screen reads the getters.
 */
#include "GetOrderState.h"

#include "api/ApiPostBloc.h"
#include "api/endpoints/Shop.h"
#include "facilities/Clipboard.h"
#include "facilities/Facilities.h"
#include "generated/S.h"
#include "records/OrderCreateView.h"

#include <QCoro/QCoroTask>

GetOrderState::GetOrderState(QObject *parent)
    : ScreenState(parent) {}

void GetOrderState::load() {
    // The flag is never cleared, so a repeated load() cannot make a second order.
    if (m_requested)
        return;
    m_requested = true;
    send();
}

void GetOrderState::retry() {
    if (m_phase == Phase::Loading)
        send();
}

void GetOrderState::send() {
    // Deleting the old machine also cuts its connection, so a late answer to the earlier request
    // cannot reach onState().
    delete m_bloc;
    m_bloc = new ApiPostBloc(this);
    connect(m_bloc, &ApiBloc::stateChanged, this, &GetOrderState::onState);
    m_bloc->add(Endpoints::Shop::createOrder());
}

void GetOrderState::onState(const ApiState &state) {
    switch (state.kind()) {
    case ApiState::Kind::Await:
        m_phase = Phase::Loading;
        break;
    case ApiState::Kind::Successful:
        if (const auto *answer = state.answer<OrderCreateView>()) {
            // Stored before the phase changes: Phase::Shown promises that order() has a value.
            m_order = answer->data();
            m_phase = Phase::Shown;
        }
        break;
    case ApiState::Kind::Error:
        m_phase = Phase::Failed;
        m_error = state.get<ApiErrorState>()->message;
        break;
    default:
        return;
    }
    emit changed();
}

void GetOrderState::copyNumber() {
    if (!m_order)
        return;
    QCoro::connect(Facilities::clipboard().setText(m_order->uuid()), this,
                   [this] { tell(S::of(nullptr).order_number_copied(), 3, SnackKind::Success); });
}

// For "en" both terms share page 8. Any other value, an empty one included, is split:
// LicenseAgreement gives 7 and Offer gives 9.
QString GetOrderState::termsPageId(Terms terms, const QString &storedLanguage) {
    if (storedLanguage == u"en")
        return QStringLiteral("8");
    return terms == Terms::LicenseAgreement ? QStringLiteral("7") : QStringLiteral("9");
}
