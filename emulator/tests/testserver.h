#pragma once

#include "emulator.h"

#include <QJsonObject>
#include <QObject>
#include <QTemporaryDir>

#include <httplib.h>

#include <functional>
#include <memory>
#include <string>

// An answer as the tests look at it.
struct Answer {
    httplib::Error error = httplib::Error::Unknown;
    int status = 0;
    std::string body;
    httplib::Headers headers;
    QJsonObject json; // the body when it is a JSON object

    bool answered() const { return error == httplib::Error::Success; }
    QByteArray bytes() const { return QByteArray::fromStdString(body); }
    std::string header(const char *name) const;
};

// A plain HTTP client for one emulator; each call is one request on a fresh connection.
class Http {
public:
    explicit Http(int port)
        : m_port(port) {}

    Answer get(const std::string &path, const httplib::Headers &headers = {}) const;
    Answer post(const std::string &path, const QJsonObject &body, const httplib::Headers &headers = {}) const;
    Answer postRaw(const std::string &path, const std::string &body, const std::string &contentType,
                   const httplib::Headers &headers = {}) const;
    Answer del(const std::string &path) const;
    // Any method with a body, e.g. PATCH and PUT.
    Answer send(const std::string &method, const std::string &path, const std::string &body,
                const std::string &contentType, const httplib::Headers &headers = {}) const;

    static httplib::Headers token(const QString &token);

private:
    Answer finish(const httplib::Result &result) const;
    int m_port;
};

// An emulator in this process on a free port. Without a folder of its own it gets a fresh one.
class TestServer {
public:
    explicit TestServer(const QString &dataDir = QString(), bool testControl = true, bool https = false);
    ~TestServer();

    // Starts, or records a test failure and returns false.
    bool start();
    Http http() const { return Http(m_emulator->port()); }
    Emulator &emulator() { return *m_emulator; }
    int port() const { return m_emulator->port(); }
    QString dataDir() const { return m_dataDir; }

    // A signed-up user with a valid token, made through the control surface.
    QString createUser(const QString &username, bool verified = true,
                       const QString &country = QStringLiteral("RU"));
    // The code last sent to the account or address (from the control surface), or an empty text.
    QString codeFor(const QString &purpose, const QString &usernameOrEmail);
    // Moves the emulator's clock forward.
    void advanceClock(int seconds);

private:
    std::unique_ptr<QTemporaryDir> m_temporary;
    QString m_dataDir;
    std::unique_ptr<Emulator> m_emulator;
};

// A folder seeded with the demo set once per test run and shared by the test classes that
// only read it or work with users of their own.
QString seededDataDir();
// A copy of that folder in target, for tests that change or remove demo data.
bool copySeededDataDir(const QString &target);

// Test classes register themselves; main() runs them in turn.
struct TestRegistration {
    TestRegistration(const char *name, std::function<QObject *()> make);
};
