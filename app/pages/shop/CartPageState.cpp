/*
 * Holds the cart's items, total, sign and phase, which change only as a listing reports its
 * progress. The first answer is handed in from outside and later ones come from requests sent
 * here, after a successful removal or on a retry; both go through onListing(), which then emits
 * changed(). Removals may overlap, each tracked by its way id until it ends.
 */
#include "CartPageState.h"

#include "api/ApiGetBloc.h"
#include "api/ApiPostBloc.h"
#include "api/endpoints/Shop.h"
#include "generated/S.h"
#include "records/GetCartResponse.h"

CartPageState::CartPageState(QObject *parent)
    : ScreenState(parent) {}

void CartPageState::takeAnswer(const ApiState &answer) {
    onListing(answer);
}

void CartPageState::list() {
    // The machine of an older listing goes with its request.
    delete m_listing;
    m_listing = new ApiGetBloc(this);
    connect(m_listing, &ApiBloc::stateChanged, this, &CartPageState::onListing);
    m_listing->add(Endpoints::Shop::cartAfterRemoval());
}

void CartPageState::onListing(const ApiState &state) {
    switch (state.kind()) {
    case ApiState::Kind::Await:
        m_phase = Phase::Loading;
        break;
    case ApiState::Kind::Successful:
        if (const auto *answer = state.answer<GetCartResponse>()) {
            const CartModel &cart = answer->data();
            // Items, total and sign change together before changed() goes out, so a redraw does
            // not mix two carts.
            m_items = cart.items();
            m_total = cart.totalPrice();
            m_sign = Money::currencySign(cart.currency());
            m_phase = Phase::Shown;
        }
        break;
    case ApiState::Kind::Error:
        // The total keeps what the last listing gave.
        m_phase = Phase::Failed;
        m_error = state.get<ApiErrorState>()->message;
        break;
    default:
        return;
    }
    emit changed();
}

void CartPageState::remove(const QString &wayId) {
    if (m_removing.contains(wayId))
        return;
    // Entered before the request is sent: a second click on the same way finds the id and returns,
    // while another way's removal starts at once.
    m_removing.insert(wayId);
    auto *bloc = new ApiPostBloc(this);
    connect(bloc, &ApiBloc::stateChanged, this, [this, bloc, wayId](const ApiState &state) {
        if (state.is<ApiAwaitState>())
            return;
        m_removing.remove(wayId);
        // This runs inside the machine's own signal, so its deletion has to wait for the event
        // loop.
        bloc->deleteLater();
        // A failed removal leaves the item and says nothing (the machine logged it).
        if (state.is<ApiSuccessfulState>())
            list();
        emit removingChanged();
    });
    bloc->add(Endpoints::Shop::removeFromCart(wayId));
    emit removingChanged();
}

bool CartPageState::proceed() {
    if (!nothingToPay())
        return true;
    tell(S::of(nullptr).nothing_to_pay(), 3, SnackKind::Info);
    return false;
}
