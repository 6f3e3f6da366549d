// One client can neither fill the emulator with a huge body nor hold it with slow connections.
#include "testserver.h"

#include <QJsonArray>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kKiB = 1024;
constexpr qsizetype kMiB = 1024 * kKiB;

// A raw connection for requests no well-behaved client sends.
class RawSocket {
public:
    explicit RawSocket(int port) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~RawSocket() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    RawSocket(const RawSocket &) = delete;
    RawSocket &operator=(const RawSocket &) = delete;

    bool connected() const { return m_fd >= 0; }

    bool send(const QByteArray &bytes) {
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n =
                ::send(m_fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += n;
        }
        return true;
    }

    // Everything that arrives until the server closes the connection or the wait runs out;
    // closed tells which of the two happened.
    QByteArray readUntilClosed(std::chrono::milliseconds wait, bool *closed) {
        QByteArray received;
        *closed = false;
        const auto until = std::chrono::steady_clock::now() + wait;
        while (std::chrono::steady_clock::now() < until) {
            if (!takeAvailable(&received, 100)) {
                *closed = true;
                break;
            }
        }
        return received;
    }

    // Reads what is there within waitMs; false once the server has closed the connection.
    bool takeAvailable(QByteArray *received, int waitMs) {
        pollfd entry{m_fd, POLLIN, 0};
        if (::poll(&entry, 1, waitMs) <= 0)
            return true;
        char buffer[16 * 1024];
        const ssize_t n = ::recv(m_fd, buffer, sizeof(buffer), MSG_DONTWAIT);
        if (n > 0) {
            received->append(buffer, n);
            return true;
        }
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }

private:
    int m_fd = -1;
};

// A JSON sign-in body of exactly size bytes.
QByteArray paddedLogin(qsizetype size) {
    const QByteArray head = R"({"username":"nobody","password":")"_ba;
    const QByteArray tail = R"("})"_ba;
    return head + QByteArray(size - head.size() - tail.size(), 'p') + tail;
}

QByteArray paddedForm(qsizetype size) {
    const QByteArray head = "username=nobody&password="_ba;
    return head + QByteArray(size - head.size(), 'p');
}

// Slow clients that send a few bytes a second and note when the server closes on them.
class Dribblers {
public:
    Dribblers(int port, int count, QByteArray opening, QByteArray (*next)(int step)) {
        for (int i = 0; i < count; ++i) {
            m_sockets.push_back(std::make_unique<RawSocket>(port));
            m_sockets.back()->send(opening);
        }
        m_closed.assign(size_t(count), false);
        m_thread = std::thread([this, next] { run(next); });
    }
    ~Dribblers() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

    bool allConnected() const {
        for (const auto &socket : m_sockets) {
            if (!socket->connected())
                return false;
        }
        return true;
    }
    // Waits for the dribbling to end: every connection closed by the server, or the time up.
    int closedCount() {
        if (m_thread.joinable())
            m_thread.join();
        return int(std::count(m_closed.begin(), m_closed.end(), true));
    }

private:
    void run(QByteArray (*next)(int step)) {
        // Bounded on its own: the loop ends well within the test's time even when nothing closes.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(40);
        for (int step = 0; !m_stop && std::chrono::steady_clock::now() < until; ++step) {
            bool open = false;
            for (size_t i = 0; i < m_sockets.size(); ++i) {
                if (m_closed[i])
                    continue;
                QByteArray ignored;
                if (!m_sockets[i]->takeAvailable(&ignored, 0) || !m_sockets[i]->send(next(step)))
                    m_closed[i] = true;
                else
                    open = true;
            }
            if (!open)
                return;
            for (int slice = 0; slice < 10 && !m_stop; ++slice)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    std::vector<std::unique_ptr<RawSocket>> m_sockets;
    std::vector<bool> m_closed;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

QByteArray headerLine(int step) {
    return "X-Slow-" + QByteArray::number(step) + ": a\r\n";
}

QByteArray handshakeByte(int) {
    return QByteArray(1, '\0');
}

} // namespace

class TstLimits : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_server.start()); }

    void bodyLimit_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("stored"); // whether the error log gets a report

        const QByteArray log = "/api/logs/data/"_ba;
        const QByteArray login = "/api/user/login"_ba;
        QTest::newRow("report at its limit")
            << log << "text/plain"_ba << QByteArray(64 * kKiB, 'r') << 200 << true;
        QTest::newRow("report a byte over")
            << log << "text/plain"_ba << QByteArray(64 * kKiB + 1, 'r') << 413 << false;
        QTest::newRow("report of 8 MiB")
            << log << "application/json"_ba << QByteArray(8 * kMiB, 'r') << 413 << false;
        // At its limit the body is read and judged on its content: these credentials are wrong.
        QTest::newRow("JSON at its limit")
            << login << "application/json"_ba << paddedLogin(kMiB) << 400 << false;
        QTest::newRow("JSON a byte over")
            << login << "application/json"_ba << paddedLogin(kMiB + 1) << 413 << false;
        // httplib cannot take url-encoded forms over 8 KiB; they are refused the same way.
        const QByteArray form = "application/x-www-form-urlencoded"_ba;
        QTest::newRow("form at its limit") << login << form << paddedForm(8 * kKiB) << 400 << false;
        QTest::newRow("form a byte over") << login << form << paddedForm(8 * kKiB + 1) << 413 << false;
        // The shop takes a few ids; nobody is signed in here, so a body within the limit gets 401.
        const QByteArray payment = "/api/shop/payment/add"_ba;
        QTest::newRow("shop JSON at its limit")
            << payment << "application/json"_ba << paddedLogin(4 * kKiB) << 401 << false;
        QTest::newRow("shop JSON a byte over")
            << payment << "application/json"_ba << paddedLogin(4 * kKiB + 1) << 413 << false;
        // The payment page's buttons post empty forms; this page is not known.
        const QByteArray pay = "/pay/"_ba + QByteArray(64, 'a') + "/pay"_ba;
        QTest::newRow("payment page form at its limit") << pay << form << paddedForm(kKiB) << 404 << false;
        QTest::newRow("payment page form a byte over") << pay << form << paddedForm(kKiB + 1) << 413 << false;
    }

    void bodyLimit() {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(bool, stored);

        const qsizetype before = logs().size();
        const Answer reply =
            m_server.http().postRaw(path.toStdString(), body.toStdString(), contentType.toStdString());
        QVERIFY2(reply.answered(), httplib::to_string(reply.error).c_str());
        QCOMPARE(reply.status, status);
        if (status == 413) {
            QVERIFY(!reply.json.value(u"detail"_s).toString().isEmpty());
            QCOMPARE(reply.header("Connection"), std::string("close"));
        }

        const QJsonArray after = logs();
        QCOMPARE(after.size(), before + (stored ? 1 : 0));
        if (stored)
            QCOMPARE(after.last().toObject().value(u"body"_s).toString().size(), body.size());
    }

    // A declared length over the limit is answered at once, without waiting for the body.
    void declaredLengthAnsweredBeforeBody() {
        const qsizetype before = logs().size();
        RawSocket socket(m_server.port());
        QVERIFY(socket.connected());
        QVERIFY(socket.send("POST /api/logs/data/ HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\n"
                            "Content-Length: 104857600\r\n\r\n"_ba +
                            QByteArray(4 * kKiB, 'r')));

        // The rest of the 100 MB never comes; the answer must not wait for it.
        bool closed = false;
        const QByteArray answer = socket.readUntilClosed(std::chrono::seconds(10), &closed);
        QVERIFY2(answer.startsWith("HTTP/1.1 413 "), answer.left(200).constData());
        QVERIFY(answer.contains(R"({"detail":)"));
        QVERIFY(closed);
        QCOMPARE(logs().size(), before);
    }

    // Chunked bodies carry no length up front; the limit holds for them while they are read.
    void chunkedBody_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("stored");

        QTest::newRow("small report") << "/api/logs/data/"_ba << 16 * kKiB << 200 << true;
        QTest::newRow("report over its limit") << "/api/logs/data/"_ba << 128 * kKiB << 413 << false;
        QTest::newRow("JSON over its limit") << "/api/user/login"_ba << 2 * kMiB << 413 << false;
    }

    void chunkedBody() {
        QFETCH(QByteArray, path);
        QFETCH(qsizetype, size);
        QFETCH(int, status);
        QFETCH(bool, stored);

        const qsizetype before = logs().size();
        httplib::Client client("127.0.0.1", m_server.port());
        const std::string piece(4 * kKiB, 'c');
        const auto result = client.Post(
            path.toStdString(),
            [&](size_t offset, httplib::DataSink &sink) {
                if (offset >= size_t(size)) {
                    sink.done();
                    return true;
                }
                return sink.write(piece.data(), piece.size());
            },
            "text/plain");
        QVERIFY2(result, httplib::to_string(result.error()).c_str());
        QCOMPARE(result->status, status);
        QCOMPARE(logs().size(), before + (stored ? 1 : 0));
    }

    // Slow clients that never finish their request are closed, and meanwhile others are served.
    void slowClientsDoNotHoldServer_data() {
        QTest::addColumn<bool>("https");
        QTest::addColumn<QByteArray>("opening");
        QTest::addColumn<bool>("handshake"); // dribbles a TLS handshake rather than header lines

        QTest::newRow("header lines")
            << false << "GET /api/way/all HTTP/1.1\r\nHost: 127.0.0.1\r\n"_ba << false;
        // A handshake record that announces 512 bytes and gets one a second.
        QTest::newRow("TLS handshake") << true << QByteArray::fromHex("1603010200") << true;
    }

    void slowClientsDoNotHoldServer() {
        QFETCH(bool, https);
        QFETCH(QByteArray, opening);
        QFETCH(bool, handshake);

        TestServer server(QString(), false, https);
        QVERIFY(server.start());
        // More than the eight workers httplib starts with on a small machine.
        constexpr int kSlowClients = 12;
        Dribblers slow(server.port(), kSlowClients, opening, handshake ? handshakeByte : headerLine);
        QVERIFY(slow.allConnected());
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));

        std::unique_ptr<httplib::ClientImpl> client;
        if (https) {
            auto tls = std::make_unique<httplib::SSLClient>("127.0.0.1", server.port());
            tls->enable_server_certificate_verification(false);
            client = std::move(tls);
        } else {
            client = std::make_unique<httplib::ClientImpl>("127.0.0.1", server.port());
        }
        // Generous on purpose: this is about being answered at all while the slow ones hold on.
        client->set_connection_timeout(std::chrono::seconds(10));
        client->set_read_timeout(std::chrono::seconds(10));
        const auto result = client->Get("/api/nothing");
        QVERIFY2(result, httplib::to_string(result.error()).c_str());
        QCOMPARE(result->status, 404);

        QCOMPARE(slow.closedCount(), kSlowClients);
    }

private:
    QJsonArray logs() { return m_server.http().get("/__emulator/logs").json.value(u"logs"_s).toArray(); }

    TestServer m_server;
};

static TestRegistration registerTest("limits", [] { return new TstLimits; });

#include "tst_limits.moc"
