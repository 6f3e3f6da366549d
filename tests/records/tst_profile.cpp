// The signed-in user's short profile records: the menu's name and the way page's viewer.

#include "RecordTestSupport.h"
#include "TestMain.h"
#include "generated/S.h"
#include "records/MyAccount.h"
#include "records/SimpleProfileModel.h"

#include <QTest>

using namespace RecordTestSupport;
using Kind = RecordError::Kind;

// Checks two small profile records: MyAccount, read from a stored answer with one value changed at
// a time, and SimpleProfileModel, read from objects written in the table. Most rows concern
// tolerance: which values are replaced by a default, which leave a field empty and which refuse
// the record. The default name depends on the language loaded through S, a state shared by the
// tests, so it is reset after each run.
class TestProfile : public QObject {
    Q_OBJECT

private:
    QJsonObject m_my;

private slots:
    void initTestCase() { m_my = fixture(QStringLiteral("my.json")); }
    // Qt Test calls this after every data row. Without it the Russian rows below would leave their
    // language loaded for the tests that follow.
    void cleanup() { S::load(QStringLiteral("en")); }

    void readsName() {
        const auto my = MyAccount::fromJson(m_my);
        QVERIFY2(my, qUtf8Printable(my ? QString() : my.error().message()));
        QCOMPARE(my->name(), QStringLiteral("Anna"));
    }

    // The account's id, needed to share the own channel: a text, or a whole number
    // written as text; anything else is no id and refuses nothing.
    void readsOwnId_data() {
        QTest::addColumn<QJsonValue>("id");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text") << QJsonValue(QStringLiteral("7f3c-42")) << QStringLiteral("7f3c-42");
        QTest::newRow("whole number") << QJsonValue(42) << QStringLiteral("42");
        // 2^40 arrives as a double and must be written with all its digits; the default formatting
        // of QString::number for doubles would give "1.09951e+12".
        QTest::newRow("large number") << QJsonValue(double(1LL << 40)) << QStringLiteral("1099511627776");
        // A fraction cannot be an id, so the result is empty rather than "4.5" or a rounded 4.
        QTest::newRow("fraction") << QJsonValue(4.5) << QString();
        QTest::newRow("absent") << removed << QString();
        QTest::newRow("null") << QJsonValue() << QString();
        QTest::newRow("object") << QJsonValue(QJsonObject{}) << QString();
    }
    void readsOwnId() {
        QFETCH(QJsonValue, id);
        QFETCH(QString, expected);
        const auto my = MyAccount::fromJson(withValue(m_my, QStringLiteral("data.id"), id));
        QVERIFY2(my, qUtf8Printable(my ? QString() : my.error().message()));
        QCOMPARE(my->id(), expected);
        // The name must survive an unusable id, since the record is still accepted.
        QCOMPARE(my->name(), QStringLiteral("Anna"));
    }

    void defaultsNameInCurrentLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QJsonValue>("name");
        // Two languages times absent and null give four rows; the language in the row name keeps
        // the names distinct.
        for (const char *language : {"en", "ru"}) {
            QTest::addRow("%s absent", language) << QString::fromLatin1(language) << removed;
            QTest::addRow("%s null", language) << QString::fromLatin1(language) << QJsonValue();
        }
    }

    void defaultsNameInCurrentLanguage() {
        QFETCH(QString, language);
        QFETCH(QJsonValue, name);
        // Must come before the read, so that the default name is produced with the row's language
        // already loaded.
        S::load(language);
        const auto my = MyAccount::fromJson(withValue(m_my, QStringLiteral("data.name"), name));
        QVERIFY(my);
        // Compared with both the language table and a fixed dash: the first ties the default to S,
        // the second catches a change of the table entry itself.
        QCOMPARE(my->name(), S::of(nullptr).empty());
        QCOMPARE(my->name(), QStringLiteral("-"));
    }

    void refusesBrokenMy_data() {
        addRefusedColumns();
        addRefusedRow("data", removed, Kind::Missing);
        // Null is tolerated for data.name but not for data itself, which has to be an object.
        addRefusedRow("data", QJsonValue(), Kind::WrongType);
        addRefusedRow("data", "Anna", Kind::WrongType);
        addRefusedRow("data.name", 5, Kind::WrongType);
        // A wrong type in username refuses the record even when the name is good.
        addRefusedRow("data.username", QJsonArray(), Kind::WrongType);
    }

    void refusesBrokenMy() { verifyRefused<MyAccount>(m_my); }

    void readsViewerCountry_data() {
        QTest::addColumn<QJsonObject>("profile");
        QTest::addColumn<QString>("country");
        QTest::newRow("Russia") << QJsonObject{{"id", 7}, {"name", "Anna"}, {"country", "RU"}} << "RU";
        QTest::newRow("elsewhere") << QJsonObject{{"country", "DE"}} << "DE";
        // Without a country the record falls back to "OT", and null does the same. The id is a
        // text here and a number in the first row; neither form hinders the read.
        QTest::newRow("no country") << QJsonObject{{"id", "7"}} << "OT";
        QTest::newRow("null country") << QJsonObject{{"country", QJsonValue()}} << "OT";
        // The code is not converted to upper case, so code comparing it with "RU" will not match
        // "ru".
        QTest::newRow("country kept as sent") << QJsonObject{{"country", "ru"}} << "ru";
    }

    void readsViewerCountry() {
        QFETCH(QJsonObject, profile);
        QFETCH(QString, country);
        const auto read = SimpleProfileModel::fromJson(profile);
        QVERIFY(read);
        QCOMPARE(read->country(), country);
    }
};

LORVANS_TEST_GUILESS_MAIN(TestProfile)
#include "tst_profile.moc"
