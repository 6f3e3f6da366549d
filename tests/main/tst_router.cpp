// Routes, the rules redirect and push/pop results, against the real route table.

#include "TestMain.h"
#include "TestSupport.h"

#include "main/Main.h"
#include "main/Router.h"
#include "main/Routes.h"
#include "pages/account/VerifyPage.h"
#include "pages/common/ErrorPage.h"
#include "pages/common/NotBuiltPage.h"
#include "pages/profile/SelectProfile.h"
#include "pages/profile/SelectProfileState.h"
#include "pages/start/RulesWidget.h"

#include <QCoro/QCoroTask>
#include <QLabel>
#include <QStackedWidget>
#include <QTest>

using namespace Qt::StringLiterals;
using TestSupport::installRecordingStore;
using TestSupport::waitUntil;

namespace {
// Turns a screen into a string the table rows can compare. The named cases come before the
// class-name fallback, which would otherwise answer "RulesWidget" where the rows expect "rules". A
// null widget fails each qobject_cast and ends as "none".
QString screenKind(QWidget *w) {
    if (qobject_cast<RulesWidget *>(w))
        return u"rules"_s;
    if (auto *e = qobject_cast<ErrorPage *>(w))
        return u"error "_s + e->location();
    if (auto *n = qobject_cast<NotBuiltPage *>(w))
        return n->screenName();
    return w ? QString::fromUtf8(w->metaObject()->className()) : u"none"_s;
}

// Runs a task to its end from a plain test slot. False means it did not end while waitUntil was
// waiting, or that it threw, since the flag is then never set.
bool finish(QCoro::Task<> &&task) {
    bool done = false;
    // The task and the flag go in as parameters, not captures: a coroutine frame keeps its
    // parameters, while the captures of this temporary lambda would die with it at the end of the
    // statement.
    auto wrapper = [](QCoro::Task<> t, bool &flag) -> QCoro::Task<> {
        co_await std::move(t);
        flag = true;
    }(std::move(task), done);
    return waitUntil([&] { return done; });
}
} // namespace

// Wherever a test makes its own Router, the QStackedWidget is declared first, so it outlives the
// router that works on it.
class RouterTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs navigation() once for each row here. The rows cross the state of read_rules
    // with the kind of location: root, known route, missing parameter, unknown path.
    void navigation_data() {
        QTest::addColumn<QString>("readRules"); // "<absent>" for never written
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("expectedLocation");
        QTest::addColumn<QString>("expectedScreen");
        QTest::newRow("fresh install, /index") << u"<absent>"_s << u"/index"_s << u"/rules"_s << u"rules"_s;
        QTest::newRow("fresh install, /") << u"<absent>"_s << u"/"_s << u"/rules"_s << u"rules"_s;
        // The wanted way is not kept in the location: the result is plain "/rules", with no trace
        // of id=7.
        QTest::newRow("fresh install, a way")
            << u"<absent>"_s << u"/way/get?id=7"_s << u"/rules"_s << u"rules"_s;
        QTest::newRow("fresh install, /rules") << u"<absent>"_s << u"/rules"_s << u"/rules"_s << u"rules"_s;
        QTest::newRow("True is not true") << u"True"_s << u"/index"_s << u"/rules"_s << u"rules"_s;
        // A null QString differs from "<absent>", so navigation() does store the key, with an
        // empty value. That covers "present but empty" apart from "never written".
        QTest::newRow("empty is not true") << QString() << u"/"_s << u"/rules"_s << u"rules"_s;
        QTest::newRow("accepted, /") << u"true"_s << u"/"_s << u"/"_s << u"Index"_s;
        QTest::newRow("accepted, /index") << u"true"_s << u"/index"_s << u"/index"_s << u"Index"_s;
        QTest::newRow("accepted, way with query")
            << u"true"_s << u"/way/get?id=12"_s << u"/way/get?id=12"_s << u"WayPage"_s;
        // A known path lacking its required id keeps its location but shows an ErrorPage, which
        // screenKind() renders as "error " plus the page's own location.
        QTest::newRow("accepted, way without id")
            << u"true"_s << u"/way/get"_s << u"/way/get"_s << u"error /way/get"_s;
        QTest::newRow("accepted, project") << u"true"_s << u"/project/get?project_id=3"_s
                                           << u"/project/get?project_id=3"_s << u"ListLorvansInBookmark"_s;
        QTest::newRow("accepted, unknown")
            << u"true"_s << u"/nowhere"_s << u"/nowhere"_s << u"error /nowhere"_s;
        // Paired with the row above: the same unknown path gives an error once the rules are
        // accepted, but "/rules" before that, so the redirect has to run ahead of the route
        // lookup.
        QTest::newRow("unknown is redirected first")
            << u"<absent>"_s << u"/nowhere"_s << u"/rules"_s << u"rules"_s;
        // The query is gone from the expected location, so "/rules?x=1" must itself be redirected
        // and not count as already being on the rules.
        QTest::newRow("rules with query is redirected")
            << u"<absent>"_s << u"/rules?x=1"_s << u"/rules"_s << u"rules"_s;
    }
    void navigation() {
        QFETCH(QString, readRules);
        QFETCH(QString, location);
        QFETCH(QString, expectedLocation);
        QFETCH(QString, expectedScreen);
        QHash<QString, QString> initial;
        if (readRules != u"<absent>")
            initial.insert(u"read_rules"_s, readRules);
        auto *store = installRecordingStore(initial);
        QStackedWidget stack;
        Router router(&stack, appRoutes(), rulesRedirect);
        // The checks below follow without further waiting, so go() may only finish once the final
        // screen stands.
        QVERIFY(finish(router.go(location)));
        QCOMPARE(router.currentLocation(), expectedLocation);
        QCOMPARE(screenKind(router.currentScreen()), expectedScreen);
        QCOMPARE(stack.currentWidget(), router.currentScreen());
        // "/rules" itself never asks the store.
        if (location == u"/rules")
            QVERIFY(!store->log.contains(u"read read_rules"_s));
    }

    void defaultsOfOptionalParameters() {
        installRecordingStore({{u"read_rules"_s, u"true"_s}});
        QStackedWidget stack;
        Router router(&stack, appRoutes(), rulesRedirect);
        QVERIFY(finish(router.go(u"/user/verify"_s)));
        auto *verify = qobject_cast<VerifyPage *>(router.currentScreen());
        QVERIFY(verify);
        QCOMPARE(verify->state()->type(), u"Email"_s);
        QVERIFY(finish(router.go(u"/user/verify?type=Phone"_s)));
        // Fetched again because go() replaces the stack; the pointer from the first navigation no
        // longer stands for the current screen.
        verify = qobject_cast<VerifyPage *>(router.currentScreen());
        QVERIFY(verify);
        QCOMPARE(verify->state()->type(), u"Phone"_s);
        QVERIFY(finish(router.go(u"/user/profile"_s)));
        auto *channel = qobject_cast<SelectProfile *>(router.currentScreen());
        QVERIFY(channel);
        // With no id in the location the state holds the text "-1", not an empty string.
        QCOMPARE(channel->state()->id(), u"-1"_s);
    }

    void pushReturnsWhatPopHandsBack() {
        installRecordingStore({{u"read_rules"_s, u"true"_s}});
        QStackedWidget stack;
        Router router(&stack, appRoutes(), rulesRedirect);
        QVERIFY(finish(router.go(u"/index"_s)));
        QVariant result;
        bool returned = false;
        // QCoro tasks start at once, so this runs up to the push and stays suspended there while
        // the test goes on. The references point at locals of the test, which outlive the wait.
        auto pusher = [](Router &r, QVariant &out, bool &flag) -> QCoro::Task<> {
            out = co_await r.push(u"/way/get?id=5"_s);
            flag = true;
        }(router, result, returned);
        QVERIFY(waitUntil([&] { return router.depth() == 2; }));
        QCOMPARE(router.stackLocations(), (QStringList{u"/index"_s, u"/way/get?id=5"_s}));
        // The pushed screen is already up, yet push() has not returned: it ends when the screen is
        // popped, not when it is shown.
        QVERIFY(!returned);
        router.pop(u"picked"_s);
        QVERIFY(waitUntil([&] { return returned; }));
        QCOMPARE(result.toString(), u"picked"_s);
        QCOMPARE(router.currentLocation(), u"/index"_s);
        QCOMPARE(router.depth(), 1);
        router.pop(); // the last screen stays
        QCOMPARE(router.depth(), 1);
    }

    void goReplacesTheStackAndReleasesPushers() {
        installRecordingStore({{u"read_rules"_s, u"true"_s}});
        QStackedWidget stack;
        Router router(&stack, appRoutes(), rulesRedirect);
        QVERIFY(finish(router.go(u"/index"_s)));
        bool returned = false;
        // Starts out valid, so the invalid QVariant checked at the end can only come from push()
        // having returned it.
        QVariant result = u"unset"_s;
        auto pusher = [](Router &r, QVariant &out, bool &flag) -> QCoro::Task<> {
            out = co_await r.push(u"/way/get?id=9"_s);
            flag = true;
        }(router, result, returned);
        QVERIFY(waitUntil([&] { return router.depth() == 2; }));
        QVERIFY(finish(router.go(u"/"_s)));
        QVERIFY(waitUntil([&] { return returned; }));
        QVERIFY(!result.isValid());
        QCOMPARE(router.stackLocations(), QStringList{u"/"_s});
        // The replaced pages must leave the widget stack too, not just the router's list of
        // locations.
        QCOMPARE(stack.count(), 1);
    }

    // A pusher left awaiting a router that is gone would never end: its coroutine frame (and
    // every frame awaiting it) would stay allocated.
    void goingAwayReleasesPushers() {
        installRecordingStore({{u"read_rules"_s, u"true"_s}});
        QStackedWidget stack;
        // Held by pointer so the test can destroy the router while both pushers are still
        // suspended.
        auto router = std::make_unique<Router>(&stack, appRoutes(), rulesRedirect);
        QVERIFY(finish(router->go(u"/index"_s)));
        int returned = 0;
        QVariant result = u"unset"_s;
        auto pusher = [](Router &r, QString location, QVariant &out, int &count) -> QCoro::Task<> {
            QCoro::Task<QVariant> pushing = r.push(location);
            out = co_await pushing;
            ++count;
        };
        QCoro::Task<> first = pusher(*router, u"/way/get?id=3"_s, result, returned);
        QVERIFY(waitUntil([&] { return router->depth() == 2; }));
        // Started only after the first push has landed, so the two waits are nested: depth 2, then
        // 3.
        QCoro::Task<> second = pusher(*router, u"/way/get?id=4"_s, result, returned);
        QVERIFY(waitUntil([&] { return router->depth() == 3; }));
        router.reset();
        // Counts to two because one flag could not tell whether both pushers were released or just
        // one.
        QVERIFY(waitUntil([&] { return returned == 2; }));
        QVERIFY(!result.isValid());
    }

    void redirectChainStopsAtTheLimit() {
        int asked = 0;
        QStackedWidget stack;
        // Every location sends on to the next one: a loop the router must cut.
        Router router(&stack, appRoutes(),
                      [&asked](const Location &l) -> QCoro::Task<std::optional<QString>> {
                          ++asked;
                          // Never answers nullopt, so no location is ever accepted: "/a" leads to
                          // "/ax", then "/axx", and so on.
                          co_return l.path + u"x"_s;
                      });
        QVERIFY(finish(router.go(u"/a"_s)));
        // The redirect is asked once more than the limit: with a limit of 5 it would be asked 6
        // times, and the last answer ends in the error page instead of another hop.
        QCOMPARE(asked, Router::kRedirectLimit + 1);
        QVERIFY(qobject_cast<ErrorPage *>(router.currentScreen()));
    }

    void laterNavigationWins() {
        installRecordingStore({{u"read_rules"_s, u"true"_s}});
        QStackedWidget stack;
        Router router(&stack, appRoutes(), rulesRedirect);
        auto first = router.go(u"/index"_s);
        auto second = router.go(u"/way/get?id=1"_s);
        // The overtaken navigation must still finish, or whoever awaits it would hang; it just may
        // not leave its screen behind.
        QVERIFY(finish(std::move(first)));
        QVERIFY(finish(std::move(second)));
        QCOMPARE(router.stackLocations(), QStringList{u"/way/get?id=1"_s});
    }

    void rootStartsOnRulesAndAcceptingOpensIndex() {
        // The store starts empty, so opening "/" lands on the rules.
        auto *store = installRecordingStore();
        Main root;
        root.resize(800, 600);
        QVERIFY(finish(root.start(u"/"_s)));
        QVERIFY(root.started());
        auto *rules = qobject_cast<RulesWidget *>(root.router()->currentScreen());
        QVERIFY(rules);
        // Both consents are set before accept() is called.
        rules->setUELA(true);
        rules->setPolicy(true);
        QVERIFY(finish(rules->accept()));
        // Waited for separately, as the end of accept() is not taken to mean that the navigation
        // has ended too.
        QVERIFY(waitUntil([&] { return root.router()->currentLocation() == u"/index"; }));
        // Must be exactly "true": the table above shows that "True" or an empty value would lead
        // back to the rules at the next start.
        QCOMPARE(store->values.value(u"read_rules"_s), u"true"_s);
        QCOMPARE(screenKind(root.router()->currentScreen()), u"Index"_s);
    }
};

LORVANS_TEST_MAIN(RouterTest)
#include "tst_router.moc"
