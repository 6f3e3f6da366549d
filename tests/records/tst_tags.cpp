// Tag labels and the tag vocabularies, in both languages.

#include "TestMain.h"
#include "generated/S.h"
#include "records/CameraHeightList.h"
#include "records/ContentPlaceList.h"
#include "records/ContentSeasonsList.h"
#include "records/ContentTypeList.h"
#include "records/ContentWeatherList.h"
#include "records/FramerateList.h"
#include "records/ResolutionList.h"
#include "records/Tag.h"
#include "records/TimeOfDayList.h"

#include <QJsonObject>
#include <QTest>

namespace {

// Compares tag labels and the fixed word lists with the texts of S, in English and after a switch
// to Russian. init() loads English before each test, so a test that loads Russian need not put it
// back. textsOf() looks keys up in the language loaded at the moment of the call, which gives the
// expected Russian lists without spelling them out. The season list keeps the language it was
// first built in, so the place of its first use matters.
QStringList textsOf(const QStringList &keys) {
    QStringList texts;
    for (const QString &key : keys)
        texts << S::byKey(key);
    return texts;
}

// These are keys and not texts because they are built before main() runs, when no language has
// been loaded. Their order is the order in which the lists must offer the words.
const QStringList kTimeOfDayKeys{"morning", "day", "evening", "mode", "night"};
const QStringList kWeatherKeys{"sunny", "cloudy", "sun_cloud", "rainy", "snow", "fog"};
const QStringList kPlaceKeys{
    "road", "city", "field", "village", "forest", "skyscrapers", "cottage_village", "bridge", "embankment"};
const QStringList kSeasonKeys{"winter", "spring", "summer", "autumn"};

} // namespace

class TestTags : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test and each data row, unlike initTestCase(), so a language left behind by
    // one test does not reach the next.
    void init() { S::load(QStringLiteral("en")); }

    void labelsKinds_data() {
        QTest::addColumn<qint64>("kind");
        QTest::addColumn<QString>("label");
        QTest::newRow("content type") << qint64(0) << "Type";
        QTest::newRow("time of day") << qint64(1) << "Record was";
        QTest::newRow("weather") << qint64(2) << "Weather";
        QTest::newRow("place") << qint64(3) << "Place";
        QTest::newRow("season") << qint64(4) << "Season";
        QTest::newRow("frame rate") << qint64(5) << "FPS";
        QTest::newRow("street") << qint64(6) << "Street";
        QTest::newRow("height") << qint64(7) << "Height(cm)";
        QTest::newRow("resolution") << qint64(8) << "Resolution";
        // The known kinds are not one unbroken range: 0 to 8 have labels, then 1000, while 9 has
        // none.
        QTest::newRow("other") << qint64(1000) << "Other";
        QTest::newRow("9 is unknown") << qint64(9) << "";
        QTest::newRow("negative") << qint64(-1) << "";
        // 4294967297 is 2^32 + 1. Cut to 32 bits it would become 1 and get the label "Record was",
        // so the kind must stay 64 bits wide up to the comparison.
        QTest::newRow("beyond 32 bits") << qint64(4294967297) << "";
    }

    void labelsKinds() {
        QFETCH(qint64, kind);
        QFETCH(QString, label);
        const Tag tag(QStringLiteral("Sunny"), kind);
        QCOMPARE(tag.label(), label);
        // An unknown kind has an empty label, yet the separator stays: the chip then reads ":
        // Sunny".
        QCOMPARE(tag.chipText(), label + QStringLiteral(": Sunny"));
    }

    void labelsInCurrentLanguage() {
        S::load(QStringLiteral("ru"));
        QCOMPARE(Tag::labelFor(Tag::Street), QStringLiteral("Адрес"));
        QCOMPARE(Tag(QStringLiteral("Ясно"), Tag::Weather).chipText(),
                 S::of(nullptr).weather() + QStringLiteral(": Ясно"));
        // Without this check the one above would also pass if the texts had stayed in English,
        // since both sides would be built from the same word.
        QVERIFY(S::of(nullptr).weather() != QStringLiteral("Weather"));
    }

    void readsTag() {
        const auto tag = Tag::fromJson(QJsonObject{{"name", "4K"}, {"type", 8}});
        QVERIFY(tag);
        QCOMPARE(*tag, Tag(QStringLiteral("4K"), Tag::Resolution));
        QCOMPARE(tag->chipText(), QStringLiteral("Resolution: 4K"));
    }

    void offersFixedLists() {
        QCOMPARE(ContentTypeList::declarations(),
                 (QStringList{"Image", "Image Cube 360", "Image Sphere 360", "Video", "Group Videos",
                              "Video Cube 360", "Video Sphere 360", "AI Image", "AI Video"}));
        QCOMPARE(ResolutionList::declarations(), (QStringList{"720p", "1080p", "4K", "8K", "11K", "12K"}));
        QCOMPARE(FramerateList::declarations(),
                 (QStringList{"23.97", "24.0", "25.0", "29.97", "30.0", "48.0", "50.0", "60.0"}));
        // A frame rate added to one list and forgotten in the other fails here.
        QCOMPARE(FramerateList::values().size(), FramerateList::declarations().size());
        QCOMPARE(CameraHeightList::declarations(),
                 (QStringList{"110", "120", "130", "140", "160", "180", "200"}));
        QCOMPARE(CameraHeightList::values(), (QList<int>{110, 120, 130, 140, 160, 180, 200}));

        // Not localized: the same texts in Russian.
        S::load(QStringLiteral("ru"));
        // Index 7 is the eighth of the nine content types.
        QCOMPARE(ContentTypeList::declarations().at(7), QStringLiteral("AI Image"));
        QCOMPARE(ResolutionList::declarations().at(2), QStringLiteral("4K"));
    }

    // The only test that touches the season list, which is built once per run: it must first be
    // built here, in English.
    void followsLanguageExceptSeasons() {
        QCOMPARE(TimeOfDayList::declarations(), (QStringList{"Morning", "Day", "Evening", "Mode", "Night"}));
        QCOMPARE(ContentWeatherList::declarations(),
                 (QStringList{"Sunny", "Cloudy", "Partly cloudy", "Rainy", "Snow", "Fog"}));
        QCOMPARE(ContentPlaceList::declarations(),
                 (QStringList{"Road", "City", "Field", "Village", "Forest", "Skyscrapers", "Cottage village",
                              "Bridge", "Embankment"}));
        const QStringList englishSeasons{"Winter", "Spring", "Summer", "Autumn"};
        // The first call builds the season list, while English is loaded. A call from an earlier
        // test that had switched to Russian would fix it in Russian for the whole run.
        QCOMPARE(ContentSeasonsList::declarations(), englishSeasons);

        S::load(QStringLiteral("ru"));
        const QStringList russianPlaces = textsOf(kPlaceKeys);
        // Makes sure the Russian texts differ from the English ones; otherwise a list that never
        // changed would pass the comparisons below.
        QVERIFY(russianPlaces.first() != QStringLiteral("Road"));
        QCOMPARE(TimeOfDayList::declarations(), textsOf(kTimeOfDayKeys));
        QCOMPARE(ContentWeatherList::declarations(), textsOf(kWeatherKeys));
        QCOMPARE(ContentPlaceList::declarations(), russianPlaces);
        // The Russian seasons do differ from the English ones, so the equality on the next line
        // shows that the list was kept and not merely translated to the same words.
        QVERIFY(textsOf(kSeasonKeys) != englishSeasons);
        QCOMPARE(ContentSeasonsList::declarations(), englishSeasons);

        S::load(QStringLiteral("en"));
        // The place list follows the language back again, so it must not be stored at its first or
        // second use.
        QCOMPARE(ContentPlaceList::declarations().first(), QStringLiteral("Road"));
        QCOMPARE(ContentSeasonsList::declarations(), englishSeasons);
    }
};

LORVANS_TEST_GUILESS_MAIN(TestTags)
#include "tst_tags.moc"
