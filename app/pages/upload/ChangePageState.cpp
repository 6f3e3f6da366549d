/*
 * Holds the values being edited between one load and one save. load() sends the request,
 * onLoaded() accepts the first answer and lets fill() translate it into the description, the
 * setters change that description and announce it, and save() turns it into a request body for the
 * queue. m_phase guards the order: nothing is loaded twice, and nothing is saved before the values
 * are there.
 */
#include "ChangePageState.h"

#include "api/ApiGetBloc.h"
#include "api/endpoints/Upload.h"
#include "generated/S.h"
#include "pages/upload/PostProvider.h"
#include "records/PlaceText.h"

using namespace Qt::StringLiterals;

namespace {
namespace LORVANS_UNITY_ID {

// A tag with an empty name stands for none chosen.
QStringList named(const Tag &tag) {
    return tag.name().isEmpty() ? QStringList{} : QStringList{tag.name()};
}

} // namespace LORVANS_UNITY_ID
} // namespace

ChangePageState::ChangePageState(QString wayUuid, PostProvider *queue, QObject *parent)
    : ScreenState(parent)
    , m_wayUuid(std::move(wayUuid))
    , m_queue(queue ? queue : PostProvider::instance())
    , m_load(new ApiGetBloc(this)) {
    connect(m_load, &ApiBloc::stateChanged, this, &ChangePageState::onLoaded);
}

void ChangePageState::load() {
    if (m_phase != Phase::Initial)
        return;
    // Set before the request is added, because onLoaded() ignores whatever arrives in another
    // phase.
    m_phase = Phase::Loading;
    m_load->add(Endpoints::Upload::changeValues(m_wayUuid));
    emit changed();
}

void ChangePageState::onLoaded(const ApiState &state) {
    if (m_phase != Phase::Loading)
        return; // the form is filled from the first answer only
    if (const auto *error = state.get<ApiErrorState>()) {
        m_phase = Phase::Failed;
        m_errorMessage = error->message;
        emit changed();
        return;
    }
    const ChangeModel *answer = state.answer<ChangeModel>();
    // A state with neither an error nor the values leaves the phase at Loading, so a later one can
    // still fill the form.
    if (!answer)
        return;
    m_model = answer->data();
    fill(*m_model);
    m_phase = Phase::Loaded;
    // The order matters to the page: changed() makes it build the form, and descriptionChanged()
    // then finds the fields in place.
    emit changed();
    emit descriptionChanged();
}

void ChangePageState::fill(const ChangeData &data) {
    using namespace LORVANS_UNITY_ID;
    WayDescription d;
    const std::optional<LatLng> point = readPointLoosely(data.geo());
    d.setPlace(data.street(), point);
    // Unread, it goes back as it came unless a new place is picked.
    if (!point)
        d.setKeptGeoText(data.geo());
    // The recording time is the wall-clock reading the way page shows (in UTC; a text
    // without a zone as written), so a save sends back the same reading whatever this
    // machine's zone is, and saving twice never moves it.
    const QDateTime received = data.dateRecord();
    // For example, 14:30 sent with offset +02:00 becomes 12:30, while 14:30 sent without a zone
    // stays 14:30. The next line keeps only that date and time and drops the zone.
    const QDateTime wall = received.timeSpec() == Qt::LocalTime ? received : received.toUTC();
    d.setDateRecord(QDateTime(wall.date(), wall.time()));
    d.setTask(data.task());
    d.setExtra(data.extra());
    d.setComment(data.comment());

    d.setTags(u"sType"_s, named(data.typeContent()));
    d.setTags(u"resolution"_s, named(data.resolution()));
    d.setTags(u"framerate"_s, named(data.framerate()));
    d.setTags(u"height"_s, named(data.height()));
    QStringList timeOfDay, weather, place, season;
    for (const Tag &tag : data.tags()) {
        // Tags without a name, and those of a type not listed below, do not enter the description.
        // The rest keep the server's order within their group.
        if (tag.name().isEmpty())
            continue;
        switch (tag.type()) {
        case Tag::TimeOfDay:
            timeOfDay << tag.name();
            break;
        case Tag::Weather:
            weather << tag.name();
            break;
        case Tag::Place:
            place << tag.name();
            break;
        case Tag::Season:
            season << tag.name();
            break;
        default:
            break;
        }
    }
    d.setTags(u"timeOfDay"_s, timeOfDay);
    d.setTags(u"weather"_s, weather);
    d.setTags(u"place"_s, place);
    d.setTags(u"season"_s, season);
    // Filled aside and assigned whole, without this class's setters, so loading announces the
    // description once, from onLoaded().
    m_description = d;
}

void ChangePageState::edited() {
    emit descriptionChanged();
}

void ChangePageState::setTags(const QString &key, const QStringList &values) {
    m_description.setTags(key, values);
    edited();
}

void ChangePageState::setPlace(const QString &street, std::optional<LatLng> geo) {
    m_description.setPlace(street, geo);
    edited();
}

void ChangePageState::setDateRecord(std::optional<QDateTime> when) {
    m_description.setDateRecord(std::move(when));
    edited();
}

void ChangePageState::setTask(std::optional<QString> text) {
    m_description.setTask(std::move(text));
    edited();
}

void ChangePageState::setExtra(std::optional<QString> text) {
    m_description.setExtra(std::move(text));
    edited();
}

void ChangePageState::setComment(std::optional<QString> text) {
    m_description.setComment(std::move(text));
    edited();
}

WayBody ChangePageState::body() const {
    WayBody body = m_description.commonBody();
    // QJsonObject sorts its keys, so the order of sending travels separately in keyOrder: way_uuid
    // first, date_record last.
    body.prepend(u"way_uuid"_s, m_wayUuid);
    body.append(u"date_record"_s, m_description.dateRecordValue());
    return body;
}

void ChangePageState::save() {
    // m_queue becomes null when the queue is destroyed; save() then does nothing and reports
    // nothing.
    if (m_phase != Phase::Loaded || m_saved || !m_queue)
        return;
    // Set before the queue is called and never cleared here, so a second click or a nested call
    // cannot queue the change twice.
    m_saved = true;
    const WayBody sent = body();
    m_queue->updateContent(sent.object, sent.keyOrder, m_wayUuid);
    tell(S::of(nullptr).changes_saved(), 4, SnackKind::Success);
    emit saved();
}
