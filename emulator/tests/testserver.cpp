/*
 * Runs an emulator inside the test process and talks to it over HTTP on the loopback address. Http
 * builds a new client per request, and finish turns each result into an Answer, so a failed
 * connection and an error status are read from the same struct. TestServer owns the emulator and,
 * when given no folder, a temporary one; its helpers create users, read codes and move the clock
 * through the /__emulator paths, so start() must come first. The demo folder is seeded once per
 * process and then handed out directly or as a copy.
 */
#include "testserver.h"

#include "demoseed.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QUrl>

#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

// Static TestRegistration objects call this before main() begins, so the list must be usable from
// the first call.
std::vector<std::pair<const char *, std::function<QObject *()>>> &testRegistry();

// Keeps the name as a bare pointer, so it must outlive the registry; a string literal does.
TestRegistration::TestRegistration(const char *name, std::function<QObject *()> make) {
    testRegistry().emplace_back(name, std::move(make));
}

// The lookup ignores case, as httplib's header map does. A missing header and an empty one both
// come back as an empty string.
std::string Answer::header(const char *name) const {
    const auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

httplib::Headers Http::token(const QString &token) {
    return {{"Authorization", "Token " + token.toStdString()}};
}

// Without a response the status stays 0 and the body empty, and error says why. A body that is not
// a JSON object, such as an array or plain text, leaves json empty, while body still holds the
// text.
Answer Http::finish(const httplib::Result &result) const {
    Answer answer;
    answer.error = result.error();
    if (result) {
        answer.status = result->status;
        answer.body = result->body;
        answer.headers = result->headers;
        answer.json = QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object();
    }
    return answer;
}

Answer Http::get(const std::string &path, const httplib::Headers &headers) const {
    httplib::Client client("127.0.0.1", m_port);
    return finish(client.Get(path, headers));
}

Answer Http::post(const std::string &path, const QJsonObject &body, const httplib::Headers &headers) const {
    return postRaw(path, QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(), "application/json",
                   headers);
}

Answer Http::postRaw(const std::string &path, const std::string &body, const std::string &contentType,
                     const httplib::Headers &headers) const {
    httplib::Client client("127.0.0.1", m_port);
    return finish(client.Post(path, headers, body, contentType));
}

Answer Http::del(const std::string &path) const {
    httplib::Client client("127.0.0.1", m_port);
    return finish(client.Delete(path));
}

// Compares the method exactly, in capitals. Any name other than PATCH, PUT or POST goes out as
// DELETE.
Answer Http::send(const std::string &method, const std::string &path, const std::string &body,
                  const std::string &contentType, const httplib::Headers &headers) const {
    httplib::Client client("127.0.0.1", m_port);
    if (method == "PATCH")
        return finish(client.Patch(path, headers, body, contentType.c_str()));
    if (method == "PUT")
        return finish(client.Put(path, headers, body, contentType.c_str()));
    if (method == "POST")
        return finish(client.Post(path, headers, body, contentType.c_str()));
    return finish(client.Delete(path, headers, body, contentType.c_str()));
}

// Only prepares the emulator; start() opens it. A folder passed in stays the caller's, while a
// temporary one is removed with this object, after the emulator, because members are destroyed in
// reverse order of declaration.
TestServer::TestServer(const QString &dataDir, bool testControl, bool https) {
    if (dataDir.isEmpty()) {
        m_temporary = std::make_unique<QTemporaryDir>();
        m_dataDir = m_temporary->path();
    } else {
        m_dataDir = dataDir;
    }
    Options options;
    options.dataDir = m_dataDir;
    options.testControl = testControl;
    options.https = https;
    m_emulator = std::make_unique<Emulator>(options);
}

// Runs after a failed start() too, so stop() has to cope with an emulator that is not running.
TestServer::~TestServer() {
    m_emulator->stop();
}

bool TestServer::start() {
    QString error;
    const bool started = m_emulator->start(&error);
    // qFail records the failure but does not leave the test function, so callers still have to
    // check the result.
    if (!started)
        QTest::qFail(qPrintable(u"emulator did not start: "_s + error), __FILE__, __LINE__);
    return started;
}

// The password is the username followed by "-pass", for tests that log in later. On failure the
// test is marked failed and the token returned is whatever the answer held, usually empty.
QString TestServer::createUser(const QString &username, bool verified, const QString &country) {
    const Answer answer = http().post("/__emulator/users", {{u"username"_s, username},
                                                            {u"password"_s, QString(username + u"-pass"_s)},
                                                            {u"verify_email"_s, verified},
                                                            {u"country"_s, country}});
    if (answer.status != 200)
        QTest::qFail(qPrintable(u"cannot create user "_s + username), __FILE__, __LINE__);
    return answer.json.value(u"token"_s).toString();
}

// An @ in the argument selects the email key, otherwise the username key. The first entry with the
// purpose wins, so the result depends on the order in which the endpoint lists codes.
QString TestServer::codeFor(const QString &purpose, const QString &usernameOrEmail) {
    const std::string key = usernameOrEmail.contains(u'@') ? "email" : "username";
    // Encoding matters for addresses: a raw + in a query can be read as a space, so it is sent as
    // %2B.
    const Answer answer =
        http().get("/__emulator/codes?" + key + "=" + QUrl::toPercentEncoding(usernameOrEmail).toStdString());
    for (const auto &value : answer.json.value(u"codes"_s).toArray()) {
        if (value.toObject().value(u"purpose"_s).toString() == purpose)
            return value.toObject().value(u"code"_s).toString();
    }
    return QString();
}

void TestServer::advanceClock(int seconds) {
    const Answer answer = http().post("/__emulator/clock", {{u"advance_s"_s, seconds}});
    if (answer.status != 200)
        QTest::qFail("cannot move the clock", __FILE__, __LINE__);
}

// QFile::copy does not overwrite, so target must not already hold these files. The first failure
// ends the copy and leaves a partial folder; directories without files are not recreated.
bool copySeededDataDir(const QString &target) {
    const QString source = seededDataDir();
    QDirIterator files(source, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        // mid drops the source prefix but keeps the slash after it, so the rest can be appended to
        // target directly.
        const QString copy = target + file.mid(source.size());
        if (!QDir().mkpath(QFileInfo(copy).absolutePath()) || !QFile::copy(file, copy))
            return false;
    }
    return true;
}

// The static folder lives until the process exits, and the flag is set only after a successful
// start. Failure ends the whole run through qFatal, since tests could not go on without the data.
QString seededDataDir() {
    static QTemporaryDir folder;
    static bool seeded = false;
    if (!seeded) {
        Options options;
        options.dataDir = folder.path();
        options.seed = QStringLiteral("demo");
        Emulator emulator(options);
        QString error;
        if (!emulator.start(&error))
            qFatal("seeding the shared demo folder failed: %s", qPrintable(error));
        // Stopped before the path is returned, so this emulator no longer works on the folder when
        // others open or copy it.
        emulator.stop();
        seeded = true;
    }
    return folder.path();
}
