#pragma once
// An HTTP/1.1 server inside the test process, answering from a script: tests
// queue exact answers (status, headers, body, a delay, held until released, or
// accepted and never answered) and read back every request it received. Plain
// HTTP or TLS; a "silent" server accepts connections and never reads them.

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QSslConfiguration>
#include <QString>
#include <utility>

class QTcpServer;
class QTcpSocket;

namespace TestSupport {

struct ScriptedAnswer {
    int status = 200;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int delayMs = 0;          // answer after this many milliseconds
    bool held = false;        // answer only after ScriptedServer::releaseHeld()
    bool neverAnswer = false; // read the request, keep the connection, never answer
    bool drop = false;        // read the request, then close the connection without a word
    QByteArray raw; // when set: written as it is instead of status/headers/body, then the connection closes

    static ScriptedAnswer json(int status, const QJsonValue &body);
    static ScriptedAnswer text(int status, const QByteArray &body);
    static ScriptedAnswer never();
    static ScriptedAnswer dropped();
};

struct RecordedRequest {
    QByteArray method;
    QString path;        // decoded path, without the query
    QByteArray rawQuery; // as sent, percent-encoded
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // Header by name, case-insensitive; empty when absent.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
    // The query decoded the way web servers read forms ('+' is a blank).
    QList<std::pair<QString, QString>> queryItems() const;
    QJsonValue json() const;
};

class ScriptedServer : public QObject {
    Q_OBJECT
public:
    explicit ScriptedServer(QObject *parent = nullptr);
    ~ScriptedServer() override;

    // Listens on 127.0.0.1 on a free port.
    bool listen();
    bool listenTls(const QSslConfiguration &config);
    // Accepts connections but never reads or writes them.
    void setSilent(bool silent) { m_silent = silent; }

    quint16 port() const;
    QString origin() const; // "http://127.0.0.1:<port>" or "https://..."

    // The next request to any path without answers of its own.
    void enqueue(const ScriptedAnswer &answer);
    // The next request to this exact path.
    void enqueue(const QString &path, const ScriptedAnswer &answer);
    // Every request to this exact path (checked before the queues).
    void always(const QString &path, const ScriptedAnswer &answer);
    // When nothing else matches; by default 404 {"detail": "no scripted answer"}.
    void setFallback(const ScriptedAnswer &answer) { m_fallback = answer; }
    // Sends every held answer.
    void releaseHeld();

    QList<RecordedRequest> requests() const { return m_requests; }
    QList<RecordedRequest> requests(const QString &path) const;
    int connectionCount() const { return m_connectionCount; }
    // Forgets queues, routes and recorded requests.
    void clear();

signals:
    void requestReceived(const TestSupport::RecordedRequest &request);

private:
    struct Connection {
        QPointer<QTcpSocket> socket;
        QByteArray buffer;
        bool busy = false; // a request is waiting for its answer
    };
    struct Held {
        QPointer<QTcpSocket> socket;
        ScriptedAnswer answer;
    };

    bool start(QTcpServer *server);
    void accept();
    void readFrom(QTcpSocket *socket);
    bool parseOne(Connection &c, RecordedRequest &out);
    ScriptedAnswer answerFor(const QString &path);
    void respond(QTcpSocket *socket, const ScriptedAnswer &answer);

    QTcpServer *m_server = nullptr;
    bool m_tls = false;
    bool m_silent = false;
    int m_connectionCount = 0;
    QHash<QTcpSocket *, Connection> m_connections;
    QQueue<ScriptedAnswer> m_queue;
    QHash<QString, QQueue<ScriptedAnswer>> m_pathQueues;
    QHash<QString, ScriptedAnswer> m_routes;
    ScriptedAnswer m_fallback;
    QList<Held> m_held;
    QList<RecordedRequest> m_requests;
};

} // namespace TestSupport

Q_DECLARE_METATYPE(TestSupport::ScriptedAnswer)
Q_DECLARE_METATYPE(TestSupport::RecordedRequest)
