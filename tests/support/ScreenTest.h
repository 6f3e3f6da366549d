#pragma once
// The set-up screen tests share. A test class derives from ScreenTest instead of QObject
// and names what it needs in its constructor; the base's initTestCase/init/cleanup do it.
// A class that needs more defines the slot itself and calls the base's first
// (`void init() { ScreenTest::init(); ... }`); one that keeps screens in a member closes
// them in its cleanup before calling ScreenTest::cleanup(), which then deletes what they
// left for later.

#include "ApiFixture.h"
#include "Emulator.h"
#include "ScriptedServer.h"

#include <QObject>
#include <QString>

class ScreenTest : public QObject {
    Q_OBJECT

public:
    enum class Server {
        None,
        // m_server listens from the first case on; before each case it forgets its script
        // and the client points at it.
        Scripted,
        // m_emulator runs with the demo set from the first case on; the client points at it.
        Emulator,
        // Both run; each case points the client at the one it uses.
        EmulatorAndScripted,
    };
    struct Setup {
        Server server = Server::None;
        // Loaded before the first case; empty leaves the texts unloaded.
        QString language = QStringLiteral("en");
        // With Server::Scripted: an empty feed for the main screen behind the one under test.
        bool quietFeed = false;
    };

protected:
    explicit ScreenTest(Setup setup, QObject *parent = nullptr);

    TestSupport::ScriptedServer m_server;
    TestSupport::Emulator m_emulator;

protected slots:
    // The host's package information, the shared HTTP client, the language, the servers.
    void initTestCase();
    void init();
    // Runs the deletions the closed screens left for later and puts the transport's
    // timeouts back.
    void cleanup();

private:
    Setup m_setup;
};
