#pragma once
// The project's emulator as a child process for screen tests: started on a free
// port with the demo set and its control surface, stopped with the test. The
// control calls run synchronously, so a test reads like a script.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QTemporaryDir>

class QProcess;

namespace TestSupport {

// One request the emulator received, from its journal.
struct JournalEntry {
    QString method;
    QString path;    // "/api/way/all"
    QString target;  // path and query as sent
    QJsonValue json; // the decoded body, undefined when none
};

class Emulator {
public:
    Emulator();
    ~Emulator();

    // Starts with the demo set (seeded once into a shared folder per build) and points
    // the client at it; false with a message on failure.
    bool start(QString *error = nullptr);
    QString origin() const { return m_origin; }
    // The emulator's data folder (its database and media/).
    QString dataDir() const;

    // Every request received since the last clear, in order, optionally only those
    // whose path starts with prefix (control requests are never recorded).
    QList<JournalEntry> requests(const QString &pathPrefix = {}) const;
    void clearRequests();
    // Waits until at least n requests under prefix were recorded.
    bool waitForRequests(const QString &pathPrefix, int n, int timeoutMs = 5000) const;

    // The next `count` requests under prefix are answered with status/body.
    void fault(const QString &pathPrefix, int status, const QJsonValue &body, int count = 1);
    // The next `count` requests under prefix wait delayMs before their answer.
    void delay(const QString &pathPrefix, int delayMs, int count = 1);
    void clearFaults();
    // Creates an account; returns its token.
    QString createUser(const QJsonObject &user);
    // Signs in through the public endpoint; returns the token.
    QString signIn(const QString &username, const QString &password);

    // Of the first feed page as the signed-in user (token) sees it: one of their own ways, and
    // one of another author with that author's id; empty ids when the feed has none.
    struct FeedWays {
        QString ownWayId;
        QString otherWayId;
        QString otherAuthorId;
    };
    FeedWays feedWays(const QString &token) const;
    // A new project of the user holding wayId; its id, empty on failure.
    QString addProjectWith(const QString &token, const QString &name, const QString &wayId) const;

    // A synchronous call to the emulator; status 0 when it did not answer.
    struct Reply {
        int status = 0;
        QJsonValue body;
    };
    Reply call(const QByteArray &method, const QString &path, const QJsonValue &body = {},
               const QString &token = {}) const;

private:
    QProcess *m_process = nullptr;
    QTemporaryDir m_dir;
    QString m_origin;
};

} // namespace TestSupport
