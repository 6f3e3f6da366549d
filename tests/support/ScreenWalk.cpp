/*
 * Walks the application's root widget through its screens against the emulator. findWays()
 * collects the ids, startApp() builds the root, and visit() and push() move it, wait through
 * settle() and hand over to judge(). startApp() must run before these, since they use m_root
 * unchecked. A screen that does not settle is noted in m_faults and still judged.
 */
#include "ScreenWalk.h"

#include "main/LocaleProvider.h"
#include "main/Main.h"
#include "main/Router.h"

#include "generated/S.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTest>

using namespace Qt::StringLiterals;
using TestSupport::waitUntil;

ScreenWalk::ScreenWalk(const QString &language)
    : ScreenTest({.server = Server::Emulator, .language = language}) {}

ScreenWalk::~ScreenWalk() = default;

void ScreenWalk::findWays(bool withProject) {
    m_token = m_emulator.signIn(u"demo"_s, u"demo123"_s);
    QVERIFY(!m_token.isEmpty());
    const TestSupport::Emulator::FeedWays ways = m_emulator.feedWays(m_token);
    m_ownWayId = ways.ownWayId;
    m_wayId = ways.otherWayId;
    m_authorId = ways.otherAuthorId;
    QVERIFY(!m_ownWayId.isEmpty());
    QVERIFY(!m_wayId.isEmpty());
    if (withProject) {
        m_projectId = m_emulator.addProjectWith(m_token, u"Trips"_s, m_wayId);
        QVERIFY(!m_projectId.isEmpty());
    }
}

void ScreenWalk::startApp(const QString &language, bool signedIn, const QSize &size) {
    m_root.reset();
    // Deletions the old root left queued run now, before the new store and root exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Signed out, the token is empty, so call() goes without authorization too.
    m_token = signedIn ? m_emulator.signIn(u"demo"_s, u"demo123"_s) : QString();
    QHash<QString, QString> settings{{u"read_rules"_s, u"true"_s}, {u"language_code"_s, language}};
    if (signedIn)
        settings.insert(u"token"_s, m_token);
    m_store = TestSupport::installRecordingStore(settings);
    m_root = std::make_unique<Main>();
    m_root->resize(size);
    m_root->show();
    LocaleProvider::shared().setLocale(language);
    QVERIFY(waitUntil([&] { return S::defaultLocale() == language; }));
}

bool ScreenWalk::settle(const std::function<bool(QWidget *)> &isWanted) {
    return TestSupport::settledOn(*m_root, isWanted);
}

void ScreenWalk::visit(const QString &location, const std::function<bool(QWidget *)> &isWanted) {
    m_root->router()->go(location);
    if (!settle(isWanted))
        m_faults << u"%1: did not settle"_s.arg(location);
    judge(location);
}

void ScreenWalk::push(QWidget *screen, const QString &name, const std::function<bool()> &ready) {
    m_root->router()->pushScreen(screen, name);
    // Turns null if the screen is deleted during the wait, so no dangling pointer is compared.
    QPointer<QWidget> wanted(screen);
    // ready is polled only once the screen is on top, for up to 20 s.
    if (!settle([&](QWidget *top) { return top == wanted; }) || (ready && !waitUntil(ready, 20000)))
        m_faults << u"%1: did not settle"_s.arg(name);
    judge(name);
    m_root->router()->pop();
}

QJsonValue ScreenWalk::call(const QByteArray &method, const QString &path, const QJsonValue &body) {
    return m_emulator.call(method, path, body, m_token).body;
}
