// The error log endpoint keeps every report with the headers that matter.
#include "testserver.h"

#include <QJsonArray>
#include <QTest>

using namespace Qt::StringLiterals;

// Each row posts one report to the log endpoint and reads it back through /__emulator/logs,
// comparing the newest entry with what was sent. One server serves the whole class and its entries
// pile up from row to row, so the checks rest on a count taken before each row.
class TstLogs : public QObject {
    Q_OBJECT

private slots:
    // QVERIFY leaves the function when the server does not start, so the user is created only on a
    // running one. Qt Test then skips the test functions too.
    void initTestCase() {
        QVERIFY(m_server.start());
        m_token = m_server.createUser(u"reporter"_s);
    }

    // Qt Test calls this before each data row, so the count already includes the reports of
    // earlier rows.
    void init() { m_before = logs().size(); }

    void storesReport_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("token");      // sent as "Token <token>" when not empty
        QTest::addColumn<QString>("tokenState"); // what the log keeps instead of the token
        QTest::addColumn<QJsonValue>("username");
        QTest::addColumn<QJsonValue>("level");

        const QByteArray record =
            R"({"level":"ERROR","type":"ApiErrorState","platform":"windows","json":"[Отмена запроса., null]"})"_ba;
        QTest::newRow("signed in") << record << "application/json"_ba << u"valid"_s << u"valid"_s
                                   << QJsonValue(u"reporter"_s) << QJsonValue(u"ERROR"_s);
        QTest::newRow("no token") << record << "application/json"_ba << QString() << u"none"_s << QJsonValue()
                                  << QJsonValue(u"ERROR"_s);
        // A stale token must not cost the report.
        QTest::newRow("unknown token") << record << "application/json"_ba << u"stale"_s << u"invalid"_s
                                       << QJsonValue() << QJsonValue(u"ERROR"_s);
        QTest::newRow("not JSON") << "something broke"_ba
                                  << "text/plain"_ba << QString() << u"none"_s << QJsonValue()
                                  << QJsonValue();
    }

    void storesReport() {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, token);
        QFETCH(QString, tokenState);
        QFETCH(QJsonValue, username);
        QFETCH(QJsonValue, level);

        httplib::Headers headers{{"User-Agent", "Lorvans/0.2.11.31(dev@example.com)"}};
        // "valid" stands for the token from initTestCase. Other non-empty text is sent as it is,
        // and an empty one sends no Authorization header at all.
        if (token == u"valid")
            headers.emplace("Authorization", "Token " + m_token.toStdString());
        else if (!token.isEmpty())
            headers.emplace("Authorization", "Token " + token.toStdString());
        const Answer reply = m_server.http().postRaw("/api/logs/data/", body.toStdString(),
                                                     contentType.toStdString(), headers);
        QCOMPARE(reply.status, 200);

        const QJsonArray entries = logs();
        // Exactly one more entry also means that last() below is the report just sent.
        QCOMPARE(entries.size(), m_before + 1);
        const QJsonObject entry = entries.last().toObject();
        QCOMPARE(entry.value(u"body"_s).toString(), QString::fromUtf8(body));
        QCOMPARE(entry.value(u"content_type"_s).toString(), QString::fromUtf8(contentType));
        QCOMPARE(entry.value(u"user_agent"_s).toString(), u"Lorvans/0.2.11.31(dev@example.com)"_s);
        QCOMPARE(entry.value(u"token"_s).toString(), tokenState);
        // A null QJsonValue differs from the undefined one that value() returns for a missing key,
        // so rows expecting null need the key to be present.
        QCOMPARE(entry.value(u"username"_s), username);
        QCOMPARE(entry.value(u"level"_s), level);
        // Only the rows with the JSON record expect a level, so it also tells whether type,
        // platform and json can be checked.
        if (level.isString()) {
            QCOMPARE(entry.value(u"type"_s).toString(), u"ApiErrorState"_s);
            QCOMPARE(entry.value(u"platform"_s).toString(), u"windows"_s);
            QCOMPARE(entry.value(u"json"_s).toString(), u"[Отмена запроса., null]"_s);
        }
    }

private:
    QJsonArray logs() { return m_server.http().get("/__emulator/logs").json.value(u"logs"_s).toArray(); }

    TestServer m_server;
    QString m_token;
    qsizetype m_before = 0;
};

static TestRegistration registerTest("logs", [] { return new TstLogs; });

#include "tst_logs.moc"
