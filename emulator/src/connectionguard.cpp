/*
 * Runs httplib servers whose connections have bounds on time, head size and body size. A worker
 * thread hands each accepted socket to process_and_close_socket, which wraps it in a Connection
 * and lets httplib parse and answer requests through that stream until a limit, an error or the
 * keep-alive rules end it. The Connection counts bytes as httplib takes them and fails the read
 * once a limit is passed. Hooks that see only the request and response reach the Connection
 * through a thread-local pointer, set while its requests are served; beginRequest has to run
 * before each request to reset the counts.
 */
#include "connectionguard.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <type_traits>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace connectionLimits;

namespace {

using SteadyClock = std::chrono::steady_clock;

// The query is getpeername or getsockname. On failure ip and port keep what the caller put there;
// the numeric flags avoid a name lookup.
void endpoint(int (*query)(int, sockaddr *, socklen_t *), int fd, std::string &ip, int &port) {
    sockaddr_storage address{};
    socklen_t size = sizeof(address);
    char host[NI_MAXHOST];
    char service[NI_MAXSERV];
    if (query(fd, reinterpret_cast<sockaddr *>(&address), &size) != 0 ||
        getnameinfo(reinterpret_cast<const sockaddr *>(&address), size, host, sizeof(host), service,
                    sizeof(service), NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return;
    ip = host;
    port = std::atoi(service);
}

// One client connection, plain or TLS, as httplib reads and writes it. Reads go through a small buffer
// (httplib reads the head a byte at a time) and fail once the request is late or over its limits.
class Connection : public httplib::Stream {
public:
    // Takes over the socket, which the destructor closes. The listener is kept by reference, so
    // that a wait under way notices when the server stops.
    Connection(socket_t fd, SSL_CTX *tls, const std::atomic<socket_t> &listener, std::uint64_t maxBody)
        : m_fd(fd)
        , m_listener(listener)
        , m_maxBody(maxBody) {
        // Non-blocking, so that no call waits longer than the deadlines here allow.
        fcntl(m_fd, F_SETFL, fcntl(m_fd, F_GETFL) | O_NONBLOCK);
        // httplib writes an answer's head and body apart: with Nagle's rule the body would wait
        // for the client's delayed acknowledgement of the head, some 40 ms per answer.
        int noDelay = 1;
        setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof(noDelay));
        if (tls) {
            m_ssl = SSL_new(tls);
            if (m_ssl)
                SSL_set_fd(m_ssl, m_fd);
        }
    }

    // The order matters: the TLS goodbye needs the open socket, and lingering comes before the
    // final close. After a failure the goodbye is left out, since OpenSSL forbids SSL_shutdown
    // after a fatal error.
    ~Connection() override {
        if (m_ssl) {
            if (m_handshakeDone && !m_failed)
                SSL_shutdown(m_ssl);
            SSL_free(m_ssl);
        }
        // Closing with unread bytes makes TCP send a reset, which can destroy the answer before
        // the client reads it. So only the sending side is closed first, and what still arrives is
        // thrown away.
        if (m_linger) {
            ::shutdown(m_fd, SHUT_WR);
            drain();
        }
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
    }

    // A copy would close the socket and free the TLS state twice.
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    SSL *ssl() const { return m_ssl; }

    bool handshake() {
        if (!m_ssl)
            return m_fd >= 0;
        // One deadline for the whole handshake: a client sending it in small pieces gains no extra
        // time.
        const auto deadline = SteadyClock::now() + kGrace;
        for (;;) {
            // SSL_get_error also looks at this thread's error queue, where an old entry would pass
            // for a failure of this call.
            ERR_clear_error();
            const int result = SSL_accept(m_ssl);
            if (result == 1) {
                m_handshakeDone = true;
                return true;
            }
            if (!waitFor(SSL_get_error(m_ssl, result), deadline))
                return false;
        }
    }

    // Waits for the first byte of the next request.
    bool awaitRequest(time_t seconds) {
        if (m_failed)
            return false;
        // Bytes of the next request may already be here, in the buffer or decrypted inside
        // OpenSSL. Poll sees only the socket and would wait for them in vain.
        if (m_begin < m_end || (m_ssl && SSL_pending(m_ssl) > 0))
            return true;
        return wait(POLLIN, SteadyClock::now() + std::chrono::seconds(seconds));
    }

    // The buffer positions stay as they are, since the buffer may already hold the start of this
    // request. m_failed and m_linger stay too: they end the connection, not just a request.
    void beginRequest() {
        m_requestStart = SteadyClock::now();
        m_requestRead = 0;
        m_inHead = true;
        m_headRead = 0;
        m_lineLength = 0;
        m_lastByte = 0;
        m_bodyRead = 0;
        m_bodyLimit = m_maxBody;
        m_overLimit = false;
    }

    // Can only lower the server's ceiling, which holds from beginRequest until a hook calls this.
    void limitBody(std::uint64_t bytes) { m_bodyLimit = std::min(bytes, m_maxBody); }
    bool bodyOverLimit() const { return m_overLimit; }
    void closeAfterAnswer() { m_linger = true; }
    bool keepOpen() const { return !m_failed && !m_linger; }

    bool is_readable() const override {
        return m_begin < m_end || (m_ssl && SSL_pending(m_ssl) > 0) ||
               wait(POLLIN, SteadyClock::now() + kIoTimeout);
    }

    bool is_writable() const override { return wait(POLLOUT, SteadyClock::now() + kIoTimeout); }

    ssize_t read(char *ptr, size_t size) override {
        if (m_failed)
            return -1;
        // The socket is read only when the buffer is empty, so buffered bytes are handed out
        // without waiting.
        if (m_begin == m_end) {
            const ssize_t filled = fill();
            if (filled <= 0) {
                // A client's close counts as failed as well, so no further request is awaited.
                m_failed = true;
                return filled;
            }
        }
        size_t count = std::min(size, m_end - m_begin);
        // Counted byte by byte, because the head may end in the middle of the buffer and the rest
        // is body. Counting on handing out, not on arrival, keeps a following request's bytes out
        // of this one's limits.
        for (size_t i = 0; i < count; ++i) {
            if (m_inHead) {
                if (++m_headRead > kMaxHead)
                    return fail();
                takeHeadByte(m_buffer[m_begin + i]);
            } else if (++m_bodyRead > m_bodyLimit) {
                // With a limit of 1024 the 1025th byte lands here, and nothing of this piece is
                // passed on. The flag lets the error handler tell this failure from others, and
                // lingering gives its answer time to arrive.
                m_overLimit = true;
                m_linger = true;
                return fail();
            }
        }
        std::memcpy(ptr, m_buffer + m_begin, count);
        m_begin += count;
        m_requestRead += count;
        return ssize_t(count);
    }

    // Writes everything or fails; httplib writes a response head in a single call.
    ssize_t write(const char *ptr, size_t size) override {
        // m_failed is not looked at: after a body over its limit reading has failed, yet the
        // refusal must still go out.
        size_t done = 0;
        while (done < size) {
            // Renewed on every pass, so it bounds each wait for the client and not the whole
            // answer.
            const auto deadline = SteadyClock::now() + kIoTimeout;
            if (m_ssl) {
                ERR_clear_error();
                // After a wait OpenSSL expects the same data again; done has not moved, so the
                // repeated call matches. The length is capped because SSL_write takes an int.
                const int sent = SSL_write(m_ssl, ptr + done, int(std::min<size_t>(size - done, INT_MAX)));
                if (sent > 0)
                    done += size_t(sent);
                else if (!waitFor(SSL_get_error(m_ssl, sent), deadline))
                    return fail();
            } else {
                // Without MSG_NOSIGNAL, writing to a connection the client has closed would raise
                // SIGPIPE, which by default ends the process.
                const ssize_t sent = ::send(m_fd, ptr + done, size - done, MSG_NOSIGNAL);
                if (sent > 0)
                    done += size_t(sent);
                else if (sent < 0 && errno == EINTR)
                    continue;
                else if (sent == 0 || !(errno == EAGAIN || errno == EWOULDBLOCK) || !wait(POLLOUT, deadline))
                    return fail();
            }
        }
        return ssize_t(size);
    }

    void get_remote_ip_and_port(std::string &ip, int &port) const override {
        endpoint(getpeername, m_fd, ip, port);
    }

    void get_local_ip_and_port(std::string &ip, int &port) const override {
        endpoint(getsockname, m_fd, ip, port);
    }

    socket_t socket() const override { return m_fd; }

private:
    ssize_t fail() {
        m_failed = true;
        return -1;
    }

    // The head ends with its first empty line; httplib takes only CRLF as a line end.
    void takeHeadByte(char byte) {
        if (byte == '\n') {
            // An empty line is a lone CR before the LF: length 1 and last byte CR. A bare LF has
            // length 0 and does not end the head.
            if (m_lineLength == 1 && m_lastByte == '\r')
                m_inHead = false;
            m_lineLength = 0;
        } else {
            ++m_lineLength;
        }
        m_lastByte = byte;
    }

    // The latest a request may still be read: kGrace after it began, plus its size at the minimum rate.
    SteadyClock::time_point requestDeadline() const {
        // Multiplying first keeps fractions of a second. A request that has delivered ten times
        // kMinBytesPerSecond may take kGrace plus 10 seconds.
        return m_requestStart + kGrace + std::chrono::milliseconds(m_requestRead * 1000 / kMinBytesPerSecond);
    }

    // Fills the empty buffer; 0 when the client has closed, -1 on an error or past a deadline.
    ssize_t fill() {
        m_begin = m_end = 0;
        for (;;) {
            // The earlier one wins: kIoTimeout bounds a silent client, requestDeadline one that
            // sends too slowly.
            const auto deadline = std::min(SteadyClock::now() + kIoTimeout, requestDeadline());
            if (m_ssl) {
                ERR_clear_error();
                const int received = SSL_read(m_ssl, m_buffer, int(sizeof(m_buffer)));
                if (received > 0) {
                    m_end = size_t(received);
                    return received;
                }
                const int error = SSL_get_error(m_ssl, received);
                // The client ended the TLS session in order, the counterpart of recv returning 0.
                if (error == SSL_ERROR_ZERO_RETURN)
                    return 0;
                if (!waitFor(error, deadline))
                    return -1;
            } else {
                const ssize_t received = ::recv(m_fd, m_buffer, sizeof(m_buffer), 0);
                if (received >= 0) {
                    m_end = size_t(received);
                    return received;
                }
                if (errno == EINTR)
                    continue;
                if (!(errno == EAGAIN || errno == EWOULDBLOCK) || !wait(POLLIN, deadline))
                    return -1;
            }
        }
    }

    // Waits as OpenSSL asks; false for any other error.
    bool waitFor(int sslError, SteadyClock::time_point deadline) const {
        // The direction comes from the error and not from the call, since a TLS read may have to
        // write first and a write may have to read.
        if (sslError == SSL_ERROR_WANT_READ)
            return wait(POLLIN, deadline);
        if (sslError == SSL_ERROR_WANT_WRITE)
            return wait(POLLOUT, deadline);
        return false;
    }

    // Polls in short slices so that a stopping server does not wait out a client.
    bool wait(short events, SteadyClock::time_point deadline) const {
        for (;;) {
            const auto now = SteadyClock::now();
            // httplib sets the listening socket to INVALID_SOCKET when it stops, so a wait ends
            // within about 100 ms of that.
            if (now >= deadline || m_listener == INVALID_SOCKET)
                return false;
            const auto slice =
                std::min<SteadyClock::duration>(deadline - now, std::chrono::milliseconds(100));
            pollfd entry{m_fd, events, 0};
            // Rounded up: a remainder of 0.4 ms cut to 0 would make poll return at once and the
            // loop spin.
            const int ready =
                ::poll(&entry, 1, int(std::chrono::ceil<std::chrono::milliseconds>(slice).count()));
            if (ready > 0)
                return true; // an error or hang-up shows in the read or write that follows
            if (ready < 0 && errno != EINTR)
                return false;
        }
    }

    // Ends when the client closes, on an error, when the server stops or after kLinger. It reads
    // the bare socket even for TLS, since the content is dropped and the TLS state is already
    // freed.
    void drain() {
        const auto deadline = SteadyClock::now() + kLinger;
        char scratch[16 * 1024];
        while (wait(POLLIN, deadline)) {
            const ssize_t received = ::recv(m_fd, scratch, sizeof(scratch), 0);
            if (received == 0 || (received < 0 && errno != EAGAIN && errno != EINTR))
                return;
        }
    }

    socket_t m_fd;
    // Null on a plain connection; reads and writes choose their path by it.
    SSL *m_ssl = nullptr;
    const std::atomic<socket_t> &m_listener;
    const std::uint64_t m_maxBody;
    bool m_handshakeDone = false;
    // Never cleared: reading stops for good and the connection is not kept open.
    bool m_failed = false;
    bool m_linger = false;

    char m_buffer[16 * 1024];
    // The bytes from m_begin up to m_end have been received but not yet handed to httplib.
    size_t m_begin = 0;
    size_t m_end = 0;

    SteadyClock::time_point m_requestStart;
    std::uint64_t m_requestRead = 0;
    bool m_inHead = true;
    std::uint64_t m_headRead = 0;
    // Bytes since the last LF, a CR included.
    std::uint64_t m_lineLength = 0;
    char m_lastByte = 0;
    std::uint64_t m_bodyRead = 0;
    std::uint64_t m_bodyLimit = 0;
    bool m_overLimit = false;
};

// One worker thread serves a connection from start to end and runs the hooks itself, so each
// thread finds its own connection here.
thread_local Connection *t_current = nullptr;

// httplib's Server or SSLServer with the connection loop replaced: the same keep-alive rules, with
// every request read through a Connection.
template <class Base> class GuardedServer final : public Base {
public:
    using Base::Base;

private:
    bool process_and_close_socket(socket_t fd) override {
        SSL_CTX *tls = nullptr;
        if constexpr (std::is_same_v<Base, httplib::SSLServer>)
            tls = this->ssl_context();
        // Owns the socket from here on, so every return below closes it.
        Connection connection(fd, tls, this->svr_sock_, this->payload_max_length_);
        if (!connection.handshake())
            return false;
        t_current = &connection;
        bool served = true;
        // At left == 1 httplib is told that this is the last request, so its answer can announce
        // the close.
        for (size_t left = this->keep_alive_max_count_;
             left > 0 && connection.awaitRequest(this->keep_alive_timeout_sec_); --left) {
            connection.beginRequest();
            bool closed = false;
            served = this->process_request(
                connection, left == 1, closed,
                [&connection](httplib::Request &request) { request.ssl = connection.ssl(); });
            if (!served || closed || !connection.keepOpen())
                break;
        }
        // Cleared before the connection is destroyed, or the pointer would dangle until the
        // thread's next connection.
        t_current = nullptr;
        return served;
    }
};

template <class Server, class... Args> std::unique_ptr<httplib::Server> makeServer(Args... args) {
    auto server = std::make_unique<GuardedServer<Server>>(args...);
    // A worker stays with its connection until that closes, so at most kWorkers connections are
    // served at a time. httplib takes ownership of the pool.
    server->new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
    server->set_read_timeout(kIoTimeout);
    server->set_write_timeout(kIoTimeout);
    // The replaced connection loop reads this timeout and the request count back from the base
    // class.
    server->set_keep_alive_timeout(kKeepAliveTimeout.count());
    server->set_keep_alive_max_count(kRequestsPerConnection);
    return server;
}

} // namespace

std::unique_ptr<httplib::Server> makeGuardedServer() {
    return makeServer<httplib::Server>();
}

std::unique_ptr<httplib::Server> makeGuardedServer(X509 *certificate, EVP_PKEY *key) {
    return makeServer<httplib::SSLServer>(certificate, key);
}

namespace currentRequest {

// On a thread that is serving no connection the functions here do nothing, and bodyOverLimit is
// false.
void limitBody(std::uint64_t bytes) {
    if (t_current)
        t_current->limitBody(bytes);
}

bool bodyOverLimit() {
    return t_current && t_current->bodyOverLimit();
}

// Only marks the connection: the answer is still written, then the loop ends and the destructor
// lingers.
void closeAfterAnswer() {
    if (t_current)
        t_current->closeAfterAnswer();
}

} // namespace currentRequest
