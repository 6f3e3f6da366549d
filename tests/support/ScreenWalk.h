#pragma once
// What the tests that walk the program's screens share: the application root in one
// language, signed in or out, against the emulator; going to a route or pushing a screen,
// waiting until it has what it loads, and judging what it shows with the test's own judge().
// A fault is kept with the place it was found, so one walk reports them all.

#include "ScreenTest.h"
#include "TestSupport.h"

#include <QJsonValue>
#include <QSize>
#include <QStringList>
#include <functional>
#include <memory>

class Main;
class QWidget;

class ScreenWalk : public ScreenTest {
    Q_OBJECT

protected:
    explicit ScreenWalk(const QString &language);
    ~ScreenWalk() override;

    // Signs the demo user in and finds the ways the walk opens, and with withProject a
    // project of the demo user holding m_wayId. Last in a test class's initTestCase (it
    // fails the case through QVERIFY).
    void findWays(bool withProject);

    // The root anew, as the program starts it with these settings.
    void startApp(const QString &language, bool signedIn, const QSize &size = QSize(1280, 720));
    bool settle(const std::function<bool(QWidget *)> &isWanted);
    // To a route, then judged; the screen's own way is what isWanted accepts.
    void visit(const QString &location, const std::function<bool(QWidget *)> &isWanted);
    // Pushed, judged once it is on top (and ready, when asked) and popped again.
    void push(QWidget *screen, const QString &name, const std::function<bool()> &ready = {});
    QJsonValue call(const QByteArray &method, const QString &path, const QJsonValue &body = {});

    virtual void judge(const QString &place) = 0;

    std::unique_ptr<Main> m_root;
    TestSupport::RecordingSettingsStore *m_store = nullptr;
    QString m_token;
    QString m_wayId;     // a way of another author, on sale
    QString m_ownWayId;  // a way of the signed-in demo user
    QString m_authorId;  // the author of m_wayId
    QString m_projectId; // with findWays(true)
    QStringList m_faults;
};
