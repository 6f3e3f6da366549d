// The editable values of a way (/way/change): what the edit form takes from them, the
// answers refused, the loose point reader, and the save answer.

#include "RecordTestSupport.h"
#include "TestMain.h"
#include "records/ChangeModel.h"
#include "records/PlaceText.h"

#include <QTest>
#include <QTimeZone>

using namespace RecordTestSupport;
using namespace Qt::StringLiterals;
using Kind = RecordError::Kind;

// Checks three readers: the whole answer with a way's editable values, the text of a point, and
// the reply to a save. The first works on m_answer, loaded once by initTestCase and edited through
// copies, so its rows stay independent. The other two need no fixture, because their tables carry
// the full input. Rows that expect a failure still fill the remaining columns, and the tests leave
// those columns out of the comparison.
class TestChangeModel : public QObject {
    Q_OBJECT

private:
    QJsonObject m_answer;

private slots:
    void initTestCase() { m_answer = fixture(u"way_change.json"_s); }

    void readsTheEditableValues() {
        const auto model = ChangeModel::fromJson(m_answer);
        QVERIFY2(model, qUtf8Printable(model ? QString() : model.error().message()));
        const ChangeData d = model->data();
        QCOMPARE(d.uuid(), u"7c9e6679-7425-40de-944b-e07fc1f90ae7"_s);
        QCOMPARE(d.typeContent(), Tag(u"Video"_s, Tag::ContentType));
        QCOMPARE(d.geo(), u"SRID=4326;POINT (30.31 59.93)"_s);
        QCOMPARE(d.street(), u"Nevsky Prospekt 1, Saint Petersburg"_s);
        QCOMPARE(d.framerate(), Tag(u"60"_s, Tag::Framerate));
        QCOMPARE(d.resolution(), Tag(u"4K"_s, Tag::Resolution));
        QCOMPARE(d.height(), Tag(u"160"_s, Tag::Height));
        // The record time is compared as a moment in UTC, down to the 250 milliseconds.
        QCOMPARE(d.dateRecord(), QDateTime(QDate(2024, 5, 1), QTime(5, 30, 15, 250), Qt::UTC));
        QCOMPARE(d.tags().size(), 8);
        QCOMPARE(d.tags().at(2), Tag(u"Fog over the river"_s, Tag::Weather));
        QCOMPARE(d.task(), u"No stops"_s);
        // Not a text: its display form.
        QCOMPARE(d.extra(), u"{lanes: 3, notes: [wet]}"_s);
        QCOMPARE(d.comment(), std::nullopt);
    }

    void optionalKeysMayBeAbsent() {
        QJsonObject answer = m_answer;
        // Each turn edits the result of the turn before, so the answer read below lacks all four
        // keys at once.
        for (const char *key : {"task", "extra", "comment", "stars"})
            answer = withValue(answer, u"data."_s + QLatin1StringView(key), removed);
        const auto model = ChangeModel::fromJson(answer);
        QVERIFY2(model, qUtf8Printable(model ? QString() : model.error().message()));
        QCOMPARE(model->data().task(), std::nullopt);
        QCOMPARE(model->data().extra(), std::nullopt);
    }

    void refusesBadAnswers_data() {
        addRefusedColumns();
        // One row per required key. For geo the edit removes data.geo, and the error must carry
        // the path data.geo, the key geo and the kind Missing.
        for (const char *key :
             {"uuid", "user", "preview", "raw", "typeContent", "geo", "street", "framerate", "resolution",
              "height", "time", "date_record", "tags", "price_rub", "price_usd", "dt"})
            addRefusedRow(u"data."_s + QLatin1StringView(key), removed, Kind::Missing);
        addRefusedRow(u"log"_s, removed, Kind::Missing);
        addRefusedRow(u"data"_s, u"x"_s, Kind::WrongType);
        // Null does not count as absent: the key is there, so the kind is WrongType.
        addRefusedRow(u"data.geo"_s, QJsonValue::Null, Kind::WrongType);
        addRefusedRow(u"data.street"_s, 5, Kind::WrongType);
        addRefusedRow(u"data.typeContent.type"_s, u"0"_s, Kind::WrongType);
        addRefusedRow(u"data.tags[1].name"_s, removed, Kind::Missing);
        // The edit goes into the first element of raw and removes one key there, so the expected
        // path is data.raw[0].local_link and the key local_link.
        addRefusedRow(u"data.raw[0].local_link"_s, removed, Kind::Missing);
        addRefusedRow(u"data.raw[1].size"_s, u"big"_s, Kind::WrongType);
        addRefusedRow(u"data.user.name"_s, removed, Kind::Missing);
        addRefusedRow(u"data.preview.user"_s, u"42"_s, Kind::WrongType);
        // stars may be absent, as optionalKeysMayBeAbsent shows, but once present a text is
        // refused even when it spells a number.
        addRefusedRow(u"data.stars"_s, u"4.5"_s, Kind::WrongType);
        // A text is the right type for a date, so one that can't be read as a date is OutOfRange.
        // The next row has the shape of a date but month 13, and dt gives the same kind for an
        // empty text.
        addRefusedRow(u"data.date_record"_s, u"yesterday"_s, Kind::OutOfRange);
        addRefusedRow(u"data.date_record"_s, u"2024-13-01T08:30:00Z"_s, Kind::OutOfRange);
        addRefusedRow(u"data.dt"_s, u""_s, Kind::OutOfRange);
    }
    void refusesBadAnswers() { verifyRefused<ChangeModel>(m_answer); }

    // The text holds longitude first, the columns latitude first, so POINT (30.31 59.93) expects
    // 59.93 and then 30.31. Swapping either side would put the point elsewhere without a failure
    // to read.
    void readsPointLoosely_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("found");
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::newRow("plain") << u"POINT (30.31 59.93)"_s << true << 59.93 << 30.31;
        QTest::newRow("no blank after POINT") << u"POINT(30.31 59.93)"_s << true << 59.93 << 30.31;
        // Blanks are free only between the word and the parenthesis; the rows with a double or
        // leading blank inside the parentheses are refused.
        QTest::newRow("several blanks after POINT") << u"POINT   (1 2)"_s << true << 2.0 << 1.0;
        QTest::newRow("with SRID") << u"SRID=4326;POINT (37.6173 55.7558)"_s << true << 55.7558 << 37.6173;
        QTest::newRow("third number ignored") << u"POINT (1 2 3)"_s << true << 2.0 << 1.0;
        // Signs and exponents are read: -5e1 is a longitude of -50.
        QTest::newRow("negative and exponent") << u"POINT (-5e1 -0.5)"_s << true << -0.5 << -50.0;
        QTest::newRow("first of two") << u"POINT (1 2) POINT (3 4)"_s << true << 2.0 << 1.0;
        QTest::newRow("double blank") << u"POINT (30.31  59.93)"_s << false << 0.0 << 0.0;
        QTest::newRow("leading blank") << u"POINT ( 30.31 59.93)"_s << false << 0.0 << 0.0;
        QTest::newRow("one number") << u"POINT (30.31)"_s << false << 0.0 << 0.0;
        QTest::newRow("comma") << u"POINT (30.31,59.93)"_s << false << 0.0 << 0.0;
        QTest::newRow("word") << u"POINT (east north)"_s << false << 0.0 << 0.0;
        // nan and inf are refused, so a point that was found has finite coordinates in these rows.
        QTest::newRow("nan") << u"POINT (nan 1)"_s << false << 0.0 << 0.0;
        QTest::newRow("infinite") << u"POINT (1 inf)"_s << false << 0.0 << 0.0;
        QTest::newRow("empty parentheses") << u"POINT ()"_s << false << 0.0 << 0.0;
        QTest::newRow("unclosed") << u"POINT (30.31 59.93"_s << false << 0.0 << 0.0;
        QTest::newRow("lower case") << u"point (1 2)"_s << false << 0.0 << 0.0;
        // Two bare numbers are no point without the word POINT around them.
        QTest::newRow("already sent back") << u"30.31 59.93"_s << false << 0.0 << 0.0;
        QTest::newRow("empty") << QString() << false << 0.0 << 0.0;
    }
    void readsPointLoosely() {
        QFETCH(QString, text);
        QFETCH(bool, found);
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        const std::optional<LatLng> point = readPointLoosely(text);
        QCOMPARE(point.has_value(), found);
        // The rows without a point carry 0.0 as filler. The optional is empty there and must not
        // be dereferenced.
        if (found)
            QCOMPARE(*point, LatLng(latitude, longitude));
    }

    // read tells whether the reply could be read at all, saved whether it confirms the save. A
    // refusal is therefore a successful reading with saved false, and info gives its reason when
    // there is one.
    void saveAnswer_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("read");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("info");
        QTest::newRow("saved") << "{\"data\": true}"_ba << true << true << QString();
        QTest::newRow("refused with a reason")
            << "{\"data\": false, \"info\": \"Not yours\"}"_ba << true << false << u"Not yours"_s;
        QTest::newRow("refused without one") << "{\"data\": false}"_ba << true << false << QString();
        QTest::newRow("empty reason is none")
            << "{\"data\": false, \"info\": \"\"}"_ba << true << false << QString();
        // Only a JSON true confirms the save in these rows; the text is readable but leaves saved
        // false.
        QTest::newRow("a text True is no confirmation")
            << "{\"data\": \"True\"}"_ba << true << false << QString();
        // Without data the reply still reads, as not saved, and its info is kept.
        QTest::newRow("no data") << "{\"info\": \"?\"}"_ba << true << false << u"?"_s;
        // An info of another type fails the whole reading, so saved and info in this row are
        // filler.
        QTest::newRow("info not a text")
            << "{\"data\": false, \"info\": 3}"_ba << false << false << QString();
    }
    void saveAnswer() {
        QFETCH(QByteArray, json);
        QFETCH(bool, read);
        QFETCH(bool, saved);
        QFETCH(QString, info);
        const auto answer = ChangeSaveAnswer::fromJson(QJsonDocument::fromJson(json).object());
        QCOMPARE(bool(answer), read);
        // A failed reading has no value, and going on would dereference it.
        if (!read)
            return;
        QCOMPARE(answer->saved(), saved);
        // value_or turns an absent info into an empty text, which is what the rows without a
        // reason expect.
        QCOMPARE(answer->info().value_or(QString()), info);
    }
};

LORVANS_TEST_GUILESS_MAIN(TestChangeModel)
#include "tst_change_model.moc"
