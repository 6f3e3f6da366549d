// A page of way tiles (home feed, search, channel) and the tile record.

#include "RecordTestSupport.h"
#include "TestMain.h"
#include "records/WayListPage.h"

#include <QTest>

using namespace RecordTestSupport;
using Kind = RecordError::Kind;

// Checks the reading of a page and its tiles, and the poster record in both directions.
// initTestCase loads m_page once; the tests read it as it is or pass an edited copy from withValue
// to WayListPage::fromJson. The first tile of the fixture is full and the second sparse, so
// together they cover values and defaults. Broken pages go through verifyRefused, which compares
// the error's path, key and kind.
class TestFeedPage : public QObject {
    Q_OBJECT

private:
    QJsonObject m_page;

private slots:
    void initTestCase() { m_page = fixture(QStringLiteral("feed_page.json")); }

    void readsPage() {
        const auto page = WayListPage::fromJson(m_page);
        QVERIFY2(page, qUtf8Printable(page ? QString() : page.error().message()));
        QCOMPARE(page->pages(), 4);
        QCOMPARE(page->verifyEmail(), false);
        QCOMPARE(page->data().size(), 2);

        const ShortLorvanModel tile = page->data().at(0);
        QCOMPARE(tile.uuid(), QStringLiteral("7c9e6679-7425-40de-944b-e07fc1f90ae7"));
        QCOMPARE(tile.typeContent(), Tag(QStringLiteral("Video"), Tag::ContentType));
        // The poster is optional and so are its addresses, so it is checked before it is
        // dereferenced.
        QVERIFY(tile.poster());
        QCOMPARE(tile.poster()->poster500(),
                 QStringLiteral("https://media.lorvans.test/posters/7c9e6679_500.webp"));
        QCOMPARE(tile.poster()->poster32(),
                 QStringLiteral("https://media.lorvans.test/posters/7c9e6679_32.webp"));
        QCOMPARE(tile.street(), QStringLiteral("Tverskaya St, Moscow"));
        QCOMPARE(tile.framerate(), Tag(QStringLiteral("29.97"), Tag::Framerate));
        QCOMPARE(tile.height(), Tag(QStringLiteral("140"), Tag::Height));
        QCOMPARE(tile.resolution(), Tag(QStringLiteral("4K"), Tag::Resolution));
        QCOMPARE(tile.time(), QStringLiteral("12:41"));
        QVERIFY(tile.isPurchased());
        QCOMPARE(tile.paymentStatus(), 1);
        QVERIFY(tile.isForSale());
    }

    // The second tile has only what is required, and nulls for the rest.
    void appliesTileDefaults() {
        const auto page = WayListPage::fromJson(m_page);
        QVERIFY(page);
        const ShortLorvanModel tile = page->data().at(1);
        QCOMPARE(tile.street(), QStringLiteral("Nevsky Prospekt, Saint Petersburg"));
        QCOMPARE(tile.typeContent(), std::nullopt);
        // The poster itself is present although both its addresses are empty; a reader that
        // dropped such a poster would fail here.
        QVERIFY(tile.poster());
        QCOMPARE(tile.poster()->poster500(), std::nullopt);
        QCOMPARE(tile.poster()->poster32(), std::nullopt);
        QCOMPARE(tile.framerate(), std::nullopt);
        QCOMPARE(tile.height(), std::nullopt);
        QCOMPARE(tile.resolution(), std::nullopt);
        // A tile without a time gets this placeholder text, while framerate, height and resolution
        // stay empty optionals.
        QCOMPARE(tile.time(), QStringLiteral("-- : --"));
        QVERIFY(!tile.isPurchased());
        QCOMPARE(tile.paymentStatus(), 0);
        QVERIFY(!tile.isForSale());
    }

    void keepsServerOrder() {
        QJsonArray tiles;
        // The uuids count down, from 29 at index 0 to 0 at index 29, so a reader that sorted the
        // tiles upwards would be caught. uuid and street are enough for a tile to be read.
        for (int i = 0; i < 30; ++i)
            tiles.append(QJsonObject{{"uuid", QString::number(29 - i)}, {"street", "s"}});
        const auto page = WayListPage::fromJson(withValue(m_page, QStringLiteral("data"), tiles));
        QVERIFY(page);
        QCOMPARE(page->data().size(), 30);
        for (int i = 0; i < 30; ++i)
            QCOMPARE(page->data().at(i).uuid(), QString::number(29 - i));
    }

    void readsVerifyEmail_data() {
        QTest::addColumn<QJsonValue>("verifyEmail");
        // The optional keeps three cases apart: true, false, and no statement by the server.
        // Reading an absent key as false would lose the third.
        QTest::addColumn<std::optional<bool>>("expected");
        QTest::newRow("false") << QJsonValue(false) << std::optional<bool>(false);
        QTest::newRow("true") << QJsonValue(true) << std::optional<bool>(true);
        // removed is an undefined value and takes the key out; the default QJsonValue of the next
        // row is null and leaves the key in place. Both read as no value.
        QTest::newRow("absent") << removed << std::optional<bool>();
        QTest::newRow("null") << QJsonValue() << std::optional<bool>();
    }

    void readsVerifyEmail() {
        QFETCH(QJsonValue, verifyEmail);
        QFETCH(std::optional<bool>, expected);
        const auto page =
            WayListPage::fromJson(withValue(m_page, QStringLiteral("verify_email"), verifyEmail));
        QVERIFY(page);
        // Two optionals are compared, so an empty one does not equal one that holds false.
        QCOMPARE(page->verifyEmail(), expected);
    }

    // The diagnostic `info` may hold anything.
    void ignoresInfo_data() {
        QTest::addColumn<QJsonValue>("info");
        QTest::newRow("text") << QJsonValue("page");
        QTest::newRow("array") << QJsonValue(QJsonArray{1, 2});
        QTest::newRow("null") << QJsonValue();
        QTest::newRow("absent") << removed;
    }

    void ignoresInfo() {
        QFETCH(QJsonValue, info);
        // The result is tested for success only, since the row's info must not decide whether the
        // page reads.
        QVERIFY(WayListPage::fromJson(withValue(m_page, QStringLiteral("info"), info)));
    }

    void refusesBrokenPage_data() {
        addRefusedColumns();
        addRefusedRow("log", removed, Kind::Missing);
        // log must be present and not null, unlike verify_email, where null is accepted.
        addRefusedRow("log", QJsonValue(), Kind::WrongType);
        addRefusedRow("pages", removed, Kind::Missing);
        // 2.5 is a number but not whole, hence NotInteger; the text in the next row is no number
        // at all, hence WrongType.
        addRefusedRow("pages", 2.5, Kind::NotInteger);
        addRefusedRow("pages", "4", Kind::WrongType);
        addRefusedRow("verify_email", "false", Kind::WrongType);
        addRefusedRow("data", removed, Kind::Missing);
        addRefusedRow("data", QJsonObject(), Kind::WrongType);
        // One bad tile refuses the whole page, and the error names its index.
        addRefusedRow("data[1]", 7, Kind::WrongType);
        addRefusedRow("data[0].uuid", removed, Kind::Missing);
        addRefusedRow("data[0].uuid", 7, Kind::WrongType);
        addRefusedRow("data[1].street", removed, Kind::Missing);
        addRefusedRow("data[1].street", QJsonValue(), Kind::WrongType);
        addRefusedRow("data[0].typeContent.type", "0", Kind::WrongType);
        // The poster is an object of addresses; a single address in its place is refused.
        addRefusedRow("data[0].poster", "https://media.lorvans.test/p.webp", Kind::WrongType);
        addRefusedRow("data[0].poster.poster_500", 500, Kind::WrongType);
        addRefusedRow("data[1].poster.poster_32", true, Kind::WrongType);
        addRefusedRow("data[0].framerate.type", 5.5, Kind::NotInteger);
        addRefusedRow("data[0].height", 140, Kind::WrongType);
        // A tile may come without a resolution, but a resolution that is given needs its name.
        addRefusedRow("data[0].resolution.name", removed, Kind::Missing);
        addRefusedRow("data[0].time", 761, Kind::WrongType);
        addRefusedRow("data[0].is_purchased", "yes", Kind::WrongType);
        // paymentStatus defaults to 0 for a tile without one, yet a given 0.5 is refused and not
        // rounded.
        addRefusedRow("data[0].paymentStatus", 0.5, Kind::NotInteger);
    }

    void refusesBrokenPage() { verifyRefused<WayListPage>(m_page); }

    // Both keys are written whatever was read: an address that was absent comes out as null, so a
    // poster with the large one alone is written with poster_32 null.
    void writesPosterBack_data() {
        QTest::addColumn<QJsonObject>("poster");
        QTest::addColumn<QJsonObject>("written");
        const QJsonValue large = "https://media.lorvans.test/p_500.webp";
        const QJsonValue small = "https://media.lorvans.test/p_32.webp";
        QTest::newRow("both") << QJsonObject{{"poster_500", large}, {"poster_32", small}}
                              << QJsonObject{{"poster_500", large}, {"poster_32", small}};
        QTest::newRow("large only") << QJsonObject{{"poster_500", large}}
                                    << QJsonObject{{"poster_500", large}, {"poster_32", QJsonValue()}};
        QTest::newRow("none") << QJsonObject()
                              << QJsonObject{{"poster_500", QJsonValue()}, {"poster_32", QJsonValue()}};
    }

    void writesPosterBack() {
        QFETCH(QJsonObject, poster);
        QFETCH(QJsonObject, written);
        const auto read = Poster500::fromJson(poster);
        QVERIFY(read);
        QCOMPARE(read->toJson(), written);
        // Reading the written form again must give an equal poster, which holds only if null and
        // absent addresses read alike.
        const auto again = Poster500::fromJson(read->toJson());
        QVERIFY(again);
        QVERIFY(*again == *read);
    }
};

LORVANS_TEST_GUILESS_MAIN(TestFeedPage)
#include "tst_feed_page.moc"
