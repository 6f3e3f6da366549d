/*
 * Turns the answers of three request machines into the flags the page reads. Each machine's state
 * change lands in its own handler, which updates the members first and emits its signal last, so a
 * slot that calls the getters sees the new values. Page and project requests first read the chosen
 * project asynchronously and are sent only when its id has come. The cart count takes a further
 * step through the counter, whose own change tells the title bar.
 */
#include "WayPageState.h"

#include "WayPlayerController.h"
#include "api/ApiPostBloc.h"
#include "api/ExceptionText.h"
#include "api/endpoints/Projects.h"
#include "api/endpoints/Shop.h"
#include "api/endpoints/Ways.h"
#include "classes/StoreHelpers.h"
#include "common/Log.h"
#include "generated/S.h"
#include "records/AppendLorVanInProject.h"
#include "records/CartChange.h"
#include "simple/SimpleBloc.h"

WayPageState::WayPageState(const QString &wayId, QWidget *page, QObject *parent)
    : ScreenState(parent)
    , m_wayId(wayId)
    , m_pageBloc(new ApiPostBloc(this))
    , m_projectBloc(new ApiPostBloc(this))
    , m_cartBloc(new ApiPostBloc(this))
    , m_cartCounter(new SimpleBloc(this))
    , m_player(new WayPlayerController(page, this)) {
    // Nothing is requested here; the first request comes from the page when it finds the phase
    // NotAsked.
    connect(m_pageBloc, &ApiBloc::stateChanged, this, &WayPageState::onPageState);
    connect(m_projectBloc, &ApiBloc::stateChanged, this, &WayPageState::onProjectState);
    connect(m_cartBloc, &ApiBloc::stateChanged, this, &WayPageState::onCartState);
    connect(m_cartCounter, &SimpleBloc::stateChanged, this, &WayPageState::cartCountChanged);
}

WayPageState::~WayPageState() = default;

VideoPlayer *WayPageState::player() const {
    return m_player->player();
}

// The id is stored together with the sending, so projectId() names the project the latest request
// was made for. Until it has been read, the page machine keeps its former phase. Calls are not
// merged here; only reload() holds back repeats.
void WayPageState::requestPage() {
    QCoro::connect(readCurrentProjectId(), this, [this](const std::optional<QString> &projectId) {
        m_projectId = projectId;
        m_pageBloc->add(Endpoints::Ways::get(m_wayId, projectId));
    });
}

WayPageState::PagePhase WayPageState::pagePhase() const {
    switch (m_pageBloc->state().kind()) {
    case ApiState::Kind::Initial:
        return PagePhase::NotAsked;
    case ApiState::Kind::Await:
        return PagePhase::Loading;
    case ApiState::Kind::Error:
        return PagePhase::Failed;
    // A successful answer counts as answered even if it did not read as a way; the empty model
    // tells the two apart.
    default:
        return PagePhase::Answered;
    }
}

QString WayPageState::pageError() const {
    const auto *error = m_pageBloc->state().get<ApiErrorState>();
    if (!error)
        return {};
    // An answer that did not read as a way says so instead.
    return error->unreadAnswer ? ExceptionText::standardExceptionTextError(QStringLiteral("other"))
                               : error->message;
}

bool WayPageState::projectBusy() const {
    return m_projectBloc->state().is<ApiAwaitState>();
}

bool WayPageState::cartBusy() const {
    return m_cartBloc->state().is<ApiAwaitState>();
}

// Comes from the counter and not from m_countItemsInCart, so it matches what cartCountChanged has
// announced.
int WayPageState::cartCount() const {
    const SimpleSuccessfulState *count = m_cartCounter->state().get<SimpleSuccessfulState>();
    return count ? count->value : 0;
}

// A missing model, viewer or viewer id gives false, so an unknown viewer is not taken for the
// author.
bool WayPageState::ownWay() const {
    if (!m_model || !m_model->user())
        return false;
    const std::optional<QString> viewer = m_model->user()->id();
    return viewer && *viewer == m_model->data().user().id();
}

void WayPageState::reload() {
    if (m_reloading)
        return;
    // Set before the request and cleared by onPageState on an error or a successful answer, so
    // pressing F5 twice while waiting sends one request.
    m_reloading = true;
    requestPage();
}

void WayPageState::toggleProject() {
    qCInfo(lcWay, "Add LorVan");
    // The project is read afresh, since another may have been chosen after the page was loaded.
    // Whether to add or remove is decided when the id arrives, by the flag as it is then.
    QCoro::connect(readCurrentProjectId(), this, [this](const std::optional<QString> &projectId) {
        if (!projectId) {
            tell(S::of(nullptr).select_or_add_project(), 3, SnackKind::Info);
            return;
        }
        m_projectBloc->add(m_inProject ? Endpoints::Projects::deleteWay(*projectId, m_wayId)
                                       : Endpoints::Projects::appendWay(*projectId, m_wayId));
    });
}

// The flags stay as they are until onCartState reads the answer; meanwhile cartBusy() tells the
// page to show the wait.
void WayPageState::addToCart() {
    m_cartBloc->add(Endpoints::Shop::addToCart(m_wayId));
}

void WayPageState::removeFromCart() {
    m_cartBloc->add(Endpoints::Shop::removeFromCart(m_wayId));
}

// Clears the request's state only; m_inCart and the count stay until the next answer.
void WayPageState::resetCart() {
    m_cartBloc->reset();
}

void WayPageState::onPageState(const ApiState &state) {
    switch (state.kind()) {
    case ApiState::Kind::Initial:
        m_model.reset();
        break;
    case ApiState::Kind::Error:
        m_reloading = false;
        m_model.reset();
        break;
    case ApiState::Kind::Successful:
        m_reloading = false;
        if (const WayPageAnswer *model = state.answer<WayPageAnswer>())
            applyModel(*model);
        else
            m_model.reset();
        break;
    // While a request is under way the last model and flags are kept, and the signal below still
    // goes out so that the page can show its spinner.
    default:
        break;
    }
    emit pageChanged();
}

// What a new answer tells the page; local changes since the last answer (cart,
// project) are replaced by the server's view only here, not on every redraw.
void WayPageState::applyModel(const WayPageAnswer &model) {
    m_model = model;
    const DriveModel way = model.data();
    m_inCart = model.checkCartItem();
    m_countItemsInCart = int(model.countCartItems());
    m_isPurchased = way.isPurchased();
    m_staff = model.staff();
    // An answer without this field leaves the former value, whereas a missing project field on the
    // next line counts as not in the project.
    if (model.auth())
        m_signedIn = *model.auth();
    m_inProject = model.inProject().value_or(false);
    // The same file address does not restart the video, because open() returns early for it.
    if (const std::optional<QString> file = way.preview() ? way.preview()->file() : std::nullopt)
        m_player->open(*file);
    m_cartCounter->add(UpdateSimpleEvent(m_countItemsInCart));
}

void WayPageState::onProjectState(const ApiState &state) {
    if (const auto *answer = state.answer<AppendLorVanInProject>()) {
        // The flag is taken from the answer and not flipped here, so it follows the server even if
        // the way was changed elsewhere. The message below then names what was done.
        m_inProject = answer->inProject();
        if (answer->data()) {
            const S &s = S::of(nullptr);
            const QString message = m_inProject ? s.add_in_bookmark() : s.remove_from_bookmark();
            tell(message + QStringLiteral(" \"") + answer->info() + u'"', 3, SnackKind::Success);
        } else {
            tell(ExceptionText::answerText(state.get<ApiSuccessfulState>()->json), 3);
        }
    } else if (const auto *error = state.get<ApiErrorState>()) {
        // An answer of another shape says what it holds, as a refusal does.
        tell(error->unreadAnswer ? ExceptionText::answerText(*error->unreadAnswer) : error->message, 4);
    }
    // Sent for the waiting state too, which matches neither branch above, so that the date bar can
    // show it as busy.
    emit projectChanged();
}

void WayPageState::onCartState(const ApiState &state) {
    if (state.is<ApiAwaitState>()) {
        qCInfo(lcWay, "ApiAwaitState");
    } else if (const auto *change = state.answer<CartChange>()) {
        // Either field may be missing, and then the known value stays: with 2 items and no count
        // in the answer, the count remains 2.
        m_inCart = change->added.value_or(m_inCart);
        m_countItemsInCart = change->count.value_or(m_countItemsInCart);
        m_cartCounter->add(UpdateSimpleEvent(m_countItemsInCart));
    } else if (const auto *error = state.get<ApiErrorState>()) {
        qCInfo(lcWay, "%s", qUtf8Printable(error->message));
    }
    // Sent for each state: waiting puts the panel on hold, and an answer or an error releases it.
    emit cartChanged();
}
