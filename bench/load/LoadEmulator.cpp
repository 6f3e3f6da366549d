/*
 * Runs the emulator program as a child process and makes JSON calls to it over HTTP. start() has
 * seed() fill a shared folder if its mark is missing, copies that folder into the object's own
 * temporary one and launches the child on the copy. The origin read from the child's output is
 * what call() builds its addresses on, so call() needs a start() that succeeded.
 */
#include "LoadEmulator.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringList>

#include <cstdio>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

using namespace Qt::StringLiterals;

namespace LoadBench {

namespace {

QString program() {
    return QStringLiteral(LORVANS_BINARY_DIR "/bin/emulator");
}

QString seedFolder() {
    return QStringLiteral(LORVANS_BINARY_DIR "/bench/emulator-load");
}

// Port 0 leaves the choice of a free port to the system, so the real one has to be read from the
// output. The extra ways come to 1000 - 36 = 964.
QStringList arguments(const QString &data) {
    return {u"--port"_s, u"0"_s,    u"--data"_s,       data,
            u"--seed"_s, u"demo"_s, u"--extra-ways"_s, QString::number(kFeedWays - kDemoWays)};
}

// Stops at the first failure and leaves what it copied so far. QFile::copy does not overwrite, so
// the target must not hold the same files already.
bool copyTree(const QString &from, const QString &to) {
    if (!QDir().mkpath(to))
        return false;
    for (const QFileInfo &entry :
         QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = to + u'/' + entry.fileName();
        if (entry.isDir() ? !copyTree(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

// The origin from the emulator's first line; empty when it did not start.
QString listening(QProcess &process) {
    QByteArray line;
    QElapsedTimer clock;
    clock.start();
    // Waits for a whole line, as a first read may end in the middle of the origin. A child that
    // has exited ends the wait early instead of using up the 300 s.
    while (!line.contains('\n') && clock.elapsed() < 300000) {
        if (!process.waitForReadyRead(1000) && process.state() == QProcess::NotRunning)
            break;
        line += process.readAllStandardOutput();
    }
    const QByteArray prefix = "listening on ";
    const qsizetype at = line.indexOf(prefix);
    if (at < 0) {
        std::printf("emulator did not start: %s\n", process.readAllStandardError().constData());
        return {};
    }
    return QString::fromUtf8(line.mid(at + prefix.size()).split('\n').first().trimmed());
}

} // namespace

LoadEmulator::~LoadEmulator() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Asks first and kills after 5 s. The child must be gone before m_dir, destroyed after this
    // body, removes the folder it works in.
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    m_process.waitForFinished(2000);
}

bool LoadEmulator::seed() {
    if (QFile::exists(seedFolder() + u"/.complete"_s))
        return true;
    QDir(seedFolder()).removeRecursively();
    QProcess seeding;
    seeding.start(program(), arguments(seedFolder()));
    if (listening(seeding).isEmpty())
        return false;
    seeding.terminate();
    seeding.waitForFinished(10000);
    // The mark is written last. A seeding that broke off leaves none, and the next call clears the
    // folder and begins again.
    QFile mark(seedFolder() + u"/.complete"_s);
    return mark.open(QIODevice::WriteOnly);
}

bool LoadEmulator::start() {
    const QString data = m_dir.path() + u"/server"_s;
    if (!seed() || !copyTree(seedFolder(), data)) {
        std::printf("cannot copy the seeded folder\n");
        return false;
    }
#ifdef Q_OS_LINUX
    // Runs in the child before the program is loaded. The kernel then ends the emulator if the
    // benchmark dies without reaching the destructor.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
    m_process.start(program(), arguments(data) << u"--test-control"_s);
    m_origin = listening(m_process);
    return !m_origin.isEmpty();
}

LoadEmulator::Reply LoadEmulator::call(const QByteArray &method, const QString &path, const QJsonValue &body,
                                       const QString &token) const {
    // One manager serves all calls, so connections can be reused; its cached connections are
    // dropped when the application object is destroyed.
    static QNetworkAccessManager *manager = [] {
        auto *m = new QNetworkAccessManager;
        qAddPostRoutine([] { manager->clearConnectionCache(); });
        return m;
    }();
    QNetworkRequest request(QUrl(m_origin + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Token " + token.toUtf8());
    // Only an object is sent; any other body gives an empty payload.
    const QByteArray payload =
        body.isObject() ? QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact) : QByteArray();
    QNetworkReply *reply = manager->sendCustomRequest(request, method, payload);
    // The nested loop makes the call synchronous, yet timers and other events of this thread still
    // run meanwhile.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    Reply out;
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
    // An answer that is not JSON ends up as an empty array, so looking up a key in it yields an
    // undefined value.
    out.body = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    reply->deleteLater();
    return out;
}

} // namespace LoadBench
