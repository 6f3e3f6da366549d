#include "emulator.h"

#include "bodylimits.h"
#include "clock.h"
#include "connectionguard.h"
#include "context.h"
#include "database.h"
#include "demoseed.h"
#include "faultplan.h"
#include "mediafiles.h"
#include "modules.h"
#include "onetimecodes.h"
#include "requestjournal.h"
#include "router.h"
#include "schema.h"
#include "selfsignedcertificate.h"
#include "shopstore.h"
#include "userstore.h"

#include <QDir>
#include <QFile>

#include <httplib.h>

#include <chrono>
#include <csignal>

#include <sys/socket.h>

using namespace Qt::StringLiterals;

// Only the clock and the codes exist before start(). The database and the other stores stay null
// until then, so database() must not be used earlier.
Emulator::Emulator(Options options)
    : m_options(std::move(options))
    , m_clock(std::make_unique<Clock>())
    , m_codes(std::make_unique<OneTimeCodes>()) {}

// A std::thread destroyed while still joinable ends the process, so the loop has to be joined
// before the members go.
Emulator::~Emulator() {
    stop();
}

bool Emulator::start(QString *error) {
    // A client that hangs up mid-answer must not end the process.
    std::signal(SIGPIPE, SIG_IGN);

    const QDir data(m_options.dataDir);
    if (!QDir().mkpath(data.absolutePath()) || !QDir().mkpath(data.absoluteFilePath(u"media"_s))) {
        *error = u"cannot create the data folder "_s + data.absolutePath();
        return false;
    }
    m_db = Database::open(data.absoluteFilePath(u"emulator.sqlite3"_s), error);
    if (!m_db)
        return false;
    try {
        migrateSchema(*m_db);
    } catch (const SqlError &e) {
        *error = u"database: "_s + QString::fromUtf8(e.what());
        return false;
    }
    m_users = std::make_unique<UserStore>(*m_db);
    m_media = std::make_unique<MediaFiles>(data.absoluteFilePath(u"media"_s));
    m_journal = std::make_unique<RequestJournal>();
    m_faults = std::make_unique<FaultPlan>();
    m_context = std::make_unique<EmulatorContext>(
        EmulatorContext{*m_db, *m_users, *m_media, *m_journal, *m_faults, m_options, *m_clock, *m_codes});

    if (m_options.seed == u"demo" &&
        !DemoSeed(*m_db, *m_users, *m_media, m_options.ffmpeg).run(error, m_options.extraWays))
        return false;
    try {
        // Every purchase lists the order it came with, the demo set's and older folders' too.
        auto lock = m_db->lock();
        ShopStore(*m_db, *m_media).backfillOrders(m_clock->now());
    } catch (const SqlError &e) {
        *error = u"database: "_s + QString::fromUtf8(e.what());
        return false;
    }

    if (m_options.https) {
        const auto certificate = SelfSignedCertificate::create(m_options.host, error);
        if (!certificate)
            return false;
        // Only the certificate is written out, for tests that trust it on purpose; the key stays in memory.
        QFile pem(data.absoluteFilePath(u"tls-cert.pem"_s));
        if (!pem.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            pem.write(certificate->certificatePem()) < 0) {
            *error = u"cannot write "_s + pem.fileName();
            return false;
        }
        // The server takes its own references to the certificate and the key.
        m_server = makeGuardedServer(certificate->certificate(), certificate->key());
    } else {
        m_server = makeGuardedServer();
    }
    // httplib would also set SO_REUSEPORT, letting a second emulator share a busy port unnoticed.
    m_server->set_socket_options([](socket_t socket) {
        int on = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    });
    if (!m_server->is_valid()) {
        *error = u"cannot set up the server"_s;
        return false;
    }
    enforceBodyLimits(*m_server);
    registerRoutes();

    const std::string host = m_options.host.toStdString();
    if (m_options.port == 0) {
        m_port = m_server->bind_to_any_port(host);
    } else if (m_server->bind_to_port(host, m_options.port)) {
        m_port = m_options.port;
    } else {
        m_port = -1;
    }
    if (m_port <= 0) {
        *error = u"cannot listen on %1 port %2"_s.arg(m_options.host).arg(m_options.port);
        return false;
    }
    const QString hostPart = m_options.host.contains(u':') ? u'[' + m_options.host + u']' : m_options.host;
    m_origin = (m_options.https ? u"https://"_s : u"http://"_s) + hostPart + u':' + QString::number(m_port);
    m_media->setOrigin(m_options.publicOrigin.isEmpty() ? m_origin : m_options.publicOrigin);

    // The socket already listens, so requests made from now on wait in the backlog until the loop runs.
    m_thread = std::thread([server = m_server.get()] { server->listen_after_bind(); });
    // stop() only reaches a loop that runs, so wait for it.
    for (int i = 0; i < 500 && !m_server->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return true;
}

void Emulator::registerRoutes() {
    m_router = std::make_unique<Router>(*m_server, *m_context);
    Router &router = *m_router;
    registerAccounts(router);
    registerRecovery(router);
    registerProfiles(router);
    registerLogs(router);
    registerWays(router);
    registerWaySearch(router);
    registerProjects(router);
    registerShop(router);
    registerModeration(router);
    registerStaticPages(router);
    registerMedia(router);
    registerPaymentPage(router);
    registerDownloads(router);
    registerWayAdd(router);
    registerUploads(router);
    registerRawLists(router);
    registerTiles(router);
    registerGeocoder(router);
    if (m_options.testControl)
        registerControl(router);
    router.finish();
}

void Emulator::stop() {
    // Goes first because a handler may be sleeping in a delay of up to ten minutes, and the join
    // below would wait for it. The null checks allow stop() after a start() that failed early, and
    // joinable() makes a second call harmless.
    if (m_faults)
        m_faults->shutdown();
    if (m_server)
        m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}
