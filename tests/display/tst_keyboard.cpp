// The keyboard as a user meets it: the program's own window (the host's, with the
// application library in it) on a real X display under a window manager, which
// activates the window and its dialogs; keys are typed into the X server with xdotool,
// so they reach whatever the window really has focused. Offscreen, nothing is ever
// activated and these faults do not show.

#include "ApiFixture.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "engine_client.h"
#include "engine_window.h"

#include "classes/Dialogs.h"
#include "facilities/Facilities.h"
#include "facilities/ShareSheet.h"
#include "main/Main.h"
#include "main/Router.h"
#include "pages/account/ForgotPassword.h"
#include "pages/account/Register.h"
#include "pages/account/UpdatePassword.h"
#include "pages/account/VerifyPage.h"
#include "pages/account/widgets/CodeInput.h"
#include "pages/home/HomeModule.h"
#include "pages/home/HomeModuleState.h"
#include "pages/index/Index.h"
#include "pages/map/MapModule.h"
#include "pages/map/widgets/PlaceSearchBar.h"
#include "pages/search/SearchModule.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

using namespace Qt::StringLiterals;
using TestSupport::ScriptedAnswer;
using TestSupport::waitUntil;

namespace {

const QString kData = QStringLiteral(LORVANS_BINARY_DIR "/bin/data");

// Keys into the X server, as a keyboard sends them; the event loop runs meanwhile.
bool xdotool(const QStringList &args) {
    QProcess p;
    p.start(u"xdotool"_s, args);
    if (!waitUntil([&] { return p.state() == QProcess::NotRunning; }, 20000))
        return false;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}
bool type(const QString &text) {
    return xdotool({u"type"_s, u"--delay"_s, u"40"_s, u"--"_s, text});
}
bool key(const QString &keys) {
    return xdotool({u"key"_s, u"--delay"_s, u"40"_s, keys});
}

// A window manager announces itself on the root window.
bool windowManagerRuns() {
    QProcess p;
    p.start(u"xprop"_s, {u"-root"_s, u"_NET_SUPPORTING_WM_CHECK"_s});
    return p.waitForFinished(10000) && p.readAllStandardOutput().contains("window id");
}

// The program's main window with the real application library, opened on a location.
struct Program {
    EngineProject project{kData};
    EngineClient client{project};
    std::unique_ptr<EngineWindow> window;

    QWidget *host() const { return window ? window->getHandle() : nullptr; }
    Main *root() const { return qobject_cast<Main *>(client.api()->controllerView(window->controller())); }
    Router *router() const { return root()->router(); }
    template <typename T> T *top() const { return qobject_cast<T *>(router()->currentScreen()); }

    bool open(const QString &location) {
        qputenv("LORVANS_START_LOCATION", location.toUtf8());
        if (!client.api())
            return false;
        window = std::make_unique<EngineWindow>(client, client.createEngine());
        if (!window->create(u"lorvans"_s, {10, 10}, {1000, 700}))
            return false;
        // Shown after the first screen stood; the window manager then activates it.
        return waitUntil([&] { return host() && host()->isVisible(); }, 20000) &&
               waitUntil([&] { return QApplication::activeWindow() == host(); }, 10000);
    }
    ~Program() {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QLineEdit *lineEdit(QWidget *in, const QString &name) {
    QWidget *w = in->findChild<QWidget *>(name);
    return w ? w->findChild<QLineEdit *>() : nullptr;
}

} // namespace

class KeyboardTest : public QObject {
    Q_OBJECT

    TestSupport::ScriptedServer m_server;
    QTemporaryDir m_dir;

private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
        // The manager starts beside the test; on a loaded machine it may come a little later.
        QVERIFY2(TestSupport::waitUntil([] { return windowManagerRuns(); }, 60000),
                 "no window manager on the display (the test runs under scripts/with-wm)");
        QVERIFY2(!QStandardPaths::findExecutable(u"xdotool"_s).isEmpty(),
                 "xdotool is missing (scripts/setup)");
        QVERIFY(m_dir.isValid());
        QVERIFY(m_server.listen());
    }
    void init() {
        // Rules accepted, English; a fresh store file for each case.
        const QString settings =
            m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction()) + u".json"_s);
        QFile f(settings);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(R"({"read_rules": "true", "language_code": "en"})");
        f.close();
        qputenv("LORVANS_SETTINGS_FILE", settings.toUtf8());
        ApiFixture::resetServer(m_server);
        ApiFixture::quietFeed(m_server);
    }

    // The window opens on the sign-in form and the user types at once.
    void signInByKeyboard() {
        m_server.always(u"/api/user/login"_s, ScriptedAnswer::json(400, QJsonObject{{u"info"_s, u"no"_s}}));
        Program program;
        QVERIFY(program.open(u"/user/login"_s));
        QVERIFY(type(u"demo"_s));
        QVERIFY(key(u"Tab"_s));
        QVERIFY(type(u"demo123"_s));
        QVERIFY(key(u"Return"_s));
        QVERIFY(waitUntil([&] { return !m_server.requests(u"/api/user/login"_s).isEmpty(); }, 10000));
        const QJsonObject body = m_server.requests(u"/api/user/login"_s).first().json().toObject();
        QCOMPARE(body.value(u"username"_s).toString(), u"demo"_s);
        QCOMPARE(body.value(u"password"_s).toString(), u"demo123"_s);
    }

    // Every screen whose first field waits for typing has the keyboard there when it comes
    // up: opened as the window's first screen, pushed, or chosen in the navigation.
    void firstFieldTakesTheKeyboard_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<int>(
            "how"); // 0: the first screen; 1: pushed over it; 2: Ctrl+<n> in the main screen
        QTest::addColumn<QString>("what");
        QTest::newRow("registration") << u"/register"_s << 0 << u"register"_s;
        QTest::newRow("verification code") << u"/user/verify"_s << 0 << u"verify"_s;
        QTest::newRow("forgotten password") << u"/user/login"_s << 1 << u"forgot"_s;
        QTest::newRow("new password") << u"/user/login"_s << 1 << u"update"_s;
        QTest::newRow("search box") << u"/index"_s << 2 << u"search"_s;
        QTest::newRow("place search") << u"/index"_s << 2 << u"map"_s;
    }
    void firstFieldTakesTheKeyboard() {
        QFETCH(QString, location);
        QFETCH(int, how);
        QFETCH(QString, what);
        m_server.always(u"/api/user/verify"_s,
                        ScriptedAnswer::json(200, QJsonObject{{u"email"_s, u"t***@example.com"_s}}));
        Program program;
        QVERIFY(program.open(location));
        if (how == 1) {
            QWidget *screen = what == u"forgot" ? static_cast<QWidget *>(new ForgotPassword)
                                                : static_cast<QWidget *>(new UpdatePassword(u"t"_s));
            program.router()->pushScreen(screen, what);
            QVERIFY(waitUntil([&] { return program.router()->currentScreen() == screen; }));
        } else if (how == 2) {
            QVERIFY(program.top<Index>());
            QVERIFY(key(what == u"search" ? u"ctrl+4"_s : u"ctrl+3"_s));
        }
        std::function<QString()> typed;
        if (what == u"register") {
            QLineEdit *field = lineEdit(program.top<Register>(), u"loginField"_s);
            QVERIFY(field);
            typed = [field] { return field->text(); };
        } else if (what == u"verify") {
            auto *page = program.top<VerifyPage>();
            QVERIFY(page);
            QVERIFY(waitUntil([&] { return page->codeInput()->isVisible(); }, 10000));
            typed = [page] { return page->codeInput()->code(); };
        } else if (what == u"forgot" || what == u"update") {
            QLineEdit *field = lineEdit(program.router()->currentScreen(),
                                        what == u"forgot" ? u"mailField"_s : u"passField"_s);
            QVERIFY(field);
            typed = [field] { return field->text(); };
        } else if (what == u"search") {
            Index *index = program.top<Index>();
            QVERIFY(waitUntil([&] { return qobject_cast<SearchModule *>(index->currentModule()); }));
            QLineEdit *field = qobject_cast<SearchModule *>(index->currentModule())->searchField();
            typed = [field] { return field->text(); };
        } else {
            Index *index = program.top<Index>();
            QVERIFY(waitUntil([&] { return qobject_cast<MapModule *>(index->currentModule()); }));
            QLineEdit *field = qobject_cast<MapModule *>(index->currentModule())->searchBar()->lineEdit();
            typed = [field] { return field->text(); };
        }
        QVERIFY(type(u"123"_s));
        QVERIFY2(waitUntil([&] { return typed() == u"123"_s; }, 5000),
                 qPrintable(u"typed into %1, the field holds \"%2\""_s.arg(
                     QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : u"nothing"_s,
                     typed())));
    }

    // A dialog or pop-up closed from the keyboard gives the keyboard back where it was: the
    // field goes on taking the text, Escape and shortcuts reach the screen again.
    void dialogGivesTheKeyboardBack_data() {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("confirmation") << u"confirm"_s;
        QTest::newRow("share sheet") << u"share"_s;
        QTest::newRow("country list") << u"country"_s;
        QTest::newRow("feed filter") << u"filter"_s;
    }
    void dialogGivesTheKeyboardBack() {
        QFETCH(QString, dialog);
        Program program;
        if (dialog == u"filter") {
            // The feed's filter over the main screen; then Ctrl+3 must reach the main screen.
            QVERIFY(program.open(u"/index"_s));
            auto *feed = qobject_cast<HomeModule *>(program.top<Index>()->currentModule());
            QVERIFY(feed);
            feed->filterButton()->click();
        } else {
            // Over the registration form pushed on the sign-in form, with text begun.
            QVERIFY(program.open(u"/user/login"_s));
            program.router()->push(u"/register"_s);
            QVERIFY(waitUntil([&] { return program.top<Register>(); }));
            QVERIFY(type(u"ab"_s));
            if (dialog == u"confirm") {
                openDialog(
                    program.top<Register>(), u"Sure?"_s, [] {}, u"Title"_s);
            } else if (dialog == u"share") {
                Facilities::shareSheet().share(u"https://example.com/x"_s);
            } else {
                program.top<Register>()->findChild<QComboBox *>()->setFocus();
                QVERIFY(key(u"alt+Down"_s));
            }
        }
        QPointer<QWidget> before = program.host()->focusWidget();
        QVERIFY(waitUntil(
            [&] {
                QWidget *active = QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                                                    : QApplication::activeWindow();
                return active && active != program.host() && active->isVisible();
            },
            10000));
        QVERIFY(key(u"Escape"_s));
        QVERIFY(waitUntil(
            [&] {
                return !QApplication::activePopupWidget() && QApplication::activeWindow() == program.host();
            },
            10000));
        QVERIFY2(waitUntil([&] { return QApplication::focusWidget() == before; }),
                 qPrintable(u"the keyboard is at %1, was at %2"_s.arg(
                     QApplication::focusWidget()
                         ? QApplication::focusWidget()->objectName() +
                               QString::fromLatin1(QApplication::focusWidget()->metaObject()->className())
                         : u"nothing"_s,
                     before ? before->objectName() + QString::fromLatin1(before->metaObject()->className())
                            : u"nothing"_s)));
        if (dialog == u"filter") {
            QVERIFY(key(u"ctrl+3"_s));
            QVERIFY(
                waitUntil([&] { return qobject_cast<MapModule *>(program.top<Index>()->currentModule()); }));
            return;
        }
        if (dialog != u"country") {
            QLineEdit *field = lineEdit(program.top<Register>(), u"loginField"_s);
            QVERIFY(type(u"cd"_s));
            QVERIFY2(waitUntil([&] { return field->text() == u"abcd"_s; }),
                     qPrintable(u"the field holds \"%1\""_s.arg(field->text())));
        }
        QVERIFY(key(u"Escape"_s));
        QVERIFY(waitUntil([&] { return program.router()->depth() == 1; }));
        QCOMPARE(program.router()->currentLocation(), u"/user/login"_s);
    }
};

LORVANS_TEST_MAIN(KeyboardTest)
#include "tst_keyboard.moc"
