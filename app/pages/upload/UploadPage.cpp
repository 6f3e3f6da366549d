/*
 * Builds the upload form's widgets and ties them to an UploadPageState, which holds the choices.
 * The page starts on a waiting body; the state's phase then brings either a failure view or the
 * form. Input goes from the widgets into the state, and the state's changed signal comes back to
 * showChoices(), which updates the widgets in place. A title or tag refresh builds the whole form
 * anew from the state, so whatever has to survive must be in the state first.
 */
#include "UploadPage.h"

#include "UploadPageState.h"
#include "controls/SimpleButton.h"
#include "generated/S.h"
#include "main/Router.h"
#include "pages/common/GlassWidget.h"
#include "pages/common/Labels.h"
#include "pages/common/UploadPages.h"
#include "pages/common/WaitingBody.h"
#include "pages/upload/PostProgressList.h"
#include "pages/upload/PostProvider.h"
#include "pages/upload/widgets/DateTimeDialog.h"
#include "pages/upload/widgets/PublishingForm.h"
#include "pages/upload/widgets/SelectDataWidget.h"
#include "pages/upload/widgets/TwoPositionToggle.h"
#include "pages/upload/widgets/WayDescriptionFields.h"
#include "theme/AppBar.h"
#include "theme/SnackBar.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMimeData>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {
namespace LORVANS_UNITY_ID {

// The local paths among the dragged URLs; web links are left out. Empty when there is no mime data
// or it holds no URLs, which both drop handlers take as nothing to accept.
QStringList localFiles(const QMimeData *data) {
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    return files;
}

} // namespace LORVANS_UNITY_ID
} // namespace

UploadPage::UploadPage(QWidget *parent)
    : Screen(parent)
    , m_state(new UploadPageState(this))
    , m_bar(new AppBar(this))
    , m_body(new QStackedLayout) {
    setObjectName(QStringLiteral("UploadPage"));
    setAcceptDrops(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addLayout(m_body, 1);
    m_body->addWidget(new WaitingBody);

    // The signals are connected before start(), which can restore an unsent form and raise a
    // notice before it returns.
    connect(m_state, &UploadPageState::phaseChanged, this, &UploadPage::onPhase);
    connect(m_state, &UploadPageState::changed, this, &UploadPage::showChoices);
    // Stored tags arriving after the form was built start its selectors again.
    connect(m_state, &UploadPageState::tagsRestored, this, [this] {
        if (m_form)
            buildForm();
    });
    connect(m_state, &UploadPageState::submitted, this, [] {
        if (Router *router = Router::instance())
            router->pop();
    });
    showNotices(m_state, this);
    m_state->start();
    // No form exists yet, so this first call only sets the title.
    rebuild();
}

void UploadPage::rebuild() {
    m_bar->setTitle(S::of(this).add_content());
    if (m_form)
        buildForm();
}

void UploadPage::onPhase() {
    // The new view becomes current by the index addWidget() returns, since adding to a stacked
    // layout does not by itself switch away from the waiting body.
    if (m_state->phase() == UploadPageState::Phase::Failed)
        m_body->setCurrentIndex(m_body->addWidget(PublishingForm::failure(m_state->errorText())));
    else if (m_state->phase() == UploadPageState::Phase::Shown) {
        buildForm();
    }
}

// Makes new toggles on every call and points m_saveToggle and m_rawToggle at them. The card has no
// parent yet; buildForm() puts it into the column.
QWidget *UploadPage::settingsCard() {
    const S &s = S::of(this);
    auto *rows = new QWidget;
    auto *grid = new QGridLayout(rows);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->addWidget(textLabel(s.settings(), TextStyle::TitleMedium), 0, 0, 1, 2);
    // The position goes in through the constructor, before the connection is made, so building the
    // card writes nothing to the settings store.
    m_saveToggle = new TwoPositionToggle(s.no(), s.save(), m_state->saveTags());
    m_saveToggle->setObjectName(QStringLiteral("saveTagsToggle"));
    m_saveToggle->setAccessibleName(s.save_preset());
    connect(m_saveToggle, &TwoPositionToggle::positionChanged, m_state, &UploadPageState::setSaveTags);
    m_rawToggle = new TwoPositionToggle(s.no(), s.yes(), m_state->previewIsRaw());
    m_rawToggle->setObjectName(QStringLiteral("previewIsRawToggle"));
    m_rawToggle->setAccessibleName(s.preview_is_raw());
    connect(m_rawToggle, &TwoPositionToggle::positionChanged, m_state, &UploadPageState::setPreviewIsRaw);
    grid->addWidget(textLabel(s.save_preset() + u':', TextStyle::BodyMedium), 1, 0);
    grid->addWidget(m_saveToggle, 1, 1, Qt::AlignLeft);
    grid->addWidget(textLabel(s.preview_is_raw(), TextStyle::BodyMedium), 2, 0);
    grid->addWidget(m_rawToggle, 2, 1, Qt::AlignLeft);
    // The empty third column takes the spare width, which keeps the toggles next to their labels.
    grid->setColumnStretch(2, 1);
    auto *card = new GlassWidget(GlassCorners{20, 20, 20, 20}, rows);
    card->setObjectName(QStringLiteral("settingsCard"));
    return card;
}

// Builds a complete new form from the state and swaps it for the shown one. It runs on the Shown
// phase, on restored tags and on rebuild(), so each member widget pointer set here changes with it
// and must not be kept by callers across a rebuild. Edits survive because the fields report them
// to the state as they happen.
void UploadPage::buildForm() {
    const S &s = S::of(this);
    const PublishingForm::Column column = PublishingForm::column(QStringLiteral("uploadForm"));
    QVBoxLayout *rows = column.rows;
    rows->addWidget(settingsCard());

    m_previewCard = new SelectDataWidget(u'*' + s.select_preview(), m_state->previewName());
    m_previewCard->setObjectName(QStringLiteral("previewCard"));
    connect(m_previewCard, &SelectDataWidget::activated, m_state, &UploadPageState::pickPreview);
    rows->addWidget(m_previewCard);
    m_rawCard = new SelectDataWidget(u'*' + s.select_RAW(), m_state->rawChoiceText());
    m_rawCard->setObjectName(QStringLiteral("rawCard"));
    connect(m_rawCard, &SelectDataWidget::activated, m_state, &UploadPageState::pickRaws);
    rows->addWidget(m_rawCard);

    m_fields = new WayDescriptionFields(m_state->description());
    connect(m_fields, &WayDescriptionFields::dateRequested, this, &UploadPage::openDateDialog);
    connect(m_fields, &WayDescriptionFields::placeRequested, m_state, &UploadPageState::pickPlace);
    connect(m_fields, &WayDescriptionFields::tagsChanged, m_state, &UploadPageState::setTags);
    connect(m_fields, &WayDescriptionFields::taskChanged, m_state, &UploadPageState::setTask);
    connect(m_fields, &WayDescriptionFields::extraChanged, m_state, &UploadPageState::setExtra);
    connect(m_fields, &WayDescriptionFields::commentChanged, m_state, &UploadPageState::setComment);
    rows->addWidget(m_fields);

    // Without a queue the form simply has no progress list.
    if (PostProvider *uploads = PostProvider::instance())
        rows->addWidget(new PostProgressList(uploads));

    m_upload = new SimpleButton(
        s.upload(), [this] { m_state->submit(); }, 200, 45, 20);
    m_upload->setObjectName(QStringLiteral("uploadButton"));
    PublishingForm::finish(rows, m_upload, 200);
    // std::exchange() passes the old form on, null the first time, and leaves m_form pointing at
    // the new one.
    PublishingForm::replace(m_body, std::exchange(m_form, column.scroll), column.scroll);
    // The toggle is new with each build, so the first field has to be named again.
    setFirstField(m_saveToggle);
    // Brings the button in line with the state: a form rebuilt while the files are being checked
    // gets a disabled button with the checking text.
    showChoices();
}

// Runs on every change of the state, also before the form exists, when the widget pointers are
// still null; hence the check.
void UploadPage::showChoices() {
    if (!m_form)
        return;
    m_previewCard->setCurrent(m_state->previewName());
    m_rawCard->setCurrent(m_state->rawChoiceText());
    m_fields->setDescription(m_state->description());
    // Showing the state is no change by the author: nothing is stored again.
    const QSignalBlocker quietSave(m_saveToggle);
    // Both toggle setters emit changed, which leads back here, and setPreviewIsRaw() also resets
    // the raw files, which would drop the author's own choice. The blockers last until the
    // function returns.
    const QSignalBlocker quietRaw(m_rawToggle);
    m_saveToggle->setPosition(m_state->saveTags());
    m_rawToggle->setPosition(m_state->previewIsRaw());
    m_upload->setEnabled(!m_state->checking());
    m_upload->setText(m_state->checking() ? S::of(this).upload_checking() : S::of(this).upload());
}

// The dialog opens on the current date, and the picked one goes through the state, whose changed
// signal then refreshes the fields.
void UploadPage::openDateDialog() {
    DateTimeDialog::pick(this, m_state->description().dateRecord(),
                         [this](const QDateTime &when) { m_state->setDateRecord(when); });
}

// Accepts a drag only once the form is there and at least one local file is in it; otherwise the
// drop is not offered.
void UploadPage::dragEnterEvent(QDragEnterEvent *event) {
    if (m_form && !LORVANS_UNITY_ID::localFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void UploadPage::dropEvent(QDropEvent *event) {
    const QStringList files = LORVANS_UNITY_ID::localFiles(event->mimeData());
    if (!m_form || files.isEmpty())
        return;
    const QPoint at = event->position().toPoint();
    // Compares in the card's own coordinates, which stay right wherever the form is scrolled: with
    // the card's corner at (20, 100) in the page, a drop at (30, 110) is (10, 10) in the card and
    // inside its rect.
    const auto over = [this, at](QWidget *card) {
        return card && card->isVisible() && card->rect().contains(card->mapFrom(this, at));
    };
    // Form stands for a drop beside both cards; the state then decides by the number of usable
    // files.
    UploadPageState::DropTarget target = UploadPageState::DropTarget::Form;
    if (over(m_previewCard))
        target = UploadPageState::DropTarget::Preview;
    else if (over(m_rawCard))
        target = UploadPageState::DropTarget::Raw;
    m_state->drop(files, target);
    event->acceptProposedAction();
}

// Puts a new form on the router's stack and waits for the push to finish; without a router it ends
// at once and creates no page.
QCoro::Task<> openUploadForm() {
    Router *router = Router::instance();
    if (!router)
        co_return;
    const QString name = QStringLiteral("UploadPage");
    QCoro::Task<QVariant> pushing = router->pushScreen(new UploadPage, name);
    co_await pushing;
}
