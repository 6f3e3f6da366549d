/*
 * Holds the choices of one upload form and carries them to the upload queue. start() takes back an
 * unsent upload, requests the accepted formats and reads the stored tags and toggle positions. The
 * formats' answer sets the phase and opens the way for file picking, dropping and submitting,
 * which do nothing before it. submit() checks the fields first, then awaits the check of the
 * files, and only after both hands everything to PostProvider. Code that resumes after an await
 * first makes sure the state still exists.
 */
#include "UploadPageState.h"

#include "api/ApiGetBloc.h"
#include "api/endpoints/Upload.h"
#include "common/FilePrivate.h"
#include "common/Log.h"
#include "facilities/Facilities.h"
#include "facilities/FilePicker.h"
#include "facilities/SettingsStore.h"
#include "generated/S.h"
#include "mediatools/CustomFFmpegCli.h"
#include "pages/upload/DateTimeParser.h"
#include "pages/upload/DesktopFilePicker.h"
#include "pages/upload/PlacePick.h"
#include "pages/upload/PostJob.h"
#include "pages/upload/PostProvider.h"
#include "pages/upload/UploadPreflight.h"

#include <QFileInfo>
#include <QJsonArray>

namespace {
namespace LORVANS_UNITY_ID {

const QString kTagsKey = QStringLiteral("tags");
const QString kSaveKey = QStringLiteral("initSave");
const QString kRawKey = QStringLiteral("initRaw");

// A stored toggle position: "0" or "1"; anything else is the first position.
int position(const std::optional<QString> &stored) {
    return stored && stored->trimmed() == u"1" ? 1 : 0;
}

// The server's codes in an error, as the snack bar words them.
QString spokenError(const QString &message) {
    const S &s = S::of(nullptr);
    if (message == u"e_access")
        return s.e_access();
    if (message == u"e_status_1")
        return s.e_status_1();
    if (message == u"e_status_2")
        return s.e_status_2();
    // A message that is none of the known codes is shown as it came.
    return message;
}

QString fileName(const QString &path) {
    // Without a slash lastIndexOf() gives -1, so mid(0) keeps the whole text; an empty path gives
    // an empty name.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// The form's tag keys and the body's names for them (the type aside).
QList<std::pair<QString, const char *>> tagBodyKeys() {
    // Only framerate has another name in the body, fps. The type is handled apart, as sType in the
    // form and type in the body.
    return {{QStringLiteral("season"), "season"},
            {QStringLiteral("framerate"), "fps"},
            {QStringLiteral("resolution"), "resolution"},
            {QStringLiteral("weather"), "weather"},
            {QStringLiteral("height"), "height"},
            {QStringLiteral("timeOfDay"), "timeOfDay"},
            {QStringLiteral("place"), "place"}};
}

FilePicker::Request pickRequest(const QString &title, const QStringList &extensions, bool multiple) {
    return FilePicker::Request{title, extensions, multiple};
}

} // namespace LORVANS_UNITY_ID
} // namespace

UploadPageState::UploadPageState(QObject *parent)
    : ScreenState(parent)
    , m_runner(new CustomFFmpegCli(this)) {}

UploadPageState::~UploadPageState() = default;

void UploadPageState::start() {
    if (PostProvider *queue = PostProvider::instance())
        if (std::optional<PostJob::Request> unsent = queue->takeNotCreated())
            restore(*unsent);
    // A repeated start() drops the earlier request, and with it the connection, so a late answer
    // cannot reach onFormats().
    delete m_request;
    m_request = new ApiGetBloc(this);
    connect(m_request, &ApiBloc::stateChanged, this, &UploadPageState::onFormats);
    m_request->add(Endpoints::Upload::formats());
    // Not awaited: the stored values arrive on their own, before or after the formats, which is
    // why the page handles tags that come once the form is built.
    readStored();
}

// Fills the form back in from the body of an upload that was not created, reading the keys the
// body was written with, and takes over its preview and raw files.
void UploadPageState::restore(const PostJob::Request &unsent) {
    const QJsonObject &body = unsent.body;
    const auto texts = [&body](const char *key) {
        QStringList out;
        for (const QJsonValue &v : body.value(QLatin1StringView(key)).toArray())
            out << v.toString();
        return out;
    };
    // A missing or non-text value becomes no value, which stays distinct from an empty text.
    const auto text = [&body](const char *key) -> std::optional<QString> {
        const QJsonValue v = body.value(QLatin1StringView(key));
        return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
    };
    m_description.setTags(QStringLiteral("sType"), texts("type"));
    for (const auto &[key, bodyKey] : LORVANS_UNITY_ID::tagBodyKeys())
        m_description.setTags(key, texts(bodyKey));
    // The text has the numbers in the reverse of LatLng's order: "10.5 50.25" becomes
    // LatLng(50.25, 10.5). With anything but two parts the street is restored without a point.
    std::optional<LatLng> geo;
    const QStringList numbers = body.value(QStringLiteral("geo")).toString().split(u' ');
    if (numbers.size() == 2)
        geo = LatLng(numbers.at(1).toDouble(), numbers.at(0).toDouble());
    m_description.setPlace(body.value(QStringLiteral("street")).toString(), geo);
    m_description.setTask(text("task"));
    m_description.setExtra(text("extra"));
    m_description.setComment(text("comment"));
    // A missing date or one in another format gives an invalid QDateTime and is restored as no
    // date; firstCheckFailure() then asks for one.
    const QDateTime when = QDateTime::fromString(body.value(QStringLiteral("date_record")).toString(),
                                                 QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    m_description.setDateRecord(when.isValid() ? std::optional<QDateTime>(when) : std::nullopt);
    m_preview = unsent.preview;
    m_raws = unsent.raws;
    // The card's text, not a list of paths: the name when the preview is the one raw file,
    // otherwise the count, so three raw files read [3].
    m_rawFilesPath = {m_raws.size() == 1 && m_raws.first() == m_preview ? previewName()
                                                                        : QString::number(m_raws.size())};
    tell(S::of(nullptr).upload_form_restored(), 6, SnackKind::Info);
}

// Each read may finish after the form was closed, so self is tested after every await before a
// member is touched.
QCoro::Task<> UploadPageState::readStored() {
    QPointer<UploadPageState> self(this);
    SettingsStore &store = Facilities::settingsStore();
    QCoro::Task<std::optional<QString>> readingTags = store.read(LORVANS_UNITY_ID::kTagsKey);
    const std::optional<QString> tags = co_await readingTags;
    if (!self)
        co_return;
    if (tags) {
        // Usable tags get their own signal because the selectors must be built again; changed
        // alone only updates the widgets.
        if (m_description.readStoredTags(tags->toUtf8()))
            emit tagsRestored();
        else
            qCInfo(lcUpload) << "stored tags not used: not what the form writes";
    }
    QCoro::Task<std::optional<QString>> readingRaw = store.read(LORVANS_UNITY_ID::kRawKey);
    const std::optional<QString> raw = co_await readingRaw;
    if (!self)
        co_return;
    QCoro::Task<std::optional<QString>> readingSave = store.read(LORVANS_UNITY_ID::kSaveKey);
    const std::optional<QString> save = co_await readingSave;
    if (!self)
        co_return;
    // Set directly rather than through the setters, so nothing is written back and the chosen raw
    // files stay. A key that was never stored leaves the position as it is.
    if (raw)
        m_previewIsRaw = LORVANS_UNITY_ID::position(raw);
    if (save)
        m_saveTags = LORVANS_UNITY_ID::position(save);
    emit changed();
}

void UploadPageState::onFormats(const ApiState &state) {
    if (const auto *answer = state.answer<WayUploadRequest>()) {
        m_formats = *answer;
        m_phase = Phase::Shown;
    } else if (const ApiErrorState *error = state.get<ApiErrorState>()) {
        m_error = error->message;
        m_phase = Phase::Failed;
        tell(LORVANS_UNITY_ID::spokenError(m_error), 3);
    } else {
        // Other states of the request, such as one still under way, leave the phase alone.
        return;
    }
    emit phaseChanged();
}

QString UploadPageState::previewName() const {
    return LORVANS_UNITY_ID::fileName(m_preview);
}

// Reads [clip.mp4] when the raw file is the preview, [3] for three picked files and [] when none
// is chosen.
QString UploadPageState::rawChoiceText() const {
    return u'[' + m_rawFilesPath.join(QStringLiteral(", ")) + u']';
}

// Any position but 1 counts as 0. Switching to 0 also clears the stored tags at once; the next
// handOver() stores tags again.
void UploadPageState::setSaveTags(int position) {
    m_saveTags = position == 1 ? 1 : 0;
    SettingsStore &store = Facilities::settingsStore();
    store.write(LORVANS_UNITY_ID::kSaveKey, QString::number(m_saveTags));
    if (m_saveTags != 1)
        store.write(LORVANS_UNITY_ID::kTagsKey, std::nullopt);
    emit changed();
}

void UploadPageState::setPreviewIsRaw(int position) {
    m_previewIsRaw = position == 1 ? 1 : 0;
    Facilities::settingsStore().write(LORVANS_UNITY_ID::kRawKey, QString::number(m_previewIsRaw));
    // The raw files follow the toggle as the card shows them: what is listed is what goes.
    m_rawFilesPath.clear();
    m_raws.clear();
    // With no preview yet the list stays empty and choosePreview() fills it later. Switching the
    // toggle off empties it as well, so raw files then have to be chosen anew.
    if (m_previewIsRaw == 1 && !m_preview.isEmpty()) {
        m_raws << m_preview;
        m_rawFilesPath << previewName();
    }
    emit changed();
}

// m_picking is shared by the two file pickers and the map, so only one of them is open at a time.
// The formats are needed for the dialog's filter.
void UploadPageState::pickPreview() {
    if (m_picking || !m_formats)
        return;
    m_picking = true;
    QPointer<UploadPageState> self(this);
    QCoro::Task<QStringList> picking = DesktopFilePicker::picker().pick(
        LORVANS_UNITY_ID::pickRequest(S::of(nullptr).select_preview(), m_formats->allFormats(), false));
    // With this as the context, a dialog that ends after the state is gone calls nothing. The flag
    // is reset before the answer is looked at, so a cancelled dialog, which gives an empty list,
    // keeps the old choice and allows another pick.
    QCoro::connect(std::move(picking), this, [this](const QStringList &chosen) {
        m_picking = false;
        if (!chosen.isEmpty())
            choosePreview(chosen.first());
    });
}

void UploadPageState::pickRaws() {
    if (m_picking || !m_formats)
        return;
    m_picking = true;
    QCoro::Task<QStringList> picking = DesktopFilePicker::picker().pick(
        LORVANS_UNITY_ID::pickRequest(S::of(nullptr).select_RAW(), m_formats->allFormats(), true));
    QCoro::connect(std::move(picking), this, [this](const QStringList &chosen) {
        m_picking = false;
        if (!chosen.isEmpty())
            chooseRaws(chosen);
    });
}

// Takes a new preview and everything that follows from it. The raw files follow only while the
// toggle is at 1, and the recording date is replaced by the one in the file name, even if one was
// set before.
void UploadPageState::choosePreview(const QString &path) {
    m_preview = path;
    if (m_previewIsRaw == 1) {
        m_raws = {path};
        m_rawFilesPath = {previewName()};
    }
    std::optional<QDateTime> when = DateTimeParser::parseDateTimeFromFileName(previewName());
    if (when && !plausibleRecordingDate(*when)) {
        tell(S::of(nullptr).upload_date_implausible(when->toString(QStringLiteral("dd.MM.yyyy HH:mm"))), 4,
             SnackKind::Info);
        // An implausible date is named in the notice and then dropped, so the field ends up empty,
        // just as with a name that holds no date.
        when.reset();
    }
    m_description.setDateRecord(when);
    emit changed();
}

// Leaves the toggle as it is; while that is at 1, the next choosePreview() replaces this list with
// the preview.
void UploadPageState::chooseRaws(const QStringList &paths) {
    m_raws = paths;
    m_rawFilesPath = {QString::number(paths.size())};
    emit changed();
}

void UploadPageState::drop(const QStringList &paths, DropTarget target) {
    if (!m_formats)
        return;
    QStringList usable;
    QString refused;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        // Files dropped here did not pass the picker's filter, so existence and extension are
        // checked now. Only the first refused name is kept for the notice; the usable files are
        // still taken.
        if (info.isFile() && m_formats->allFormats().contains(PostJob::extension(path)))
            usable << info.absoluteFilePath();
        else if (refused.isEmpty())
            refused = info.fileName();
    }
    if (!refused.isEmpty())
        tell(S::of(nullptr).upload_check_format(refused), 4);
    if (usable.isEmpty())
        return;
    // Counts the usable files, not the dropped ones: two files on the form with one refused make a
    // preview. Several files on the preview card give only the first.
    const bool asPreview =
        target == DropTarget::Preview || (target == DropTarget::Form && usable.size() == 1);
    if (asPreview)
        choosePreview(usable.first());
    else
        chooseRaws(usable);
}

void UploadPageState::setDateRecord(std::optional<QDateTime> when) {
    m_description.setDateRecord(std::move(when));
    emit changed();
}

void UploadPageState::pickPlace() {
    if (m_picking)
        return;
    m_picking = true;
    // No place means the map was left without a choice, and the earlier place stays.
    QCoro::connect(pickPlaceOnMap(), this, [this](const std::optional<PickedPlace> &place) {
        m_picking = false;
        if (place)
            setPlace(place->street, place->geo);
    });
}

void UploadPageState::setPlace(const QString &street, std::optional<LatLng> geo) {
    m_description.setPlace(street, geo);
    emit changed();
}

// This and the three text setters below emit no changed: the values come from the form's own
// fields, and the signal would set the description back into a field during typing.
void UploadPageState::setTags(const QString &key, const QStringList &values) {
    m_description.setTags(key, values);
}

void UploadPageState::setTask(const QString &text) {
    m_description.setTask(text);
}

void UploadPageState::setExtra(const QString &text) {
    m_description.setExtra(text);
}

void UploadPageState::setComment(const QString &text) {
    m_description.setComment(text);
}

bool UploadPageState::plausibleRecordingDate(const QDateTime &when) {
    // Recordings of this kind start in 1990; a day ahead allows for clocks and zones.
    static const QDateTime earliest(QDate(1990, 1, 1), QTime(0, 0));
    // Both ends are included, and the upper one is worked out on each call, so it moves along in a
    // form left open for days.
    return when.isValid() && when >= earliest && when <= QDateTime::currentDateTime().addDays(1);
}

// Gives the first failure only, in a fixed order: with neither a preview nor a date, the author
// hears about the file first. A missing address gets the same message as a missing file. No value
// means that all checks passed.
std::optional<QString> UploadPageState::firstCheckFailure() const {
    const S &s = S::of(nullptr);
    if (m_preview.isEmpty() || m_description.addressStr().isEmpty() || m_raws.isEmpty() ||
        m_rawFilesPath.isEmpty())
        return s.file_not_selected();
    if (!m_description.dateRecord())
        return s.not_selected();
    // Checked again here because a date from the dialog or a restored upload did not go through
    // choosePreview().
    if (!plausibleRecordingDate(*m_description.dateRecord()))
        return s.upload_date_implausible(
            m_description.dateRecord()->toString(QStringLiteral("dd.MM.yyyy HH:mm")));
    if (m_description.tags(QStringLiteral("sType")).isEmpty())
        return s.type_content() + u' ' + s.not_selected();
    return std::nullopt;
}

void UploadPageState::submit() {
    // A second press during a running check is ignored, and the formats must be there because the
    // check dereferences them.
    if (m_checking || !m_formats)
        return;
    if (const std::optional<QString> failure = firstCheckFailure()) {
        tell(*failure, 4);
        return;
    }
    checkAndHandOver();
}

QCoro::Task<> UploadPageState::checkAndHandOver() {
    QPointer<UploadPageState> self(this);
    // Set before the first await, so a submit that comes in meanwhile is refused; changed lets the
    // page disable its button.
    m_checking = true;
    emit changed();
    QCoro::Task<QString> checking = UploadPreflight::check(m_preview, m_raws, *m_formats, m_runner);
    const QString problem = co_await checking;
    if (!self)
        co_return;
    // Reset before either outcome. On success no changed is emitted here: handOver() either ends
    // the form with submitted or emits changed itself.
    m_checking = false;
    if (!problem.isEmpty()) {
        tell(problem, 6);
        emit changed();
        co_return;
    }
    handOver();
}

void UploadPageState::handOver() {
    PostProvider *queue = PostProvider::instance();
    // Without a queue the form stays open with its choices, and changed gives the button back.
    if (!queue) {
        tell(S::of(nullptr).o_error(), 4);
        emit changed();
        return;
    }
    WayBody body = m_description.commonBody();
    body.append(QStringLiteral("local_link"), m_raws.first());
    body.append(QStringLiteral("date_record"), m_description.dateRecordValue());
    // Written whatever the save-tags toggle says: the next form starts from them.
    Facilities::settingsStore().write(LORVANS_UNITY_ID::kTagsKey,
                                      QString::fromUtf8(m_description.storedTags()));
    // QJsonObject does not keep the order in which keys were added, so that order travels beside
    // the object.
    queue->uploadNewContent(m_preview, m_raws, body.object, body.keyOrder);
    tell(S::of(nullptr).started_upload(), 4, SnackKind::Info);
    // Comes last because the page closes on it, which may end this object; nothing after it
    // touches a member.
    emit submitted();
}
