#pragma once

#include "options.h"

#include <QString>

#include <memory>
#include <thread>

class Clock;
class Database;
class FaultPlan;
class MediaFiles;
class OneTimeCodes;
class RequestJournal;
class Router;
class UserStore;
struct EmulatorContext;

namespace httplib {
class Server;
}

// The platform emulator: opens the data folder, seeds it if asked, and serves the REST API,
// the media files and (with --test-control) the control surface on a thread of its own.
class Emulator {
public:
    explicit Emulator(Options options);
    ~Emulator();
    Emulator(const Emulator &) = delete;
    Emulator &operator=(const Emulator &) = delete;

    // Ready to take requests when this returns true; on failure error says why.
    bool start(QString *error);
    void stop();

    int port() const { return m_port; }
    // The address clients use, e.g. "http://127.0.0.1:8000".
    QString origin() const { return m_origin; }
    const Options &options() const { return m_options; }
    Database &database() { return *m_db; }
    Clock &clock() { return *m_clock; }

private:
    void registerRoutes();

    Options m_options;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<UserStore> m_users;
    std::unique_ptr<MediaFiles> m_media;
    std::unique_ptr<RequestJournal> m_journal;
    std::unique_ptr<FaultPlan> m_faults;
    std::unique_ptr<Clock> m_clock;
    std::unique_ptr<OneTimeCodes> m_codes;
    std::unique_ptr<EmulatorContext> m_context;
    std::unique_ptr<httplib::Server> m_server;
    // Handlers refer to the router, so it lives as long as the server.
    std::unique_ptr<Router> m_router;
    std::thread m_thread;
    int m_port = 0;
    QString m_origin;
};
