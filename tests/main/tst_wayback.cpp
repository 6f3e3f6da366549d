// No dead ends: every route of the table and every screen the app pushes without a
// route is left by each way back (the title bar's arrow, Escape, Alt+Left, the mouse's
// back button), whether it was pushed over the main screen or opened as the first
// screen; the main screen and the rules gate have none. The keyboard goes back to where
// it was when a pushed screen closes.

#include "ApiFixture.h"
#include "ScreenTest.h"
#include "TestMain.h"
#include "TestSupport.h"

#include "main/Main.h"
#include "main/Router.h"
#include "pages/account/ForgotPassword.h"
#include "pages/account/ForgotVerifyPage.h"
#include "pages/account/Login.h"
#include "pages/account/UpdatePassword.h"
#include "pages/common/NotBuiltPage.h"
#include "pages/common/ShopPages.h"
#include "pages/common/StaticPages.h"
#include "pages/common/UploadPages.h"
#include "pages/index/Index.h"
#include "pages/map/MapModule.h"
#include "pages/moderation/ComplainPage.h"
#include "pages/moderation/HiddenDataPage.h"
#include "pages/place/AddMap.h"
#include "pages/profile/ChangeProfilePage.h"
#include "pages/profile/InfoPage.h"
#include "pages/profile/Settings.h"
#include "pages/projects/AddProjectPage.h"
#include "pages/search/SearchModule.h"
#include "records/RawItem.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using TestSupport::ScriptedAnswer;
using TestSupport::waitUntil;

namespace {

enum class Way { Arrow, Escape, AltLeft, MouseBack };

// How a screen comes up: a location (pushed, or gone to as the first screen), or a screen
// pushed the way the app pushes it.
struct Opener {
    QString location;
    std::function<void()> push;
};

Opener route(const QString &location) {
    return {location, {}};
}
Opener screen(std::function<void()> push) {
    return {{}, std::move(push)};
}
Opener pushed(std::function<QWidget *()> make, const QString &name) {
    return screen([make = std::move(make), name] { Router::instance()->pushScreen(make(), name); });
}

bool visible(QWidget *w) {
    return w && w->isVisible();
}

} // namespace

Q_DECLARE_METATYPE(Way)
Q_DECLARE_METATYPE(Opener)

class WayBackTest : public ScreenTest {
    Q_OBJECT

    std::unique_ptr<Main> m_root;

    Router *router() const { return m_root->router(); }

    // The main screen, then what the case opens (pushed over it, or in its place).
    QWidget *open(const Opener &opener, bool first) {
        m_root = std::make_unique<Main>();
        m_root->resize(1000, 700);
        m_root->show();
        m_root->activateWindow();
        if (!QTest::qWaitForWindowActive(m_root.get()))
            return nullptr;
        const QString start = first && !opener.location.isEmpty() ? opener.location : u"/"_s;
        m_root->start(start);
        if (!waitUntil([&] { return m_root->started(); }))
            return nullptr;
        if (!first) {
            if (!opener.location.isEmpty())
                router()->push(opener.location);
            else
                opener.push();
            if (!waitUntil([&] { return router()->depth() == 2; }))
                return nullptr;
        }
        return router()->currentScreen();
    }

    // The arrow of the title bar, or the cross of the full-window editors.
    static QAbstractButton *arrow(QWidget *screen) {
        for (const QString &name : {u"backButton"_s, u"closePicker"_s, u"closeAddProject"_s}) {
            auto *button = screen->findChild<QAbstractButton *>(name);
            if (visible(button))
                return button;
        }
        return nullptr;
    }

    static void take(Way way, QWidget *screen) {
        QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : screen;
        switch (way) {
        case Way::Arrow:
            QVERIFY2(arrow(screen), "no back arrow");
            arrow(screen)->click();
            break;
        case Way::Escape:
            QTest::keyClick(focus, Qt::Key_Escape);
            break;
        case Way::AltLeft:
            QTest::keyClick(focus, Qt::Key_Left, Qt::AltModifier);
            break;
        case Way::MouseBack: {
            // Whatever lies under the pointer in the middle of the screen.
            const QPoint middle = screen->rect().center();
            QWidget *under = screen->childAt(middle);
            QWidget *target = under ? under : screen;
            QTest::mouseClick(target, Qt::BackButton, {}, target->mapFrom(screen, middle));
            break;
        }
        }
    }

    static void addWays(const QString &name, const Opener &opener) {
        const QList<std::pair<QString, Way>> ways = {{u"arrow"_s, Way::Arrow},
                                                     {u"Escape"_s, Way::Escape},
                                                     {u"Alt+Left"_s, Way::AltLeft},
                                                     {u"mouse back"_s, Way::MouseBack}};
        for (const auto &[wayName, way] : ways)
            QTest::newRow(qPrintable(name + u", "_s + wayName)) << QVariant::fromValue(opener) << way;
    }

public:
    WayBackTest()
        : ScreenTest({.server = Server::Scripted, .language = u"ru"_s, .quietFeed = true}) {}

private slots:
    void init() {
        ScreenTest::init();
        TestSupport::installRecordingStore({{u"read_rules"_s, u"true"_s}, {u"language_code"_s, u"en"_s}});
    }
    void cleanup() {
        m_root.reset();
        ScreenTest::cleanup();
    }

    // Every route but the main screen's and the rules', pushed over the main screen or
    // opened as the first screen, and every screen pushed without a route.
    void everyScreenIsLeft_data() {
        QTest::addColumn<QVariant>("opener");
        QTest::addColumn<Way>("way");
        for (const QString &location :
             {u"/user/verify"_s, u"/user/login"_s, u"/register"_s, u"/user/profile?id=5"_s,
              u"/way/get?id=7"_s, u"/map/pick"_s, u"/project/get?project_id=3"_s, u"/nowhere"_s})
            addWays(location, route(location));
        addWays(u"upload form"_s, screen([] { openUploadForm(); }));
        addWays(u"edit form"_s, screen([] { openChangePage(u"way-1"_s); }));
        addWays(u"a screen not built yet"_s,
                screen([] { pushNotBuilt(u"Later"_s, u"Not built"_s, u"later"_s); }));
        addWays(u"raw upload"_s, screen([] { openUploadRaw(); }));
        addWays(u"missing raw files"_s, screen([] { openRawMissingFiles({}); }));
        addWays(u"library"_s, screen([] { openLibrary(); }));
        addWays(u"file description"_s, screen([] { openRawFileInfo(u"----"_s); }));
        addWays(u"cart"_s, screen([] { openCart(); }));
        addWays(u"payment order"_s, screen([] { openOrder(); }));
        addWays(u"payment"_s, screen([] { openPayment(u"order-1"_s); }));
        addWays(u"forgotten password"_s, pushed([] { return new ForgotPassword; }, u"ForgotPassword"_s));
        addWays(u"recovery code"_s,
                pushed([] { return new ForgotVerifyPage(u"a@b.c"_s); }, u"ForgotVerifyPage"_s));
        addWays(u"new password"_s, pushed([] { return new UpdatePassword(u"t"_s); }, u"UpdatePassword"_s));
        addWays(u"information"_s, screen([] { InfoPage::open(); }));
        addWays(u"settings"_s, screen([] { Settings::open(); }));
        addWays(u"profile editing"_s, pushed([] { return new ChangeProfilePage; }, u"ChangeProfilePage"_s));
        addWays(u"static page"_s, screen([] { openStaticPage(u"4"_s); }));
        addWays(u"content management"_s, screen([] { openHiddenDataPage(u"7"_s); }));
        addWays(u"complaint"_s, pushed([] { return new ComplainPage(u"7"_s); }, u"ComplainPage"_s));
        addWays(u"new project"_s, pushed([] { return new AddProjectPage; }, u"AddProjectPage"_s));
        addWays(u"surroundings map"_s,
                pushed([] { return new MapModule(u"POINT (30.3 59.9)"_s); }, u"MapModule"_s));
        addWays(u"user's map"_s, pushed([] { return new MapModule(std::nullopt, u"5"_s); }, u"MapModule"_s));
        addWays(u"tag search"_s, pushed([] { return new SearchModule(u"Rain"_s); }, u"search"_s));
    }
    void everyScreenIsLeft() {
        QFETCH(QVariant, opener);
        QFETCH(Way, way);
        const Opener how = opener.value<Opener>();
        // Pushed over the main screen: back pops to it.
        QWidget *top = open(how, false);
        QVERIFY(top);
        take(way, top);
        QVERIFY2(waitUntil([&] { return router()->depth() == 1; }),
                 qPrintable(u"still on "_s + router()->currentLocation()));
        QVERIFY(qobject_cast<Index *>(router()->currentScreen()));
        // The first screen of the window (a location opened directly): back goes to the
        // main screen.
        if (how.location.isEmpty())
            return;
        top = open(how, true);
        QVERIFY(top);
        QCOMPARE(router()->depth(), 1);
        take(way, top);
        QVERIFY2(waitUntil([&] { return qobject_cast<Index *>(router()->currentScreen()); }),
                 qPrintable(u"still on "_s + router()->currentLocation()));
        QCOMPARE(router()->currentLocation(), u"/"_s);
    }

    // The main screen and the rules gate lead nowhere back: no arrow, and the keys and the
    // mouse button leave them standing.
    void rootsHaveNoWayBack_data() {
        QTest::addColumn<QString>("location");
        QTest::newRow("/") << u"/"_s;
        QTest::newRow("/index") << u"/index"_s;
        QTest::newRow("/rules") << u"/rules"_s;
    }
    void rootsHaveNoWayBack() {
        QFETCH(QString, location);
        QWidget *top = open(route(location), true);
        QVERIFY(top);
        QVERIFY(!router()->hasWayBack());
        QVERIFY(!arrow(top));
        for (Way way : {Way::Escape, Way::AltLeft, Way::MouseBack})
            take(way, top);
        TestSupport::expectQuiet(100);
        QCOMPARE(router()->currentScreen(), top);
        QCOMPARE(router()->currentLocation(), location);
    }

    // The feed sends an unconfirmed account to verification over the main screen, so the
    // user can go back to browsing.
    void verificationFromTheFeedLeadsBack() {
        m_server.always(u"/api/way/all"_s,
                        ScriptedAnswer::json(200, QJsonObject{{u"data"_s, QJsonArray{}},
                                                              {u"log"_s, QString()},
                                                              {u"pages"_s, 1},
                                                              {u"verify_email"_s, false}}));
        QVERIFY(open(route(u"/index"_s), true));
        QVERIFY(waitUntil([&] { return router()->currentLocation() == u"/user/verify"_s; }));
        QCOMPARE(router()->stackLocations(), (QStringList{u"/index"_s, u"/user/verify"_s}));
        take(Way::Escape, router()->currentScreen());
        QVERIFY(waitUntil([&] { return router()->depth() == 1; }));
        QCOMPARE(router()->currentLocation(), u"/index"_s);
        TestSupport::expectQuiet(200);
        QCOMPARE(router()->depth(), 1); // not sent there again until the feed asks again
    }

    // Closing a pushed screen gives the keyboard back to the field that had it below.
    void keyboardReturnsWhereItWas() {
        QWidget *login = open(route(u"/user/login"_s), true);
        QVERIFY(login);
        auto *pass = login->findChild<QWidget *>(u"passField"_s)->findChild<QLineEdit *>();
        pass->setFocus();
        QVERIFY(waitUntil([&] { return pass->hasFocus(); }));
        router()->push(u"/register"_s);
        QVERIFY(waitUntil([&] { return router()->depth() == 2; }));
        // The new screen's first field has the keyboard.
        QWidget *registration = router()->currentScreen();
        QCOMPARE(QApplication::focusWidget(),
                 registration->findChild<QWidget *>(u"loginField"_s)->findChild<QLineEdit *>());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return router()->depth() == 1; }));
        QVERIFY(waitUntil([&] { return pass->hasFocus(); }));
    }
};

LORVANS_TEST_MAIN(WayBackTest)
#include "tst_wayback.moc"
