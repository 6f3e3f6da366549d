// The ways of a project: the page, its entries and their ways, read and written back.

#include "RecordTestSupport.h"
#include "TestMain.h"
#include "records/LorvansProjectResponse.h"

#include <QTest>

using namespace RecordTestSupport;
using Kind = RecordError::Kind;

// Parses one sample answer with LorvansProjectResponse and compares what is read, what is written
// back and what is refused. initTestCase() loads the answer into m_page and no slot assigns to it
// afterwards, so the tests do not depend on their order. Some tests parse the page as it is,
// others a copy with a value changed at a path such as data[0].rating. Qt Test runs a slot once
// for each row added by the slot of the same name ending in _data.
class TestProject : public QObject {
    Q_OBJECT

private:
    QJsonObject m_page;

private slots:
    void initTestCase() { m_page = fixture(QStringLiteral("project_page.json")); }

    void readsProjectPage() {
        const auto page = LorvansProjectResponse::fromJson(m_page);
        // error() is asked for only when there is no value, since the message may be evaluated on
        // success too. A failed check returns from the slot, so page-> below is reached only with
        // a page that was read.
        QVERIFY2(page, qUtf8Printable(page ? QString() : page.error().message()));
        QCOMPARE(page->log(), QStringLiteral("ok"));
        QCOMPARE(page->info(), QStringLiteral("project"));
        QCOMPARE(page->name(), QStringLiteral("Night drives"));
        QCOMPARE(page->pages(), 1);
        QCOMPARE(page->data().size(), 2);

        const LorvanData first = page->data().at(0);
        QCOMPARE(first.id(), QStringLiteral("e1"));
        QCOMPARE(first.rating(), 4.5);
        QCOMPARE(first.comment(), QStringLiteral("good light"));
        QCOMPARE(first.way().uuid(), QStringLiteral("7c9e6679-7425-40de-944b-e07fc1f90ae7"));
        QCOMPARE(first.way().poster().poster250(),
                 QStringLiteral("https://media.lorvans.test/posters/7c9e6679_250.webp"));
        QCOMPARE(first.way().poster().poster32(),
                 QStringLiteral("https://media.lorvans.test/posters/7c9e6679_32.webp"));
        QCOMPARE(first.way().street(), QStringLiteral("Tverskaya St, Moscow"));
        // The way hands out height and time as plain JSON values, here an object and a text, so
        // they are compared as QJsonValue and not as strings.
        QCOMPARE(first.way().height(), QJsonValue(QJsonObject{{"name", "140"}, {"type", 7}}));
        QCOMPARE(first.way().time(), QJsonValue("12:41"));

        const LorvanData second = page->data().at(1);
        QCOMPARE(second.comment(), std::nullopt);
        // QJsonValue tells undefined from null; an absent height or time must be the undefined
        // one.
        QVERIFY(second.way().height().isUndefined());
        QVERIFY(second.way().time().isUndefined());
    }

    // QJsonValue() is JSON null. A key that holds null must give the same undefined value as the
    // second entry does, so callers need a single test for absence.
    void readsNullWayValuesAsAbsent() {
        QJsonObject page = withValue(m_page, QStringLiteral("data[0].way.height"), QJsonValue());
        // Starts from the changed copy, not from m_page, or the null height would be lost.
        page = withValue(page, QStringLiteral("data[0].way.time"), QJsonValue());
        const auto read = LorvansProjectResponse::fromJson(page);
        QVERIFY(read);
        QVERIFY(read->data().at(0).way().height().isUndefined());
        QVERIFY(read->data().at(0).way().time().isUndefined());
    }

    // A whole-number rating is a rating: refusing it would hide the whole project.
    void acceptsAnyNumberAsRating_data() {
        // Columns come before rows, and each row must stream its values in this order and with
        // these types, or Qt Test stops with an assertion.
        QTest::addColumn<QJsonValue>("rating");
        QTest::addColumn<double>("expected");
        QTest::newRow("fraction") << QJsonValue(4.5) << 4.5;
        QTest::newRow("written without fraction") << parsedValue("4") << 4.0;
        QTest::newRow("written with .0") << parsedValue("4.0") << 4.0;
        QTest::newRow("zero") << parsedValue("0") << 0.0;
        // -1e3 is -1 times 1000, so -1000.0 is expected: the reader must neither refuse nor clamp
        // a negative rating.
        QTest::newRow("exponent") << parsedValue("-1e3") << -1000.0;
    }

    void acceptsAnyNumberAsRating() {
        QFETCH(QJsonValue, rating);
        QFETCH(double, expected);
        const auto page =
            LorvansProjectResponse::fromJson(withValue(m_page, QStringLiteral("data[0].rating"), rating));
        QVERIFY2(page, qUtf8Printable(page ? QString() : page.error().message()));
        QCOMPARE(page->data().at(0).rating(), expected);
    }

    // Holds for the first entry because its comment, height and time are all present. An entry
    // without them gains null keys when written, as writesAbsentValuesAsNull() shows.
    void writesEntryBackAsReceived() {
        const QJsonObject entry = m_page.value(QLatin1StringView("data")).toArray().at(0).toObject();
        const auto read = LorvanData::fromJson(entry);
        QVERIFY(read);
        QCOMPARE(read->toJson(), entry);
        QCOMPARE(read->way().toJson(), entry.value(QLatin1StringView("way")).toObject());
        QCOMPARE(
            read->way().poster().toJson(),
            entry.value(QLatin1StringView("way")).toObject().value(QLatin1StringView("poster")).toObject());
    }

    // Absent optional values are written as null, which reads back as absent.
    void writesAbsentValuesAsNull() {
        const auto page = LorvansProjectResponse::fromJson(m_page);
        QVERIFY(page);
        const QJsonObject second = page->data().at(1).toJson();
        // keys() returns the names sorted, so the expected list is alphabetical whatever the
        // writing order. Comparing the whole list also catches a key too many.
        QCOMPARE(second.keys(), (QStringList{"comment", "id", "rating", "way"}));
        QVERIFY(second.value(QLatin1StringView("comment")).isNull());
        QCOMPARE(second.value(QLatin1StringView("rating")), QJsonValue(4.0));
        const QJsonObject way = second.value(QLatin1StringView("way")).toObject();
        QCOMPARE(way.keys(), (QStringList{"height", "poster", "street", "time", "uuid"}));
        QVERIFY(way.value(QLatin1StringView("height")).isNull());
        QVERIFY(way.value(QLatin1StringView("time")).isNull());
    }

    // The written page is compared with its own second reading and not with the fixture, because
    // writing may add null keys for absent values. The first pass may change the JSON in that way;
    // the second must change nothing.
    void roundTripsPage() {
        const auto page = LorvansProjectResponse::fromJson(m_page);
        QVERIFY(page);
        const QJsonObject written = page->toJson();
        QCOMPARE(written.keys(), (QStringList{"data", "info", "log", "name", "pages"}));
        const auto again = LorvansProjectResponse::fromJson(written);
        QVERIFY2(again, qUtf8Printable(again ? QString() : again.error().message()));
        QVERIFY(*again == *page);
        QCOMPARE(again->toJson(), written);
    }

    // Each row gives a path, the value put there and the kind of error expected. Missing is for a
    // key that is gone; a required key that holds null is a WrongType.
    void refusesBrokenPage_data() {
        addRefusedColumns();
        addRefusedRow("log", removed, Kind::Missing);
        addRefusedRow("info", 1, Kind::WrongType);
        addRefusedRow("name", QJsonValue(), Kind::WrongType);
        addRefusedRow("name", removed, Kind::Missing);
        // 1.5 is a number but not a whole one, hence NotInteger and not WrongType.
        addRefusedRow("pages", 1.5, Kind::NotInteger);
        addRefusedRow("pages", removed, Kind::Missing);
        addRefusedRow("data", "entries", Kind::WrongType);
        addRefusedRow("data[1]", QJsonArray(), Kind::WrongType);
        addRefusedRow("data[0].id", 1, Kind::WrongType);
        addRefusedRow("data[0].way", removed, Kind::Missing);
        addRefusedRow("data[0].way.uuid", QJsonValue(), Kind::WrongType);
        addRefusedRow("data[0].way.street", QJsonArray(), Kind::WrongType);
        addRefusedRow("data[1].way.poster", removed, Kind::Missing);
        addRefusedRow("data[0].way.poster.poster_250", removed, Kind::Missing);
        addRefusedRow("data[1].way.poster.poster_32", QJsonValue(), Kind::WrongType);
        // Text is not converted, even when it spells a valid rating.
        addRefusedRow("data[0].rating", "4.5", Kind::WrongType);
        addRefusedRow("data[0].rating", QJsonValue(), Kind::WrongType);
        addRefusedRow("data[1].rating", removed, Kind::Missing);
        // Optional does not mean unchecked: a comment may be absent, but a number in its place
        // refuses the page.
        addRefusedRow("data[0].comment", 5, Kind::WrongType);
    }

    // Runs once per row. The columns added by addRefusedColumns() are left to verifyRefused, so
    // the two have to be changed together.
    void refusesBrokenPage() { verifyRefused<LorvansProjectResponse>(m_page); }
};

LORVANS_TEST_GUILESS_MAIN(TestProject)
#include "tst_project.moc"
