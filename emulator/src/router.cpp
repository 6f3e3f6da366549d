/*
 * Wraps endpoint handlers in the steps they share and registers them with httplib. A request to a
 * normal route is first written to the journal, then checked against the fault plan, and only then
 * handled; API routes add the database lock, the token check and body decoding inside that
 * wrapper. Control routes skip the journal and the faults. A helper returns an empty optional to
 * let the request go on, or the Reply that refuses it. Each registered pattern is also remembered,
 * so that the catch-all added last can tell a wrong method from an unknown path.
 */
#include "router.h"

#include "database.h"
#include "faultplan.h"
#include "requestjournal.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

#include <arpa/inet.h>
#include <netdb.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Lets a literal API path go through httplib's regular expressions: "/a.b" becomes "/a\.b", so the
// dot matches only a dot.
std::string escapeRegex(const std::string &literal) {
    static const std::string special = R"(\^$.|?*+()[]{})";
    std::string out;
    for (char c : literal) {
        if (special.find(c) != std::string::npos)
            out += '\\';
        out += c;
    }
    return out;
}

// Compares in numeric form, so no name lookup takes place. An empty host matches any address and
// leaves the port to decide.
bool sameEndpoint(const sockaddr_storage &address, const std::string &host, int port) {
    char text[NI_MAXHOST];
    char service[NI_MAXSERV];
    if (getnameinfo(reinterpret_cast<const sockaddr *>(&address), sizeof(address), text, sizeof(text),
                    service, sizeof(service), NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return false;
    return std::atoi(service) == port && (host.empty() || host == text);
}

// httplib gives handlers no socket, so the connection is found by its two endpoints.
int connectionSocket(const httplib::Request &request) {
    // A TLS connection carries its own handle, so no search is needed.
    if (request.ssl)
        return SSL_get_fd(request.ssl);
    // Tries every descriptor number the process may have open. Numbers that are closed or not
    // sockets fail getsockname, and listening sockets fail getpeername, so both are skipped.
    const int limit = int(sysconf(_SC_OPEN_MAX));
    for (int fd = 0; fd < limit; ++fd) {
        sockaddr_storage local{};
        sockaddr_storage peer{};
        socklen_t localSize = sizeof(local);
        socklen_t peerSize = sizeof(peer);
        if (getsockname(fd, reinterpret_cast<sockaddr *>(&local), &localSize) != 0)
            continue;
        if (getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &peerSize) != 0)
            continue;
        // The local side is matched by port alone; the client's address and port together tell its
        // connection from the others on that port.
        if (sameEndpoint(local, std::string(), request.local_port) &&
            sameEndpoint(peer, request.remote_addr, request.remote_port))
            return fd;
    }
    return -1;
}

// Shuts the connection down under httplib's feet: the client sees it close with no answer at all,
// and httplib's own write then fails and closes the socket.
void dropConnection(const httplib::Request &request) {
    // shutdown and not close: httplib still owns the descriptor, and closing it here would free
    // the number for another connection while httplib goes on using it. When no socket is found,
    // nothing is dropped.
    const int fd = connectionSocket(request);
    if (fd >= 0)
        ::shutdown(fd, SHUT_RDWR);
}

// The server parses a body by its content type, as the platform does.
std::optional<Reply> decodeBody(const httplib::Request &request, QJsonObject *body) {
    // Parameters and case do not count: "Application/JSON; charset=utf-8" is compared as
    // "application/json".
    std::string contentType = request.get_header_value("Content-Type");
    contentType = contentType.substr(0, contentType.find(';'));
    while (!contentType.empty() && contentType.back() == ' ')
        contentType.pop_back();
    for (char &c : contentType)
        c = char(std::tolower(static_cast<unsigned char>(c)));

    // A request with neither type nor body is fine and leaves the fields empty. An empty body
    // declared as JSON is not: it goes on to the parser and gets a 400.
    if (contentType.empty() && request.body.empty())
        return std::nullopt;
    if (contentType == "application/json") {
        QJsonParseError error{};
        const QJsonDocument document =
            QJsonDocument::fromJson(QByteArray::fromStdString(request.body), &error);
        if (error.error != QJsonParseError::NoError)
            return Reply::detail(400, u"JSON parse error - "_s + error.errorString());
        // Handlers read fields by name, so a valid JSON array is refused too.
        if (!document.isObject())
            return Reply::detail(400, u"Invalid data. Expected a dictionary."_s);
        *body = document.object();
        return std::nullopt;
    }
    if (contentType == "application/x-www-form-urlencoded") {
        QString text = QString::fromStdString(request.body);
        // QUrlQuery does not take "+" for a space, so it is replaced here. This must come before
        // the percent-decoding: "a+b%2Bc" becomes "a b+c", while the other order would turn the
        // encoded plus into a space as well.
        text.replace(u'+', u' ');
        for (const auto &[key, value] : QUrlQuery(text).queryItems(QUrl::FullyDecoded))
            body->insert(key, value);
        return std::nullopt;
    }
    if (contentType == "multipart/form-data") {
        // Text parts become fields; file parts stay on the request for the endpoints that take files.
        for (const auto &[name, part] : request.files) {
            if (part.filename.empty())
                body->insert(QString::fromStdString(name), QString::fromStdString(part.content));
        }
        return std::nullopt;
    }
    return Reply::detail(
        415, u"Unsupported media type \"%1\" in request."_s.arg(QString::fromStdString(contentType)));
}

// Fills in the viewer from "Authorization: Token <token>"; other schemes are not ours and are ignored.
std::optional<Reply> authenticate(const httplib::Request &request, ApiCall &call) {
    // No header means an anonymous request, not an error; whether that is enough is decided in
    // Router::api by the route's access.
    if (!request.has_header("Authorization"))
        return std::nullopt;
    const QStringList words =
        QString::fromStdString(request.get_header_value("Authorization")).split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty() || words.first().compare(u"Token", Qt::CaseInsensitive) != 0)
        return std::nullopt;
    // Set before the checks, so each refusal below leaves "invalid" behind. Raw routes depend on
    // this: they drop the refusal but still see the state.
    call.tokenState = u"invalid"_s;
    if (words.size() == 1)
        return Reply::detail(400, u"Invalid token header. No credentials provided."_s);
    if (words.size() > 2)
        return Reply::detail(400, u"Invalid token header. Token string should not contain spaces."_s);
    call.viewer = call.context.users.byToken(words[1]);
    if (!call.viewer)
        return Reply::detail(400, u"Invalid token."_s);
    call.tokenState = u"valid"_s;
    call.tokenDigest = UserStore::tokenDigest(words[1]);
    return std::nullopt;
}

// Turns a std::exception into a 500 reply, so the caller carries on normally and a scripted fault
// can still replace that reply.
void runHandler(const httplib::Server::Handler &handler, const httplib::Request &request,
                httplib::Response &response) {
    try {
        handler(request, response);
    } catch (const std::exception &error) {
        sendReply(response, Reply::failure(500, u"server_error"_s, QString::fromUtf8(error.what())));
    }
}

} // namespace

Router::Router(httplib::Server &server, EmulatorContext &context)
    : m_server(server)
    , m_context(context) {}

void Router::add(const std::string &method, const std::string &pattern, httplib::Server::Handler handler) {
    // Kept for fallback, which needs the method and pattern of each route to answer 405.
    m_known.push_back({method, std::regex(pattern)});
    if (method == "GET")
        m_server.Get(pattern, std::move(handler));
    else if (method == "POST")
        m_server.Post(pattern, std::move(handler));
    else if (method == "PUT")
        m_server.Put(pattern, std::move(handler));
    else if (method == "PATCH")
        m_server.Patch(pattern, std::move(handler));
    else if (method == "DELETE")
        m_server.Delete(pattern, std::move(handler));
    else
        throw std::invalid_argument("unsupported method " + method);
}

// Wraps a handler with the journal and the faults. The steps are ordered: the request is recorded
// before anything can fail, so a request hit by a fault is in the journal as well, and its number
// is then used to mark that entry.
httplib::Server::Handler Router::observed(httplib::Server::Handler handler) {
    return
        [this, handler = std::move(handler)](const httplib::Request &request, httplib::Response &response) {
            const std::int64_t sequence = m_context.journal.record(request);
            const auto fault = m_context.faults.take(request.method, request.path);
            // An "after" fault strikes when the work is done: the handler runs and its changes
            // stay, but the client may get a delay, a dropped connection or another answer instead
            // of the real one.
            if (fault && fault->after)
                runHandler(handler, request, response);
            if (fault) {
                m_context.journal.markFault(sequence, fault->id);
                // sleep returning false means the wait was broken off because the emulator is
                // stopping.
                if (fault->delayMs > 0 && !m_context.faults.sleep(fault->delayMs)) {
                    sendReply(response, Reply::detail(503, u"The emulator is stopping."_s));
                    return;
                }
                if (fault->drop) {
                    dropConnection(request);
                    response.status = 500;
                    return;
                }
                // Status 0 means the fault sets no answer of its own, for example when it only
                // delays; the real reply is then used.
                if (fault->status != 0) {
                    response.status = fault->status;
                    response.set_content(fault->body, fault->contentType.c_str());
                    return;
                }
                // The handler has already run above and its reply stands; going on would run it
                // twice. A fault without "after" falls through to the handler here.
                if (fault->after)
                    return;
            }
            runHandler(handler, request, response);
        };
}

void Router::api(const std::string &method, const std::string &path, Access access, ApiHandler handler) {
    auto run = [this, access, handler = std::move(handler)](const httplib::Request &request,
                                                            httplib::Response &response) {
        ApiCall call(request, m_context);
        // Taken before the token lookup and held until the reply is set, so the viewer and the
        // data the handler reads belong to one state.
        auto lock = m_context.db.lock();
        std::optional<Reply> refused;
        // NoToken routes do not look at the header at all, so a stale token cannot get them
        // refused.
        if (access != Access::NoToken)
            refused = authenticate(request, call);
        // Raw handlers run whatever the token check says; they can read the outcome from the call.
        if (access == Access::Raw)
            refused.reset();
        // Only Required demands a viewer. On other routes that check the token, a missing one
        // passes while a bad one has already been refused.
        if (!refused && access == Access::Required && !call.viewer)
            refused = Reply::notSignedIn();
        // Bodies are decoded only for methods that change something, and raw routes get theirs
        // undecoded on the request.
        if (!refused && access != Access::Raw && request.method != "GET" && request.method != "HEAD")
            refused = decodeBody(request, &call.body);
        if (refused) {
            if (refused->status == 401)
                response.set_header("WWW-Authenticate", "Token");
            sendReply(response, *refused);
            return;
        }
        sendReply(response, handler(call));
    };
    // observed is the outer layer, so the lock taken in run is not held while a fault sleeps, and
    // other requests can go on during a scripted delay.
    add(method, "/api" + escapeRegex(path), observed(std::move(run)));
}

void Router::route(const std::string &method, const std::string &pattern, httplib::Server::Handler handler) {
    add(method, pattern, observed(std::move(handler)));
}

// Has its own exception guard because it does not pass through observed. A scripted fault
// therefore cannot hit the calls that control the emulator.
void Router::control(const std::string &method, const std::string &pattern,
                     httplib::Server::Handler handler) {
    add(method, pattern,
        [handler = std::move(handler)](const httplib::Request &request, httplib::Response &response) {
            try {
                handler(request, response);
            } catch (const std::exception &error) {
                sendReply(response, Reply::failure(500, u"server_error"_s, QString::fromUtf8(error.what())));
            }
        });
}

void Router::fallback(const httplib::Request &request, httplib::Response &response) const {
    for (const auto &known : m_known) {
        // The path is known under another method, so the answer is 405: with only a GET route for
        // a path, a POST to it ends here.
        if (known.method != request.method && std::regex_match(request.path, known.pattern)) {
            sendReply(response, Reply::detail(405, u"Method \"%1\" not allowed."_s.arg(
                                                       QString::fromStdString(request.method))));
            return;
        }
    }
    sendReply(response, Reply::detail(404, u"Not found."_s));
}

// httplib takes the first pattern that matches, so ".*" would hide every route registered after
// it. The handler goes through observed, so unknown addresses are journaled and can be faulted
// too.
void Router::finish() {
    auto fallback = observed([this](const httplib::Request &request, httplib::Response &response) {
        this->fallback(request, response);
    });
    // Registered on the server directly and not through add: in m_known, ".*" would match every
    // path and turn each 404 into a 405.
    m_server.Get(".*", fallback);
    m_server.Post(".*", fallback);
    m_server.Put(".*", fallback);
    m_server.Patch(".*", fallback);
    m_server.Delete(".*", fallback);
}
