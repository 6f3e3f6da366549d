/*
 * Builds a column of cards and text fields from a description without keeping that description.
 * Each chip card is set up by one local helper that ties it to a tag key, under which its texts
 * are read from the description and reported by tagsChanged(). The date and place cards only ask
 * for a picker; a new value comes back through setDescription().
 */
#include "WayDescriptionFields.h"

#include "controls/TextFieldWidget.h"
#include "generated/S.h"
#include "pages/upload/WayDescription.h"
#include "pages/upload/widgets/MultiSelectWidget.h"
#include "pages/upload/widgets/SelectDataWidget.h"
#include "pages/upload/widgets/SelectDateTimeWidget.h"
#include "records/CameraHeightList.h"
#include "records/ContentPlaceList.h"
#include "records/ContentSeasonsList.h"
#include "records/ContentTypeList.h"
#include "records/ContentWeatherList.h"
#include "records/FramerateList.h"
#include "records/ResolutionList.h"
#include "records/TimeOfDayList.h"

#include <QVBoxLayout>

namespace {
namespace LORVANS_UNITY_ID {

// The star marks the field for the eye; the cards strip it again from the names they give a screen
// reader.
QString required(const QString &title) {
    return u'*' + title;
}

// What one chip card is made from. Only the pointer of key is kept, so it must outlive the list,
// as string literals do.
struct Selector {
    const char *key;
    QString title;
    QStringList options;
    bool allowAdd;
    bool single;
};

// The order here is the order of the cards on the form. The two flags are allowAdd and single:
// season takes several of the given texts and no new ones, height takes one and accepts a new one.
QList<Selector> selectors(const S &s) {
    return {
        {"resolution", required(s.select_resolution()), ResolutionList::declarations(), true, true},
        {"framerate", s.select_FPS(), FramerateList::declarations(), true, true},
        {"height", s.height_camera(), CameraHeightList::declarations(), true, true},
        {"season", s.select_season(), ContentSeasonsList::declarations(), false, false},
        {"timeOfDay", required(s.time_of_day()), TimeOfDayList::declarations(), false, true},
        {"weather", s.select_weather(), ContentWeatherList::declarations(), true, false},
        {"place", s.select_place(), ContentPlaceList::declarations(), true, false},
    };
}

} // namespace LORVANS_UNITY_ID
} // namespace

WayDescriptionFields::WayDescriptionFields(const WayDescription &description, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("wayDescriptionFields"));
    const S &s = S::of(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    m_date =
        new SelectDateTimeWidget(LORVANS_UNITY_ID::required(s.datetime_record()), description.dateRecord());
    m_date->setObjectName(QStringLiteral("dateCard"));
    connect(m_date, &SelectDateTimeWidget::activated, this, &WayDescriptionFields::dateRequested);
    layout->addWidget(m_date);

    // Used only while the constructor runs, so it may capture by reference. The slot inside lives
    // on with the card and therefore copies key. For "season" the card is named "seasonSelector"
    // and its changes go out as tagsChanged() with "season".
    const auto addSelector = [&](const QString &key, const QString &title, const QStringList &options,
                                 bool allowAdd, bool single) {
        auto *selector = new MultiSelectWidget(title, options, description.tags(key), allowAdd, single);
        selector->setObjectName(key + QStringLiteral("Selector"));
        connect(selector, &MultiSelectWidget::changed, this,
                [this, key](const QStringList &chosen) { emit tagsChanged(key, chosen); });
        m_selectors.append({key, selector});
        layout->addWidget(selector);
    };
    // Added apart from the list because the place card stands between it and the other chip cards.
    addSelector(QStringLiteral("sType"), LORVANS_UNITY_ID::required(s.type_content()),
                ContentTypeList::declarations(), false, true);

    m_place = new SelectDataWidget(LORVANS_UNITY_ID::required(s.place_on_map()), description.placeCardText(),
                                   s.on_map());
    m_place->setObjectName(QStringLiteral("placeCard"));
    connect(m_place, &SelectDataWidget::activated, this, &WayDescriptionFields::placeRequested);
    layout->addWidget(m_place);

    for (const LORVANS_UNITY_ID::Selector &selector : LORVANS_UNITY_ID::selectors(s))
        addSelector(QString::fromLatin1(selector.key), selector.title, selector.options, selector.allowAdd,
                    selector.single);

    // A text missing from the description starts as an empty field. Only this field is kept as a
    // member, for taskField(); the other two can be found by their object names.
    m_task = new TextFieldWidget([this](const QString &text) { emit taskChanged(text); }, s.tech_task(),
                                 description.task().value_or(QString()), 3);
    m_task->setObjectName(QStringLiteral("taskField"));
    auto *extra = new TextFieldWidget([this](const QString &text) { emit extraChanged(text); },
                                      s.additionally(), description.extra().value_or(QString()), 3);
    extra->setObjectName(QStringLiteral("extraField"));
    auto *comment = new TextFieldWidget([this](const QString &text) { emit commentChanged(text); },
                                        s.comment_hidden(), description.comment().value_or(QString()), 3);
    comment->setObjectName(QStringLiteral("commentField"));
    layout->addWidget(m_task);
    layout->addWidget(extra);
    layout->addWidget(comment);
}

// Neither setter emits a signal, so this can be called from a handler of dateRequested() or
// placeRequested() without starting a loop.
void WayDescriptionFields::setDescription(const WayDescription &description) {
    m_date->setDateTime(description.dateRecord());
    m_place->setCurrent(description.placeCardText());
}

// Searches the pairs in the order they were added and returns null for a key without a chip card,
// such as "date".
MultiSelectWidget *WayDescriptionFields::selector(const QString &tagKey) const {
    for (const auto &[key, selector] : m_selectors)
        if (key == tagKey)
            return selector;
    return nullptr;
}
