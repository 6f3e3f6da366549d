/*
 * Runs the emulator program as a child process on a private copy of seeded data and talks to it
 * over HTTP. start() comes first: it prepares the data, launches the process and reads the address
 * it prints into m_origin, which the client overrides and call() then use. The methods for the
 * journal, faults, accounts, feed and projects are thin wrappers that build a JSON body or query,
 * go through call() and pick fields out of the answer. They report failure as empty values,
 * because missing JSON fields turn into empty strings, objects and arrays.
 */
#include "Emulator.h"

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

#include "TestSupport.h"
#include "api/Urls.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLockFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QTimer>
#include <QUrlQuery>

namespace TestSupport {

namespace {

// The demo set takes seconds to seed (ffmpeg makes its media); copies of one seeded
// folder start at once.
QString seededTemplate() {
    return QStringLiteral(LORVANS_BINARY_DIR "/tests/emulator-demo-seed");
}

// Copies depth first and stops at the first failure, leaving what was copied so far. QFile::copy
// does not overwrite, so the target must not hold files of the same names. Hidden entries are
// listed too, and mkpath recreates even empty folders.
bool copyTree(const QString &from, const QString &to) {
    QDir source(from);
    if (!QDir().mkpath(to))
        return false;
    for (const QFileInfo &entry :
         source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = to + u'/' + entry.fileName();
        if (entry.isDir()) {
            if (!copyTree(entry.filePath(), target))
                return false;
        } else if (!QFile::copy(entry.filePath(), target)) {
            return false;
        }
    }
    return true;
}

} // namespace

Emulator::Emulator() = default;

// Asks politely first, then kills after 5 s. The process is dealt with here, in the body, because
// m_dir is destroyed after it and removes the folder the emulator works in.
Emulator::~Emulator() {
    if (m_process) {
        m_process->terminate();
        if (!m_process->waitForFinished(5000))
            m_process->kill();
        m_process->waitForFinished(2000);
        delete m_process;
    }
}

// Must stay the same path that start() hands over with --data; the folder exists only once start()
// has copied the seed.
QString Emulator::dataDir() const {
    return m_dir.path() + QStringLiteral("/server");
}

bool Emulator::start(QString *error) {
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (!m_dir.isValid())
        return fail(QStringLiteral("no temporary folder"));
    const QString program = QStringLiteral(LORVANS_BINARY_DIR "/bin/emulator");
    const QString data = m_dir.path() + QStringLiteral("/server");
    const QString seeded = seededTemplate();
    // The seed is made once by a plain emulator run and then copied; test programs
    // running side by side take turns.
    QLockFile lock(seeded + QStringLiteral(".lock"));
    // With 0 the lock does not go stale by age alone. Seeding may take longer than QLockFile's
    // default of 30 s, and a waiting program must not break in meanwhile. The lock file lies
    // beside the seed folder, so clearing that folder leaves it in place.
    lock.setStaleLockTime(0);
    // The wait of 180 s outlasts a holder that uses up its 120 s for the start and 10 s for the
    // stop. Each early return below gives the lock back through the destructor.
    if (!lock.tryLock(180000))
        return fail(QStringLiteral("seed folder locked"));
    // The marker is written last, so a folder without it comes from a run that broke off; it is
    // cleared and seeded from the beginning.
    if (!QFile::exists(seeded + QStringLiteral("/.complete"))) {
        QDir(seeded).removeRecursively();
        QProcess seeding;
        seeding.start(program, {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"),
                                seeded, QStringLiteral("--seed"), QStringLiteral("demo")});
        // The first output on stdout is taken as the sign that the seeding run is up with its data
        // in place; the run is then ended before the folder is marked.
        if (!seeding.waitForReadyRead(120000))
            return fail(QStringLiteral("seeding emulator did not start: ") +
                        QString::fromUtf8(seeding.readAllStandardError()));
        seeding.terminate();
        seeding.waitForFinished(10000);
        QFile mark(seeded + QStringLiteral("/.complete"));
        if (!mark.open(QIODevice::WriteOnly))
            return fail(QStringLiteral("cannot mark the seed complete"));
    }
    // Copied while the lock is still held, so no other test program can be clearing or filling the
    // seed at the same time.
    if (!copyTree(seeded, data))
        return fail(QStringLiteral("cannot copy the seeded data"));
    lock.unlock();

    m_process = new QProcess;
#ifdef Q_OS_LINUX
    // A test that crashes leaves no emulator behind: it ends with its parent.
    m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
    // Stdout alone is searched for the address, while stderr stays readable for the failure
    // message below.
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    m_process->start(program,
                     {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), data,
                      QStringLiteral("--seed"), QStringLiteral("demo"), QStringLiteral("--test-control")});
    QByteArray line;
    QElapsedTimer clock;
    clock.start();
    // Output can arrive in pieces, so it is gathered until a line end. Each wait lasts at most 1
    // s, so that an emulator that exits early is noticed soon instead of after the full 60 s.
    while (!line.contains('\n') && clock.elapsed() < 60000) {
        if (!m_process->waitForReadyRead(1000) && m_process->state() == QProcess::NotRunning)
            break;
        line += m_process->readAllStandardOutput();
    }
    const QByteArray prefix = "listening on ";
    const qsizetype at = line.indexOf(prefix);
    if (at < 0)
        return fail(QStringLiteral("emulator did not start: ") +
                    QString::fromUtf8(line + m_process->readAllStandardError()));
    // Port 0 lets the system choose, so the real address is known only from this line: from
    // "listening on X\n" with the prefix at 0, the text from position 13 up to the line end, X,
    // becomes m_origin.
    m_origin = QString::fromUtf8(line.mid(at + prefix.size()).split('\n').first().trimmed());
    Urls::overrideServerOrigin(m_origin);
    // The emulator also stands in for the tile server and Nominatim.
    Urls::overrideTileHost(m_origin);
    Urls::overrideNominatimHost(m_origin);
    return true;
}

// Blocks the caller but not the program: the nested event loop keeps timers, screens and their own
// requests running, so state may change during a call. Without a token no Authorization header is
// sent.
Emulator::Reply Emulator::call(const QByteArray &method, const QString &path, const QJsonValue &body,
                               const QString &token) const {
    static QNetworkAccessManager *manager = [] {
        auto *m = new QNetworkAccessManager;
        // Its HTTP thread must end before the application object goes (see HttpClient).
        qAddPostRoutine([] { manager->clearConnectionCache(); });
        return m;
    }();
    QNetworkRequest request(QUrl(m_origin + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Token " + token.toUtf8());
    // A null or undefined body sends no payload at all. Anything that is not an object goes
    // through toArray(), so a bare string or number would be sent as [].
    QByteArray payload;
    if (!body.isUndefined() && !body.isNull())
        payload = body.isObject() ? QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact)
                                  : QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    QNetworkReply *reply = manager->sendCustomRequest(request, method, payload);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The loop is the timer's context object, so a timer still pending when the answer comes first
    // goes away with the loop.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    Reply out;
    // After 10 s without an end, status stays 0 and body null. A failed connection also counts as
    // finished, but has no status code, which toInt() turns into 0. An answer that is not JSON
    // becomes an empty array.
    if (reply->isFinished()) {
        out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll());
        out.body = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
    }
    reply->deleteLater();
    return out;
}

QList<JournalEntry> Emulator::requests(const QString &pathPrefix) const {
    QUrlQuery query;
    if (!pathPrefix.isEmpty())
        query.addQueryItem(QStringLiteral("path_prefix"), pathPrefix);
    const Reply reply =
        call("GET", QStringLiteral("/__emulator/requests?") + query.toString(QUrl::FullyEncoded));
    QList<JournalEntry> out;
    // A call that failed yields an empty list here, the same as an empty journal. An entry without
    // "json" keeps that value undefined.
    for (const QJsonValue &item : reply.body.toObject().value(QStringLiteral("requests")).toArray()) {
        const QJsonObject o = item.toObject();
        out.append({o.value(QStringLiteral("method")).toString(), o.value(QStringLiteral("path")).toString(),
                    o.value(QStringLiteral("target")).toString(), o.value(QStringLiteral("json"))});
    }
    return out;
}

void Emulator::clearRequests() {
    call("DELETE", QStringLiteral("/__emulator/requests"));
}

// Each check fetches the journal anew. Requests recorded before the wait count as well, so call
// clearRequests() first when only new ones matter.
bool Emulator::waitForRequests(const QString &pathPrefix, int n, int timeoutMs) const {
    return waitUntil([&] { return requests(pathPrefix).size() >= n; }, timeoutMs);
}

void Emulator::fault(const QString &pathPrefix, int status, const QJsonValue &body, int count) {
    call("POST", QStringLiteral("/__emulator/faults"),
         QJsonObject{{QStringLiteral("path_prefix"), pathPrefix},
                     {QStringLiteral("status"), status},
                     {QStringLiteral("body"), body},
                     {QStringLiteral("count"), count}});
}

// Posts to the same path as fault(); the body carries delay_ms in place of status and body.
void Emulator::delay(const QString &pathPrefix, int delayMs, int count) {
    call("POST", QStringLiteral("/__emulator/faults"),
         QJsonObject{{QStringLiteral("path_prefix"), pathPrefix},
                     {QStringLiteral("delay_ms"), delayMs},
                     {QStringLiteral("count"), count}});
}

void Emulator::clearFaults() {
    call("DELETE", QStringLiteral("/__emulator/faults"));
}

QString Emulator::createUser(const QJsonObject &user) {
    return call("POST", QStringLiteral("/__emulator/users"), user)
        .body.toObject()
        .value(QStringLiteral("token"))
        .toString();
}

// The feed is read only for its uuids, so each tile costs one more call to learn its author. The
// first match of each kind wins: with own id 3 and tiles A by 7, B by 3, C by 3, the result is own
// way B, other way A, other author 7.
Emulator::FeedWays Emulator::feedWays(const QString &token) const {
    FeedWays ways;
    const QString ownId = call("GET", QStringLiteral("/api/user/my?id=-1"), {}, token)
                              .body[QStringLiteral("data")][QStringLiteral("id")]
                              .toString();
    if (ownId.isEmpty())
        return ways;
    const QJsonArray feed = call("GET", QStringLiteral("/api/way/all?page=1&type=-1"), {}, token)
                                .body[QStringLiteral("data")]
                                .toArray();
    for (const QJsonValue &tile : feed) {
        const QString uuid = tile[QStringLiteral("uuid")].toString();
        const QJsonObject asked{{QStringLiteral("lorvan_uuid"), uuid},
                                {QStringLiteral("project_uuid"), QJsonValue()}};
        const QString author = call("POST", QStringLiteral("/api/way/get"), asked, token)
                                   .body[QStringLiteral("data")][QStringLiteral("user")][QStringLiteral("id")]
                                   .toString();
        if (author == ownId && ways.ownWayId.isEmpty())
            ways.ownWayId = uuid;
        if (author != ownId && ways.otherWayId.isEmpty()) {
            ways.otherWayId = uuid;
            ways.otherAuthorId = author;
        }
    }
    return ways;
}

QString Emulator::addProjectWith(const QString &token, const QString &name, const QString &wayId) const {
    const QString project =
        call("POST", QStringLiteral("/api/project/add"), QJsonObject{{QStringLiteral("name"), name}}, token)
            .body[QStringLiteral("data")][QStringLiteral("uuid")]
            .toString();
    // The append needs the id from the first answer; without one nothing more is sent and the
    // empty id is returned.
    if (!project.isEmpty())
        call("POST", QStringLiteral("/api/project/way/append"),
             QJsonObject{{QStringLiteral("uuid_project"), project}, {QStringLiteral("uuid_lorvan"), wayId}},
             token);
    return project;
}

// The token stands at the top level of this answer, not under "data". It is only returned, so the
// caller passes it on to later calls.
QString Emulator::signIn(const QString &username, const QString &password) {
    const Reply reply =
        call("POST", QStringLiteral("/api/user/login"),
             QJsonObject{{QStringLiteral("username"), username}, {QStringLiteral("password"), password}});
    return reply.body.toObject().value(QStringLiteral("auth_token")).toString();
}

} // namespace TestSupport
