/*
 * Prepares the process once, the scripted server before each case, and tidies up after each, as
 * the Setup given to the constructor asks.
 */
#include "ScreenTest.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTest>

ScreenTest::ScreenTest(Setup setup, QObject *parent)
    : QObject(parent)
    , m_setup(std::move(setup)) {}

void ScreenTest::initTestCase() {
    Facilities::setPackageInfo(std::make_unique<ApiFixture::HostPackageInfo>());
    HttpClient::install();
    if (!m_setup.language.isEmpty())
        S::load(m_setup.language);
    if (m_setup.server == Server::Emulator || m_setup.server == Server::EmulatorAndScripted) {
        QString error;
        QVERIFY2(m_emulator.start(&error), qPrintable(error));
    }
    if (m_setup.server == Server::Scripted || m_setup.server == Server::EmulatorAndScripted)
        QVERIFY(m_server.listen());
}

// With EmulatorAndScripted nothing is reset here: the client stays pointed at the emulator, and
// scripts last until a case clears them.
void ScreenTest::init() {
    if (m_setup.server != Server::Scripted)
        return;
    ApiFixture::resetServer(m_server);
    if (m_setup.quietFeed)
        ApiFixture::quietFeed(m_server);
}

void ScreenTest::cleanup() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ApiTransport::setTimeouts({});
}
