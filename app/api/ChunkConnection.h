#pragma once
// A file transfer's own HTTP/1.1 connection for its chunk requests: one exchange at a time
// over a kept-alive socket on a thread of its own, the body written in blocks of a MiB. The
// shared client writes a body in 16 KiB pieces, each a hop between its HTTP thread and the
// socket, which held a 5 MiB chunk to a fraction of what the link takes.
//
// It keeps the rules of ApiTransport::send:
// - certificates verified as the shared client verifies them (the default TLS configuration,
//   the host's name checked); a failed handshake is a bad certificate, never ignored;
// - time-outs: connect (until the socket, or TLS, is up), then the receive limit between
//   pieces of the request going out and of the answer coming in;
// - redirects are never followed (a 3xx is an answer, as for any request that changes data);
// - the answer is read as strictly: a status line, headers, a body by Content-Length,
//   chunked or up to the close, bounded by the same limit; a coded body is refused;
// - the owner's context going away aborts the request at once.
// A kept-alive connection that the server closed while it was idle is opened again once for
// the same request, before any byte of an answer: the calls given here (a file's chunks and
// its completion) say the same thing when repeated. Calls that must go another way (a proxy
// is configured for the address) tell by carries(); they go through ApiTransport.

#include "ApiTransport.h"

#include <QHash>
#include <QObject>
#include <memory>

class QThread;

class ChunkConnection : public QObject {
public:
    explicit ChunkConnection(QObject *parent = nullptr);
    ~ChunkConnection() override;

    // True when a call to the URL can go over a connection of this kind: http or https with
    // no proxy configured for it (a proxy is the shared client's to speak to).
    static bool carries(const QUrl &url);

    // Sends a call with a rawBody (see ApiCall). When context is destroyed first, the request
    // is aborted and the result is a cancel.
    QCoro::Task<HttpResult> send(ApiCall call, QObject *context = nullptr);
    // Closes the socket; the next call opens a new one.
    void close();

    // Connections opened so far (for tests and measurements).
    int connectionsOpened() const;

    struct Waiting;
    class Wire;

private:
    void finish(quint64 id, HttpResult result);
    void progressOf(quint64 id, qint64 sent, qint64 total);
    void abort(quint64 id);

    QThread *m_thread;
    Wire *m_wire;
    quint64 m_nextId = 0;
    QHash<quint64, std::shared_ptr<Waiting>> m_waiting;
};
