/*
 * Answers place searches and point lookups from a table built into the program, as JSON in
 * Nominatim's shape. A search folds the query and the texts of each entry in the same way and
 * keeps the entries that hold every word; a reverse lookup measures the distance to each eligible
 * entry and keeps the nearest one within reach. Both hand an index into the table to record(),
 * which adds the composed name and address and builds the object. The ids sent out come from that
 * index too, so the order of the table is part of the output. The table is constant, and calls
 * share no state that changes.
 */
#include "places.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace places {
namespace {

// Both pointers refer to UTF-8 literals, so nothing here is owned or freed. A null local name
// means that there is no name at all, as in kNone and in the rows that give {}.
struct Name {
    const char *local = nullptr; // the name on the spot
    const char *en = nullptr;
};

// The kind selects the row of facts(), the address key for the entry's own name and the reach in
// reverse(). A new kind needs a decision in each of those, and in settlementLevel().
enum class Kind { City, Town, Village, Road, House, Building, Landmark, Bridge, Pass };

// Rows are filled by position, so a field added in the middle shifts the meaning of the values
// after it in every row of kEntries.
struct Entry {
    Kind kind;
    double lat;
    double lon;
    Name name;
    // Text, because numbers such as "221B" carry letters; null when the entry has none.
    const char *house; // house number
    // A street or bridge repeats its own name here, and displayName() uses that equality to print
    // it once.
    Name road;
    // A settlement names itself here, which lets settlementKind() find it by this field. It is
    // kNone for places in open country, such as a highway or a mountain pass.
    Name settlement; // the city, town or village it is in
    // Cities that are their own region, such as Moscow or Berlin, repeat the settlement's name
    // here, and address() then leaves the state out.
    Name state;
    Name country;
    const char *countryCode;
    const char *postcode;
    // Sort key of search(), higher first, and also sent to the client unchanged. The rows run from
    // 0.20 for a village to 0.88 for Paris.
    double importance;
};

// Names used by the rows below, which copy them, so they must stand above kEntries. Entries are
// tied to their settlement by comparing the local spelling; taking it from one constant keeps the
// house and its city in step.
const Name kRussia{"Россия", "Russia"};
const Name kMoscow{"Москва", "Moscow"};
const Name kPetersburg{"Санкт-Петербург", "Saint Petersburg"};
const Name kKazan{"Казань", "Kazan"};
const Name kTatarstan{"Татарстан", "Tatarstan"};
const Name kSochi{"Сочи", "Sochi"};
const Name kKrasnodar{"Краснодарский край", "Krasnodar Krai"};
const Name kVladivostok{"Владивосток", "Vladivostok"};
const Name kPrimorsky{"Приморский край", "Primorsky Krai"};
const Name kYekaterinburg{"Екатеринбург", "Yekaterinburg"};
const Name kSverdlovsk{"Свердловская область", "Sverdlovsk Oblast"};
const Name kNovosibirsk{"Новосибирск", "Novosibirsk"};
const Name kNovosibirskOblast{"Новосибирская область", "Novosibirsk Oblast"};
const Name kKaliningrad{"Калининград", "Kaliningrad"};
const Name kKaliningradOblast{"Калининградская область", "Kaliningrad Oblast"};
const Name kSuzdal{"Суздаль", "Suzdal"};
const Name kVladimir{"Владимирская область", "Vladimir Oblast"};
const Name kIstra{"Истра", "Istra"};
const Name kMoscowOblast{"Московская область", "Moscow Oblast"};
const Name kTver{"Тверь", "Tver"};
const Name kTverOblast{"Тверская область", "Tver Oblast"};
const Name kRostov{"Ростов-на-Дону", "Rostov-on-Don"};
const Name kRostovOblast{"Ростовская область", "Rostov Oblast"};
const Name kAltai{"Республика Алтай", "Altai Republic"};
const Name kGermany{"Deutschland", "Germany"};
const Name kBerlin{"Berlin", "Berlin"};
const Name kUk{"United Kingdom", "United Kingdom"};
const Name kEngland{"England", "England"};
const Name kLondon{"London", "London"};
const Name kFrance{"France", "France"};
const Name kIleDeFrance{"Île-de-France", "Ile-de-France"};
const Name kParis{"Paris", "Paris"};
const Name kAustria{"Österreich", "Austria"};
const Name kVienna{"Wien", "Vienna"};
const Name kCzechia{"Česko", "Czechia"};
const Name kPrague{"Praha", "Prague"};
const Name kFinland{"Suomi / Finland", "Finland"};
const Name kUusimaa{"Uusimaa", "Uusimaa"};
const Name kHelsinki{"Helsinki", "Helsinki"};
const Name kLatvia{"Latvija", "Latvia"};
const Name kRiga{"Rīga", "Riga"};
const Name kItaly{"Italia", "Italy"};
const Name kLazio{"Lazio", "Lazio"};
const Name kRome{"Roma", "Rome"};
const Name kNetherlands{"Nederland", "Netherlands"};
const Name kNorthHolland{"Noord-Holland", "North Holland"};
const Name kAmsterdam{"Amsterdam", "Amsterdam"};
// Both names are null, so text() gives an empty string and the address and display name skip that
// part.
const Name kNone{};

// A row's position determines its place_id and osm_id, so inserting or moving rows changes the ids
// of those after them, while appending keeps the existing ones. Position also settles ties: the
// earlier row comes first in search() at equal importance and wins in reverse() at equal weighted
// distance.
const Entry kEntries[] = {
    // Cities and towns.
    {Kind::City, 55.7505412, 37.6174782, kMoscow, nullptr, kNone, kMoscow, kMoscow, kRussia, "ru", nullptr,
     0.86},
    {Kind::City, 59.9387, 30.3162, kPetersburg, nullptr, kNone, kPetersburg, kPetersburg, kRussia, "ru",
     nullptr, 0.82},
    {Kind::City, 55.7964, 49.1089, kKazan, nullptr, kNone, kKazan, kTatarstan, kRussia, "ru", nullptr, 0.70},
    {Kind::City, 43.5855, 39.7231, kSochi, nullptr, kNone, kSochi, kKrasnodar, kRussia, "ru", nullptr, 0.66},
    {Kind::City, 43.1151, 131.8855, kVladivostok, nullptr, kNone, kVladivostok, kPrimorsky, kRussia, "ru",
     nullptr, 0.67},
    {Kind::City, 56.8386, 60.6055, kYekaterinburg, nullptr, kNone, kYekaterinburg, kSverdlovsk, kRussia, "ru",
     nullptr, 0.69},
    {Kind::City, 55.0282, 82.9235, kNovosibirsk, nullptr, kNone, kNovosibirsk, kNovosibirskOblast, kRussia,
     "ru", nullptr, 0.69},
    {Kind::City, 54.7104, 20.4522, kKaliningrad, nullptr, kNone, kKaliningrad, kKaliningradOblast, kRussia,
     "ru", nullptr, 0.66},
    {Kind::City, 56.8587, 35.9176, kTver, nullptr, kNone, kTver, kTverOblast, kRussia, "ru", nullptr, 0.60},
    {Kind::City, 47.2225, 39.7187, kRostov, nullptr, kNone, kRostov, kRostovOblast, kRussia, "ru", nullptr,
     0.66},
    {Kind::Town, 56.4196, 40.4491, kSuzdal, nullptr, kNone, kSuzdal, kVladimir, kRussia, "ru", nullptr, 0.55},
    {Kind::Town, 55.9153, 36.8606, kIstra, nullptr, kNone, kIstra, kMoscowOblast, kRussia, "ru", nullptr,
     0.45},
    {Kind::City, 52.5170365, 13.3888599, kBerlin, nullptr, kNone, kBerlin, kBerlin, kGermany, "de", nullptr,
     0.85},
    {Kind::City, 51.5074456, -0.1277653, kLondon, nullptr, kNone, kLondon, kEngland, kUk, "gb", nullptr,
     0.87},
    {Kind::City, 48.8588897, 2.3200410, kParis, nullptr, kNone, kParis, kIleDeFrance, kFrance, "fr", nullptr,
     0.88},
    {Kind::City, 48.2083537, 16.3725042, kVienna, nullptr, kNone, kVienna, kVienna, kAustria, "at", nullptr,
     0.80},
    {Kind::City, 50.0874654, 14.4212535, kPrague, nullptr, kNone, kPrague, kPrague, kCzechia, "cz", nullptr,
     0.80},
    {Kind::City, 60.1674881, 24.9427473, kHelsinki, nullptr, kNone, kHelsinki, kUusimaa, kFinland, "fi",
     nullptr, 0.76},
    {Kind::City, 56.9493977, 24.1051846, kRiga, nullptr, kNone, kRiga, kRiga, kLatvia, "lv", nullptr, 0.72},
    {Kind::City, 41.8933203, 12.4829321, kRome, nullptr, kNone, kRome, kLazio, kItaly, "it", nullptr, 0.84},
    {Kind::City, 52.3730796, 4.8924534, kAmsterdam, nullptr, kNone, kAmsterdam, kNorthHolland, kNetherlands,
     "nl", nullptr, 0.82},
    // Streets, houses and sights, most of them where the demo ways were recorded.
    {Kind::House,
     55.7610,
     37.6094,
     {},
     "13",
     {"Тверская улица", "Tverskaya Street"},
     kMoscow,
     kMoscow,
     kRussia,
     "ru",
     "125009",
     0.31},
    {Kind::House,
     55.7494,
     37.5399,
     {},
     "12",
     {"Пресненская набережная", "Presnenskaya Embankment"},
     kMoscow,
     kMoscow,
     kRussia,
     "ru",
     "123317",
     0.30},
    {Kind::Road,
     55.7486,
     37.5829,
     {"Смоленская площадь", "Smolenskaya Square"},
     nullptr,
     {"Смоленская площадь", "Smolenskaya Square"},
     kMoscow,
     kMoscow,
     kRussia,
     "ru",
     "119121",
     0.32},
    {Kind::Landmark,
     55.7539,
     37.6208,
     {"Красная площадь", "Red Square"},
     nullptr,
     {"Красная площадь", "Red Square"},
     kMoscow,
     kMoscow,
     kRussia,
     "ru",
     "109012",
     0.62},
    {Kind::Building,
     59.9357,
     30.3259,
     {"Дом Зингера", "Singer House"},
     "28",
     {"Невский проспект", "Nevsky Prospekt"},
     kPetersburg,
     kPetersburg,
     kRussia,
     "ru",
     "191186",
     0.45},
    {Kind::House,
     59.9411,
     30.3157,
     {},
     "32",
     {"Дворцовая набережная", "Palace Embankment"},
     kPetersburg,
     kPetersburg,
     kRussia,
     "ru",
     "191186",
     0.30},
    {Kind::Bridge,
     59.8777,
     30.4566,
     {"Большой Обуховский мост", "Big Obukhovsky Bridge"},
     nullptr,
     {"Большой Обуховский мост", "Big Obukhovsky Bridge"},
     kPetersburg,
     kPetersburg,
     kRussia,
     "ru",
     nullptr,
     0.40},
    {Kind::House,
     55.7904,
     49.1140,
     {},
     "44",
     {"улица Баумана", "Bauman Street"},
     kKazan,
     kTatarstan,
     kRussia,
     "ru",
     "420111",
     0.30},
    {Kind::Road,
     55.8000,
     49.1070,
     {"Кремлёвская набережная", "Kremlin Embankment"},
     nullptr,
     {"Кремлёвская набережная", "Kremlin Embankment"},
     kKazan,
     kTatarstan,
     kRussia,
     "ru",
     "420111",
     0.28},
    {Kind::House,
     43.5790,
     39.7300,
     {},
     "50",
     {"Курортный проспект", "Kurortny Prospekt"},
     kSochi,
     kKrasnodar,
     kRussia,
     "ru",
     "354000",
     0.28},
    {Kind::Bridge,
     43.0617,
     131.9234,
     {"Русский мост", "Russky Bridge"},
     nullptr,
     {"Русский мост", "Russky Bridge"},
     kVladivostok,
     kPrimorsky,
     kRussia,
     "ru",
     nullptr,
     0.55},
    {Kind::House,
     56.8389,
     60.6057,
     {},
     "24",
     {"проспект Ленина", "Lenin Avenue"},
     kYekaterinburg,
     kSverdlovsk,
     kRussia,
     "ru",
     "620014",
     0.28},
    {Kind::House,
     55.0302,
     82.9204,
     {},
     "25",
     {"Красный проспект", "Krasny Prospekt"},
     kNovosibirsk,
     kNovosibirskOblast,
     kRussia,
     "ru",
     "630099",
     0.28},
    {Kind::House,
     54.7104,
     20.5101,
     {},
     "1",
     {"Ленинский проспект", "Leninsky Prospekt"},
     kKaliningrad,
     kKaliningradOblast,
     kRussia,
     "ru",
     "236006",
     0.27},
    {Kind::Road,
     56.9500,
     35.9000,
     {"трасса М-11 «Нева»", "M-11 Neva highway"},
     nullptr,
     {"трасса М-11 «Нева»", "M-11 Neva highway"},
     kNone,
     kTverOblast,
     kRussia,
     "ru",
     nullptr,
     0.40},
    {Kind::House,
     56.4196,
     40.4491,
     {},
     "63",
     {"улица Ленина", "Lenin Street"},
     kSuzdal,
     kVladimir,
     kRussia,
     "ru",
     "601293",
     0.25},
    {Kind::Village,
     55.9160,
     36.8600,
     {"Ябедино", "Yabedino"},
     nullptr,
     kNone,
     {"Ябедино", "Yabedino"},
     kMoscowOblast,
     kRussia,
     "ru",
     "143500",
     0.20},
    {Kind::Pass,
     51.0400,
     85.6000,
     {"Семинский перевал", "Seminsky Pass"},
     nullptr,
     {"Чуйский тракт", "Chuysky Trakt"},
     kNone,
     kAltai,
     kRussia,
     "ru",
     nullptr,
     0.38},
    {Kind::Road,
     47.4000,
     40.1000,
     {"трасса М-4 «Дон»", "M-4 Don highway"},
     nullptr,
     {"трасса М-4 «Дон»", "M-4 Don highway"},
     kNone,
     kRostovOblast,
     kRussia,
     "ru",
     nullptr,
     0.40},
    {Kind::Road,
     52.5170,
     13.3889,
     {"Unter den Linden", "Unter den Linden"},
     nullptr,
     {"Unter den Linden", "Unter den Linden"},
     kBerlin,
     kBerlin,
     kGermany,
     "de",
     "10117",
     0.55},
    {Kind::Landmark,
     52.5162746,
     13.3777041,
     {"Brandenburger Tor", "Brandenburg Gate"},
     nullptr,
     {"Pariser Platz", "Pariser Platz"},
     kBerlin,
     kBerlin,
     kGermany,
     "de",
     "10117",
     0.75},
    {Kind::House,
     51.5237629,
     -0.1584743,
     {},
     "221B",
     {"Baker Street", "Baker Street"},
     kLondon,
     kEngland,
     kUk,
     "gb",
     "NW1 6XE",
     0.50},
    {Kind::Road,
     48.8698,
     2.3078,
     {"Avenue des Champs-Élysées", "Avenue des Champs-Elysees"},
     nullptr,
     {"Avenue des Champs-Élysées", "Avenue des Champs-Elysees"},
     kParis,
     kIleDeFrance,
     kFrance,
     "fr",
     "75008",
     0.65},
    {Kind::Bridge,
     50.0864,
     14.4114,
     {"Karlův most", "Charles Bridge"},
     nullptr,
     {"Karlův most", "Charles Bridge"},
     kPrague,
     kPrague,
     kCzechia,
     "cz",
     "11000",
     0.70},
    {Kind::Road,
     48.2050,
     16.3600,
     {"Ringstraße", "Ringstrasse"},
     nullptr,
     {"Ringstraße", "Ringstrasse"},
     kVienna,
     kVienna,
     kAustria,
     "at",
     "1010",
     0.50},
    {Kind::Road,
     60.1699,
     24.9384,
     {"Mannerheimintie", "Mannerheimintie"},
     nullptr,
     {"Mannerheimintie", "Mannerheimintie"},
     kHelsinki,
     kUusimaa,
     kFinland,
     "fi",
     "00100",
     0.45},
};

// English falls back to the local name when it is missing. With no name at all the result is an
// empty string, which callers test with isEmpty() instead of looking at the pointers.
QString text(const Name &name, bool english) {
    const char *chosen = english && name.en ? name.en : name.local;
    return chosen ? QString::fromUtf8(chosen) : QString();
}

// Decides three things: whether reverse() considers the entry at low zoom, how far it reaches, and
// whether displayName() leaves the entry's own name to the settlement part.
bool settlementLevel(Kind kind) {
    return kind == Kind::City || kind == Kind::Town || kind == Kind::Village;
}

// Values that depend on the kind alone, so that the rows of kEntries need not repeat them.
struct Facts {
    const char *osmType;
    const char *category;
    const char *type;
    const char *addressType;
    // Grows with detail, from 16 for a city to 30 for a house, and goes out as place_rank.
    int rank;
    // The box extends this far to each side of the point, so a city's 0.2 gives a box 0.4 degrees
    // high. record() widens the longitude side.
    double halfSpan; // of the bounding box, in degrees
};

// There is no default label, so a compiler that checks enum switches can warn when a new kind has
// no row here.
Facts facts(Kind kind) {
    switch (kind) {
    case Kind::City:
        return {"relation", "boundary", "administrative", "city", 16, 0.2};
    case Kind::Town:
        return {"relation", "boundary", "administrative", "town", 18, 0.05};
    case Kind::Village:
        return {"node", "place", "village", "village", 19, 0.02};
    case Kind::Road:
        return {"way", "highway", "primary", "road", 26, 0.004};
    case Kind::House:
        return {"way", "building", "yes", "building", 30, 0.0003};
    case Kind::Building:
        return {"way", "building", "yes", "building", 30, 0.0003};
    case Kind::Landmark:
        return {"way", "tourism", "attraction", "tourism", 30, 0.001};
    case Kind::Bridge:
        return {"way", "man_made", "bridge", "man_made", 30, 0.004};
    case Kind::Pass:
        return {"node", "mountain_pass", "yes", "mountain_pass", 30, 0.002};
    }
    // Reached only for a value outside the enumerators; it keeps a return value on every path.
    return {"node", "place", "locality", "locality", 25, 0.01};
}

// Everything except a town or village becomes "city", including the fallback of settlementKind().
const char *settlementKey(Kind kind) {
    return kind == Kind::Town ? "town" : kind == Kind::Village ? "village" : "city";
}

QString coordinate(double value) {
    return QString::number(value, 'f', 7);
}

// The settlement that holds an entry, for the key of its address ("city", "town" or "village").
Kind settlementKind(const Entry &entry) {
    // A settlement is its own answer, so the scan below serves only the places inside one.
    if (settlementLevel(entry.kind))
        return entry.kind;
    // The row of the settlement itself tells its kind. The house on Lenin Street in Suzdal finds
    // the Suzdal row, a Town, and so gets the key "town"; a house in Kazan finds a City.
    for (const Entry &other : kEntries) {
        // The texts are compared, not the pointers, so a name written out twice still matches. A
        // missing settlement matches no row.
        if (settlementLevel(other.kind) && other.settlement.local && entry.settlement.local &&
            qstrcmp(other.settlement.local, entry.settlement.local) == 0)
            return other.kind;
    }
    // For an entry without a settlement this choice has no effect, since address() drops the empty
    // value together with its key.
    return Kind::City;
}

// QJsonObject keeps its keys sorted, so the order of the calls below does not show in the output.
// What matters is which parts are put in at all.
QJsonObject address(const Entry &entry, bool english) {
    QJsonObject parts;
    // An absent part leaves its key out, so a client never sees an empty address field.
    auto put = [&](const char *key, const QString &value) {
        if (!value.isEmpty())
            parts.insert(QString::fromLatin1(key), value);
    };
    // Only these kinds need a key of their own for the name: "building", "tourism", "man_made" or
    // "mountain_pass". A street's name already goes out as "road", and a settlement's as "city",
    // "town" or "village".
    if (entry.kind == Kind::Building)
        put("building", text(entry.name, english));
    else if (entry.kind == Kind::Landmark || entry.kind == Kind::Bridge || entry.kind == Kind::Pass)
        put(facts(entry.kind).addressType, text(entry.name, english));
    if (entry.house)
        put("house_number", QString::fromUtf8(entry.house));
    put("road", text(entry.road, english));
    put(settlementKey(settlementKind(entry)), text(entry.settlement, english));
    // Where region and city share a name, only the city is sent. Without a settlement the state
    // stays, so the Seminsky Pass still says which republic it is in.
    if (!entry.settlement.local || qstrcmp(entry.state.local, entry.settlement.local) != 0)
        put("state", text(entry.state, english));
    if (entry.postcode)
        put("postcode", QString::fromUtf8(entry.postcode));
    put("country", text(entry.country, english));
    put("country_code", QString::fromLatin1(entry.countryCode));
    return parts;
}

// Joins the parts from the finest to the coarsest, each name once. In English the house at 13
// Tverskaya gives "13, Tverskaya Street, Moscow, 125009, Russia": it has no name of its own, and
// the state repeats the city, so both are skipped.
QString displayName(const Entry &entry, bool english) {
    QStringList parts;
    const QString own = text(entry.name, english);
    // The own name is left out when a later part supplies it: the settlement for a town, the road
    // for a street. Singer House differs from its road and so comes first.
    if (!own.isEmpty() && !settlementLevel(entry.kind) && own != text(entry.road, english))
        parts << own;
    if (entry.house)
        parts << QString::fromUtf8(entry.house);
    for (const QString &part : {text(entry.road, english), text(entry.settlement, english)}) {
        if (!part.isEmpty() && !parts.contains(part))
            parts << part;
    }
    // contains() on the list compares whole parts, so a state is dropped only when it equals one
    // of them, not when it merely shares a word.
    const QString state = text(entry.state, english);
    if (!state.isEmpty() && !parts.contains(state))
        parts << state;
    if (entry.postcode)
        parts << QString::fromUtf8(entry.postcode);
    parts << text(entry.country, english);
    return parts.join(u", "_s);
}

// The index must be inside kEntries; both callers take it from a loop over the table. The style
// changes the language, the name of one key and whether the address is attached, never the choice
// of place.
QJsonObject record(std::size_t index, const Style &style) {
    const Entry &entry = kEntries[index];
    const Facts f = facts(entry.kind);
    QString name = text(entry.name, style.english);
    // A nameless entry with a house number keeps an empty name, and the key is still sent. Without
    // a number the road would stand in.
    if (name.isEmpty())
        name = entry.house ? QString() : text(entry.road, style.english);
    const double latSpan = f.halfSpan;
    // A degree of longitude shrinks with the cosine of the latitude, so the box is widened to look
    // about square on the ground. At 60 degrees the cosine is 0.5 and the span doubles. The floor
    // of 0.2 limits the widening to five times and avoids dividing by almost zero near the poles.
    const double lonSpan = f.halfSpan / std::max(0.2, std::cos(entry.lat * std::numbers::pi / 180));
    // Both ids are computed from the index, so they are distinct and repeat from run to run: row 0
    // has place_id 300000, row 1 has 307919. The bounding box lists south, north, west, east, as
    // strings.
    QJsonObject place{
        {u"place_id"_s, qint64(300000 + index * 7919)},
        {u"licence"_s, u"Data © OpenStreetMap contributors, ODbL 1.0. http://osm.org/copyright"_s},
        {u"osm_type"_s, QString::fromLatin1(f.osmType)},
        {u"osm_id"_s, qint64(40000000 + index * 104729)},
        {u"lat"_s, coordinate(entry.lat)},
        {u"lon"_s, coordinate(entry.lon)},
        {style.v2 ? u"category"_s : u"class"_s, QString::fromLatin1(f.category)},
        {u"type"_s, QString::fromLatin1(f.type)},
        {u"place_rank"_s, f.rank},
        {u"importance"_s, entry.importance},
        {u"addresstype"_s, QString::fromLatin1(f.addressType)},
        {u"name"_s, name},
        {u"display_name"_s, displayName(entry, style.english)},
        {u"boundingbox"_s, QJsonArray{coordinate(entry.lat - latSpan), coordinate(entry.lat + latSpan),
                                      coordinate(entry.lon - lonSpan), coordinate(entry.lon + lonSpan)}},
    };
    if (style.addressDetails)
        place.insert(u"address"_s, address(entry, style.english));
    return place;
}

// Query and entry texts must both go through this, or letters changed on one side would no longer
// match the other.
QString folded(const QString &value) {
    QString out = value.toLower();
    // Comes after lowercasing, so the capital letter is covered by the same replacement.
    out.replace(u'ё', u'е');
    // "Champs-Élysées" is typed without accents as often as with them.
    out = out.normalized(QString::NormalizationForm_D);
    // Decomposition has split each accented letter into a base letter and a mark; dropping the
    // marks turns "é" into "e". It also turns "й" into "и", which does no harm because both sides
    // change alike.
    out.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
    return out;
}

// Holds both languages whatever the style asks for, so a query may use either one or mix them.
// Repeated names do not matter, as the text is only searched for substrings.
QString haystack(const Entry &entry) {
    QStringList texts;
    for (const Name *name : {&entry.name, &entry.road, &entry.settlement, &entry.state, &entry.country}) {
        texts << text(*name, false) << text(*name, true);
    }
    if (entry.house)
        texts << QString::fromUtf8(entry.house);
    if (entry.postcode)
        texts << QString::fromUtf8(entry.postcode);
    // Query words contain no blanks, so the blank between the texts prevents a match that starts
    // in one and ends in the next.
    return folded(texts.join(u' '));
}

// Great-circle distance by the haversine formula on a sphere of radius 6371 km, with arguments in
// degrees. One degree of latitude comes to about 111.2 km.
double distanceKm(double lat1, double lon1, double lat2, double lon2) {
    constexpr double kRad = std::numbers::pi / 180.0;
    const double a =
        std::pow(std::sin((lat2 - lat1) * kRad / 2), 2) +
        std::cos(lat1 * kRad) * std::cos(lat2 * kRad) * std::pow(std::sin((lon2 - lon1) * kRad / 2), 2);
    // Rounding can push the root just above 1 for opposite points of the globe, where asin would
    // give NaN; the minimum prevents that.
    return 2 * 6371.0 * std::asin(std::min(1.0, std::sqrt(a)));
}

} // namespace

QJsonArray search(const QString &query, int limit, const Style &style) {
    // Blanks and commas both separate words, so "Baker Street, London" becomes three words and
    // their order no longer matters.
    const QStringList words = folded(query).split(QRegularExpression(u"[\\s,]+"_s), Qt::SkipEmptyParts);
    // all_of is true for an empty list, so without this exit a blank query would return the whole
    // table.
    if (words.isEmpty())
        return {};
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < std::size(kEntries); ++i) {
        const QString all = haystack(kEntries[i]);
        // Words match as substrings, so the start of a name is enough, and digits can match inside
        // a postcode.
        if (std::all_of(words.begin(), words.end(), [&](const QString &word) { return all.contains(word); }))
            found.push_back(i);
    }
    // Sorting comes before the cut to the limit, so the least important places are the ones
    // dropped. The stable sort keeps table order for equals such as Vienna and Prague, both 0.80.
    std::stable_sort(found.begin(), found.end(), [](std::size_t a, std::size_t b) {
        return kEntries[a].importance > kEntries[b].importance;
    });
    QJsonArray results;
    // A limit of zero or less gives an empty array.
    for (std::size_t i = 0; i < found.size() && int(i) < limit; ++i)
        results.append(record(found[i], style));
    return results;
}

QJsonObject reverse(double lat, double lon, int zoom, const Style &style) {
    // From zoom 14 up every kind competes; below that only settlements do.
    const bool detailed = zoom >= 14;
    std::optional<std::size_t> best;
    double bestDistance = 0;
    for (std::size_t i = 0; i < std::size(kEntries); ++i) {
        const Entry &entry = kEntries[i];
        const bool settlement = settlementLevel(entry.kind);
        if (!detailed && !settlement)
            continue;
        // Reach in kilometres: 40 for a city, 8 for a town or village, 1.5 for anything smaller. A
        // point beyond the reach of all entries finds nothing.
        const double reach = settlement ? (entry.kind == Kind::City ? 40.0 : 8.0) : 1.5;
        const double distance = distanceKm(lat, lon, entry.lat, entry.lon);
        // The plain distance is tested here, so the handicap added below does not shorten a
        // settlement's reach.
        if (distance > reach)
            continue;
        // A street near the point beats the city around it.
        const double weighted = settlement && detailed ? distance + 1.5 : distance;
        // The handicap of 1.5 equals the reach of a street, so a settlement never weighs less than
        // a street in range. With a street 1.2 km away and the city's point 0.3 km away, 1.2 is
        // compared with 1.8 and the street wins.
        if (!best || weighted < bestDistance) {
            best = i;
            bestDistance = weighted;
        }
    }
    if (!best)
        return {};
    // A reverse lookup includes the address whatever the caller's style says; the style is const,
    // so a copy is changed.
    Style withAddress = style;
    withAddress.addressDetails = true;
    return record(*best, withAddress);
}

} // namespace places
