// The way inside a cart or order item.

#include "RecordTestSupport.h"
#include "TestMain.h"
#include "records/CartWay.h"

#include <QTest>

using namespace RecordTestSupport;
using Kind = RecordError::Kind;

// Checks CartWay::fromJson against one stored answer and edited copies of it. Qt Test runs
// initTestCase first, which loads the answer into m_way; withValue then returns a changed copy, so
// no row sees the edit of another. One group of rows takes away, nulls or empties a key and still
// expects a reading. The other breaks a key and leaves the comparison of error path, key and kind
// to verifyRefused.
class TestCartWay : public QObject {
    Q_OBJECT

private:
    QJsonObject m_way;

private slots:
    void initTestCase() { m_way = fixture(QStringLiteral("cart_way.json")); }

    void readsWay() {
        const auto way = CartWay::fromJson(m_way);
        // error() is asked for only when the reading failed; on success the message is an empty
        // string.
        QVERIFY2(way, qUtf8Printable(way ? QString() : way.error().message()));
        QCOMPARE(way->uuid(), QStringLiteral("7c9e6679-7425-40de-944b-e07fc1f90ae7"));
        QCOMPARE(way->street(), QStringLiteral("Tverskaya St, Moscow"));
        QCOMPARE(way->tags(), (QList<Tag>{Tag(QStringLiteral("Video"), Tag::ContentType),
                                          Tag(QStringLiteral("Sunny"), Tag::Weather)}));
    }

    void acceptsWithoutOptionalKeys_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        for (const char *key : {"time", "name", "tags"}) {
            QTest::addRow("%s absent", key) << QString::fromLatin1(key) << removed;
            QTest::addRow("%s null", key) << QString::fromLatin1(key) << QJsonValue();
        }
        QTest::newRow("name empty") << QStringLiteral("name") << QJsonValue(QJsonArray());
    }

    void acceptsWithoutOptionalKeys() {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        const auto way = CartWay::fromJson(withValue(m_way, key, value));
        QVERIFY2(way, qUtf8Printable(way ? QString() : way.error().message()));
        QCOMPARE(way->street(), QStringLiteral("Tverskaya St, Moscow"));
        // Tags are empty exactly when the row took them away; a row that changes time or name must
        // leave the fixture's two tags in place.
        QCOMPARE(way->tags().isEmpty(), key == QStringLiteral("tags"));
    }

    void refusesBrokenWay_data() {
        addRefusedColumns();
        addRefusedRow("uuid", removed, Kind::Missing);
        addRefusedRow("uuid", 7, Kind::WrongType);
        addRefusedRow("street", removed, Kind::Missing);
        // A null street is present but not a text, so it is WrongType and not Missing.
        addRefusedRow("street", QJsonValue(), Kind::WrongType);
        addRefusedRow("framerate", removed, Kind::Missing);
        addRefusedRow("framerate", "29.97", Kind::WrongType);
        addRefusedRow("framerate.name", QJsonValue(), Kind::WrongType);
        addRefusedRow("framerate.type", removed, Kind::Missing);
        addRefusedRow("framerate.type", 29.97, Kind::NotInteger);
        addRefusedRow("time", 761, Kind::WrongType);
        addRefusedRow("name", "Tverskaya", Kind::WrongType);
        // The expected path keeps the index, name[0], while addRefusedRow cuts the expected key
        // down to name.
        addRefusedRow("name[0]", 5, Kind::WrongType);
        addRefusedRow("tags", QJsonObject(), Kind::WrongType);
        addRefusedRow("tags[1].type", "2", Kind::WrongType);
    }

    void refusesBrokenWay() { verifyRefused<CartWay>(m_way); }
};

LORVANS_TEST_GUILESS_MAIN(TestCartWay)
#include "tst_cart_way.moc"
