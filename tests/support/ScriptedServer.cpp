/*
 * An HTTP/1.1 server on the local host that gives prepared answers and records what it was asked.
 * accept() registers each connection with its own buffer, readFrom() cuts complete requests out of
 * it with parseOne(), answerFor() picks the answer and respond() writes it. A connection whose
 * answer is held or delayed is marked busy, and its further requests wait in the buffer until
 * releaseHeld() or the timer goes on reading. Everything runs through signals, so the thread's
 * event loop must turn for a request to be answered.
 */
#include "ScriptedServer.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace TestSupport {

namespace {

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return QByteArrayLiteral("OK");
    case 201:
        return QByteArrayLiteral("Created");
    case 204:
        return QByteArrayLiteral("No Content");
    case 301:
        return QByteArrayLiteral("Moved Permanently");
    case 302:
        return QByteArrayLiteral("Found");
    case 400:
        return QByteArrayLiteral("Bad Request");
    case 401:
        return QByteArrayLiteral("Unauthorized");
    case 403:
        return QByteArrayLiteral("Forbidden");
    case 404:
        return QByteArrayLiteral("Not Found");
    case 422:
        return QByteArrayLiteral("Unprocessable Entity");
    case 500:
        return QByteArrayLiteral("Internal Server Error");
    case 503:
        return QByteArrayLiteral("Service Unavailable");
    default:
        return QByteArrayLiteral("Status");
    }
}

// Plus signs are replaced before percent decoding, so an encoded plus survives: "a+b%2Bc" becomes
// "a b+c".
QString formDecode(QByteArray part) {
    part.replace('+', ' ');
    return QUrl::fromPercentEncoding(part);
}

} // namespace

ScriptedAnswer ScriptedAnswer::json(int status, const QJsonValue &body) {
    ScriptedAnswer a;
    a.status = status;
    a.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    if (body.isObject())
        a.body = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    else if (body.isArray())
        a.body = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    else {
        // A bare value: serialise it as the single item of an array and strip the brackets.
        const QByteArray wrapped = QJsonDocument(QJsonArray{body}).toJson(QJsonDocument::Compact);
        // For the text x the array is ["x"], and dropping its first and last byte leaves "x" with
        // its quotes.
        a.body = wrapped.mid(1, wrapped.size() - 2);
    }
    return a;
}

ScriptedAnswer ScriptedAnswer::text(int status, const QByteArray &body) {
    ScriptedAnswer a;
    a.status = status;
    a.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/plain; charset=utf-8")});
    a.body = body;
    return a;
}

// readFrom() closes the connection without writing a byte, but the request is still recorded.
ScriptedAnswer ScriptedAnswer::dropped() {
    ScriptedAnswer a;
    a.drop = true;
    return a;
}

// The connection stays open and busy, so later requests on it are not read either; this lets a
// client run into its timeout.
ScriptedAnswer ScriptedAnswer::never() {
    ScriptedAnswer a;
    a.neverAnswer = true;
    return a;
}

// Gives the first match when a header was sent twice. An empty result can also mean an empty
// value; hasHeader() tells the two apart.
QByteArray RecordedRequest::header(const QByteArray &name) const {
    for (const auto &[n, v] : headers) {
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    }
    return {};
}

bool RecordedRequest::hasHeader(const QByteArray &name) const {
    for (const auto &[n, v] : headers) {
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Keeps order and duplicates. Splitting happens before decoding, so an encoded & or = stays part
// of its value: "a=1%262&b" gives a with "1&2" and b with a null string.
QList<std::pair<QString, QString>> RecordedRequest::queryItems() const {
    QList<std::pair<QString, QString>> items;
    if (rawQuery.isEmpty())
        return items;
    const QList<QByteArray> parts = rawQuery.split('&');
    for (const QByteArray &part : parts) {
        const qsizetype eq = part.indexOf('=');
        if (eq < 0)
            items.append({formDecode(part), QString()});
        else
            items.append({formDecode(part.left(eq)), formDecode(part.mid(eq + 1))});
    }
    return items;
}

// Undefined stands for an empty body, broken JSON and a bare value alike.
QJsonValue RecordedRequest::json() const {
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (doc.isObject())
        return doc.object();
    if (doc.isArray())
        return doc.array();
    return QJsonValue(QJsonValue::Undefined);
}

// The fallback answers whatever the script does not cover, so a forgotten path shows up as a 404
// instead of a hanging request.
ScriptedServer::ScriptedServer(QObject *parent)
    : QObject(parent) {
    m_fallback = ScriptedAnswer::json(
        404, QJsonObject{{QStringLiteral("detail"), QStringLiteral("no scripted answer")}});
}

ScriptedServer::~ScriptedServer() {
    if (m_server)
        m_server->close();
}

bool ScriptedServer::listen() {
    m_tls = false;
    return start(new QTcpServer(this));
}

bool ScriptedServer::listenTls(const QSslConfiguration &config) {
    auto *server = new QSslServer(this);
    server->setSslConfiguration(config);
    m_tls = true;
    return start(server);
}

// Port 0 lets the system choose a free port, so test programs can run side by side. origin() is
// therefore of use only after listening has succeeded.
bool ScriptedServer::start(QTcpServer *server) {
    m_server = server;
    connect(server, &QTcpServer::pendingConnectionAvailable, this, &ScriptedServer::accept);
    return server->listen(QHostAddress::LocalHost, 0);
}

quint16 ScriptedServer::port() const {
    return m_server ? m_server->serverPort() : 0;
}

QString ScriptedServer::origin() const {
    return (m_tls ? QStringLiteral("https://127.0.0.1:") : QStringLiteral("http://127.0.0.1:")) +
           QString::number(port());
}

void ScriptedServer::enqueue(const ScriptedAnswer &answer) {
    m_queue.enqueue(answer);
}

void ScriptedServer::enqueue(const QString &path, const ScriptedAnswer &answer) {
    m_pathQueues[path].enqueue(answer);
}

// A fixed answer is not used up, and a second call for the same path replaces the first. It also
// goes before anything queued for that path.
void ScriptedServer::always(const QString &path, const ScriptedAnswer &answer) {
    m_routes.insert(path, answer);
}

// The path must match exactly, decoded and without its query.
QList<RecordedRequest> ScriptedServer::requests(const QString &path) const {
    QList<RecordedRequest> out;
    for (const RecordedRequest &r : m_requests) {
        if (r.path == path)
            out.append(r);
    }
    return out;
}

// Open connections and the connection count are kept, and so is the fallback. Requests held at
// this moment lose their answer.
void ScriptedServer::clear() {
    m_queue.clear();
    m_pathQueues.clear();
    m_routes.clear();
    m_held.clear();
    m_requests.clear();
}

void ScriptedServer::releaseHeld() {
    // The list is taken out first, because readFrom() below may hold further requests and append
    // to m_held during the loop.
    const QList<Held> held = std::exchange(m_held, {});
    for (const Held &h : held) {
        if (!h.socket)
            continue;
        respond(h.socket, h.answer);
        auto it = m_connections.find(h.socket.data());
        if (it != m_connections.end())
            it->busy = false;
        // Requests that arrived behind the held one already sit in the buffer and would bring no
        // new readyRead, so reading is resumed by hand.
        readFrom(h.socket);
    }
}

void ScriptedServer::accept() {
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        ++m_connectionCount;
        m_connections.insert(socket, Connection{socket, {}, false});
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_connections.remove(socket);
            socket->deleteLater();
        });
        // A silent server accepts the connection but does not read from it.
        if (m_silent)
            continue;
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        // Data may have arrived before readyRead was connected, and that signal would then be
        // missed.
        if (socket->bytesAvailable() > 0)
            readFrom(socket);
    }
}

void ScriptedServer::readFrom(QTcpSocket *socket) {
    if (!socket || !m_connections.contains(socket))
        return;
    m_connections[socket].buffer += socket->readAll();
    for (;;) {
        // Looked up anew in each round, since answering can close the socket and its disconnected
        // handler removes the entry.
        auto it = m_connections.find(socket);
        if (it == m_connections.end() || it->busy)
            return;
        RecordedRequest request;
        if (!parseOne(*it, request))
            return;
        const ScriptedAnswer answer = answerFor(request.path);
        // Busy keeps the answers on one connection in the order of their requests: the next one is
        // not parsed until this one has been answered.
        it->busy = answer.neverAnswer || answer.held || answer.delayMs > 0;
        m_requests.append(request);
        emit requestReceived(request);
        if (answer.neverAnswer)
            return;
        if (answer.drop) {
            socket->disconnectFromHost();
            return;
        }
        if (answer.held) {
            m_held.append({socket, answer});
            return;
        }
        if (answer.delayMs > 0) {
            // The client may hang up during the delay and the socket be deleted; the guard is then
            // null and the answer is dropped.
            QPointer<QTcpSocket> guard(socket);
            QTimer::singleShot(answer.delayMs, this, [this, guard, answer] {
                if (!guard)
                    return;
                respond(guard, answer);
                auto c = m_connections.find(guard.data());
                if (c != m_connections.end())
                    c->busy = false;
                readFrom(guard);
            });
            return;
        }
        respond(socket, answer);
    }
}

// Returns false and leaves the buffer untouched until the headers and the whole body are there, so
// it can be called again after each read.
bool ScriptedServer::parseOne(Connection &c, RecordedRequest &out) {
    const qsizetype headerEnd = c.buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return false;
    // Splitting at the line feed leaves a carriage return at each line's end, which trimmed()
    // removes.
    const QList<QByteArray> lines = c.buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    qsizetype contentLength = 0;
    QList<std::pair<QByteArray, QByteArray>> headers;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        headers.append({name, value});
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            contentLength = value.toLongLong();
    }
    const qsizetype bodyStart = headerEnd + 4;
    // With headers ending at byte 100 and a Content-Length of 20, the body starts at 104 and 124
    // bytes are needed.
    if (c.buffer.size() < bodyStart + contentLength)
        return false;
    out.method = requestLine.value(0);
    const QByteArray target = requestLine.value(1);
    const qsizetype q = target.indexOf('?');
    out.path = QUrl::fromPercentEncoding(q < 0 ? target : target.left(q));
    out.rawQuery = q < 0 ? QByteArray() : target.mid(q + 1);
    out.headers = headers;
    out.body = c.buffer.mid(bodyStart, contentLength);
    // Removes just this request; what follows it in the buffer is the start of the next one.
    c.buffer.remove(0, bodyStart + contentLength);
    return true;
}

// Goes from the specific to the general: the fixed answer for the path, the path's queue, the
// common queue, the fallback. Queued answers are used up one per request.
ScriptedAnswer ScriptedServer::answerFor(const QString &path) {
    if (auto route = m_routes.constFind(path); route != m_routes.constEnd())
        return *route;
    if (auto q = m_pathQueues.find(path); q != m_pathQueues.end() && !q->isEmpty())
        return q->dequeue();
    if (!m_queue.isEmpty())
        return m_queue.dequeue();
    return m_fallback;
}

void ScriptedServer::respond(QTcpSocket *socket, const ScriptedAnswer &answer) {
    // Raw bytes go out as they are, without status line or length, so closing the connection marks
    // their end.
    if (!answer.raw.isEmpty()) {
        socket->write(answer.raw);
        socket->disconnectFromHost();
        return;
    }
    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonPhrase(answer.status) + "\r\n";
    bool closeAfter = false;
    bool hasConnection = false;
    for (const auto &[name, value] : answer.headers) {
        out += name + ": " + value + "\r\n";
        if (name.compare("Connection", Qt::CaseInsensitive) == 0) {
            hasConnection = true;
            closeAfter = value.compare("close", Qt::CaseInsensitive) == 0;
        }
    }
    if (!hasConnection)
        out += "Connection: keep-alive\r\n";
    // The length is always added here, so a script should not set its own. The client needs it to
    // find the end of the body on a connection that stays open.
    out += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n\r\n";
    out += answer.body;
    socket->write(out);
    if (closeAfter)
        socket->disconnectFromHost();
}

} // namespace TestSupport
