// The user's projects: the list answer read in server order, a created project, and
// answers refused when a key is missing or of another type.

#include "RecordTestSupport.h"
#include "TestMain.h"
#include "records/Project.h"

#include <QTest>

using namespace RecordTestSupport;
using namespace Qt::StringLiterals;
using Kind = RecordError::Kind;

// Parses MyProjectsModel from a list built in code and Project from a single object. m_list is
// constant, so each slot starts from the same JSON, and each refusal row breaks one value of it.
class TestProjectList : public QObject {
    Q_OBJECT

    const QJsonObject m_list{
        {u"log"_s, u""_s},
        {u"info"_s, u"ok"_s},
        {u"pages"_s, 1},
        {u"data"_s,
         QJsonArray{QJsonObject{{u"uuid"_s, u"b"_s}, {u"name"_s, u"Night drives"_s}, {u"count"_s, 2}},
                    QJsonObject{{u"uuid"_s, u"a"_s}, {u"name"_s, u""_s}}}}};

private slots:
    void readsListInServerOrder() {
        const auto list = MyProjectsModel::fromJson(m_list);
        QVERIFY2(list, qUtf8Printable(list ? QString() : list.error().message()));
        QCOMPARE(list->data().size(), 2);
        // The uuids arrive as "b", then "a", so a model that sorted them would fail here.
        QCOMPARE(list->data().at(0).uuid(), u"b"_s);
        QCOMPARE(list->data().at(0).name(), u"Night drives"_s);
        // An empty name is a valid name, and an entry without a count is read as well.
        QCOMPARE(list->data().at(1).name(), QString());
    }

    void projectWritesBackWhatItRead() {
        const QJsonObject json{{u"uuid"_s, u"0b9f"_s}, {u"name"_s, u"<b>x</b> & y"_s}};
        const auto project = Project::fromJson(json);
        QVERIFY(project);
        // The markup characters in the name must come back as they were: escaping belongs to
        // display, and an escaped name would no longer equal the input.
        QCOMPARE(project->toJson(), json);
    }

    void refusesBrokenList_data() {
        addRefusedColumns();
        addRefusedRow("log", removed, Kind::Missing);
        addRefusedRow("info", 1, Kind::WrongType);
        addRefusedRow("pages", 1.5, Kind::NotInteger);
        addRefusedRow("pages", removed, Kind::Missing);
        addRefusedRow("data", QJsonObject(), Kind::WrongType);
        addRefusedRow("data[0].uuid", removed, Kind::Missing);
        addRefusedRow("data[1].uuid", 7, Kind::WrongType);
        // Null is refused as a name, although empty text is accepted.
        addRefusedRow("data[0].name", QJsonValue(), Kind::WrongType);
    }
    void refusesBrokenList() { verifyRefused<MyProjectsModel>(m_list); }
};

LORVANS_TEST_GUILESS_MAIN(TestProjectList)
#include "tst_project_list.moc"
