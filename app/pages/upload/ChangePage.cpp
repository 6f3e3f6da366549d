/*
 * Shows a ChangePageState as a screen: a stacked body holds an empty page, a spinner, the loading
 * error or the form, chosen by the state's phase. What the user edits goes to the state through
 * signals, and the state's descriptionChanged comes back to refresh the fields. The state holds
 * the values, so the form can be thrown away and built again at any time.
 */
#include "ChangePage.h"

#include "ChangePageState.h"
#include "controls/SimpleButton.h"
#include "generated/S.h"
#include "main/Router.h"
#include "pages/common/UploadPages.h"
#include "pages/common/WaitingBody.h"
#include "pages/upload/PlacePick.h"
#include "pages/upload/widgets/DateTimeDialog.h"
#include "pages/upload/widgets/PublishingForm.h"
#include "pages/upload/widgets/WayDescriptionFields.h"
#include "theme/AppBar.h"
#include "theme/SnackBar.h"

#include <QStackedLayout>
#include <QVBoxLayout>

ChangePage::ChangePage(QString wayUuid, QWidget *parent)
    : Screen(parent)
    , m_state(new ChangePageState(std::move(wayUuid), nullptr, this))
    , m_bar(new AppBar(this))
    , m_body(new QStackedLayout) {
    setObjectName(QStringLiteral("ChangePage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addLayout(m_body, 1);
    // Before the request starts the body is empty; while it runs, the spinner.
    m_body->addWidget(new QWidget);
    // onPhase() selects these two pages by index, 0 for empty and 1 for the spinner, so they must
    // stay the first two added.
    m_body->addWidget(new WaitingBody);

    // Connected before load(), which emits changed() before it returns.
    connect(m_state, &ChangePageState::changed, this, &ChangePage::onPhase);
    connect(m_state, &ChangePageState::descriptionChanged, this, [this] {
        if (m_fields)
            m_fields->setDescription(m_state->description());
    });
    connect(m_state, &ChangePageState::saved, this, [] {
        if (Router *router = Router::instance())
            router->pop();
    });
    showNotices(m_state, this);
    m_state->load();
    onPhase();
    rebuild();
}

void ChangePage::rebuild() {
    m_bar->setTitle(S::of(this).edit_content());
    // Texts are fixed when the form is built, so new ones need a new form. Edits survive because
    // buildForm() reads them back from the state.
    if (m_form)
        buildForm();
}

void ChangePage::onPhase() {
    switch (m_state->phase()) {
    case ChangePageState::Phase::Initial:
        m_body->setCurrentIndex(0);
        return;
    case ChangePageState::Phase::Loading:
        m_body->setCurrentIndex(1);
        return;
    case ChangePageState::Phase::Failed:
        // addWidget() returns the index of the page it added, so the failure text is shown at
        // once.
        m_body->setCurrentIndex(m_body->addWidget(PublishingForm::failure(m_state->errorMessage())));
        return;
    case ChangePageState::Phase::Loaded:
        buildForm();
        return;
    }
}

void ChangePage::buildForm() {
    const S &s = S::of(this);
    const PublishingForm::Column column = PublishingForm::column(QStringLiteral("changeForm"));
    QVBoxLayout *rows = column.rows;
    m_fields = new WayDescriptionFields(m_state->description());
    connect(m_fields, &WayDescriptionFields::dateRequested, this, &ChangePage::openDateDialog);
    connect(m_fields, &WayDescriptionFields::placeRequested, this, &ChangePage::pickPlace);
    connect(m_fields, &WayDescriptionFields::tagsChanged, m_state, &ChangePageState::setTags);
    // The state always receives a set optional here: a cleared field arrives as an empty text, not
    // as nullopt.
    connect(m_fields, &WayDescriptionFields::taskChanged, m_state,
            [this](const QString &text) { m_state->setTask(text); });
    connect(m_fields, &WayDescriptionFields::extraChanged, m_state,
            [this](const QString &text) { m_state->setExtra(text); });
    connect(m_fields, &WayDescriptionFields::commentChanged, m_state,
            [this](const QString &text) { m_state->setComment(text); });
    rows->addWidget(m_fields);

    m_save = new SimpleButton(
        s.save(), [this] { m_state->save(); }, 200, 45, 20);
    m_save->setObjectName(QStringLiteral("saveButton"));
    PublishingForm::finish(rows, m_save, 0);
    // m_form takes the new scroll area while the old one, null on the first build, is handed to
    // replace().
    PublishingForm::replace(m_body, std::exchange(m_form, column.scroll), column.scroll);
    setFirstField(m_fields);
}

void ChangePage::pickPlace() {
    if (m_picking)
        return;
    // Stays set until the picker's task ends, so a second click cannot open another map on top of
    // the first.
    m_picking = true;
    QCoro::connect(pickPlaceOnMap(), this, [this](const std::optional<PickedPlace> &place) {
        m_picking = false;
        // Closing the map without a choice leaves the earlier place as it was.
        if (place)
            m_state->setPlace(place->street, place->geo);
    });
}

void ChangePage::openDateDialog() {
    DateTimeDialog::pick(this, m_state->description().dateRecord(),
                         [this](const QDateTime &when) { m_state->setDateRecord(when); });
}

QCoro::Task<> openChangePage(QString wayUuid) {
    Router *router = Router::instance();
    if (!router)
        co_return;
    const QString name = QStringLiteral("ChangePage");
    QCoro::Task<QVariant> pushing = router->pushScreen(new ChangePage(std::move(wayUuid)), name);
    co_await pushing;
}
