// Every screen as assistive technology sees it: each route of the table and each screen the
// routes and the openers push, against the emulator's demo data, signed out and signed in,
// in both languages. Through Qt's accessibility interfaces, a focusable or clickable element
// must have a name, and a decorative picture must stay silent. With the keyboard, Tab from the
// first control must reach every control that takes Tab and come back around to the first.

#include "Emulator.h"
#include "ScreenTest.h"
#include "TestMain.h"
#include "TestSupport.h"

#include "common/Debounce.h"
#include "generated/S.h"
#include "main/LocaleProvider.h"
#include "main/Main.h"
#include "main/Router.h"
#include "main/Routes.h"
#include "map/TileMapView.h"
#include "pages/account/ForgotPassword.h"
#include "pages/account/UpdatePassword.h"
#include "pages/common/ShopPages.h"
#include "pages/common/StaticPages.h"
#include "pages/common/UploadPages.h"
#include "pages/home/HomeFilterDialog.h"
#include "pages/home/HomeModule.h"
#include "pages/home/HomeModuleState.h"
#include "pages/index/Index.h"
#include "pages/map/MapModule.h"
#include "pages/map/MapModuleState.h"
#include "pages/map/PlaceSearch.h"
#include "pages/map/widgets/MarkerLayer.h"
#include "pages/map/widgets/PlaceSearchBar.h"
#include "pages/moderation/ComplainPage.h"
#include "pages/moderation/HiddenDataPage.h"
#include "pages/profile/ChangeProfilePage.h"
#include "pages/profile/InfoPage.h"
#include "pages/profile/Settings.h"
#include "pages/projects/AddProjectPage.h"
#include "pages/search/SearchModule.h"
#include "pages/upload/ChangePage.h"
#include "records/RawItem.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTest>
#include <functional>

using namespace Qt::StringLiterals;
using TestSupport::waitUntil;

namespace {
namespace LORVANS_UNITY_ID {

QString describe(const QObject *o) {
    if (!o)
        return u"(no object)"_s;
    QString path;
    for (const QObject *p = o; p && path.size() < 300; p = p->parent()) {
        const QString step = QString::fromLatin1(p->metaObject()->className()) +
                             (p->objectName().isEmpty() ? QString() : u'#' + p->objectName());
        path = path.isEmpty() ? step : step + u" > " + path;
        if (p->isWidgetType() && static_cast<const QWidget *>(p)->isWindow())
            break;
    }
    return path;
}

bool pressable(QAccessibleInterface *iface) {
    QAccessibleActionInterface *actions = iface->actionInterface();
    if (!actions)
        return false;
    const QStringList names = actions->actionNames();
    return names.contains(QAccessibleActionInterface::pressAction()) ||
           names.contains(QAccessibleActionInterface::toggleAction()) ||
           names.contains(QAccessibleActionInterface::showMenuAction());
}

// The named painted items met (tiles, markers), so the walk shows it looked inside the grids
// and the maps.
int namedItems = 0;
int namedMarkers = 0;

// Walks the accessible tree under one interface; every fault goes into faults.
void judgeTree(QAccessibleInterface *iface, const QString &place, QStringList &faults, int depth = 0) {
    if (!iface || !iface->isValid() || depth > 60)
        return;
    const QAccessible::State state = iface->state();
    if (state.invisible)
        return;
    const QString name = iface->text(QAccessible::Name).trimmed();
    const QAccessible::Role role = iface->role();
    const bool interactive = state.focusable || pressable(iface);
    auto where = [&] {
        QObject *o = iface->object();
        QString at = describe(o);
        if (!o && iface->parent())
            at = describe(iface->parent()->object()) + u" > item";
        return u"%1: %2 (role 0x%3)"_s.arg(place, at, QString::number(int(role), 16));
    };
    if (role == QAccessible::Graphic && (state.focusable || pressable(iface)))
        faults << where() + u": a picture that takes the keyboard or a click"_s;
    else if (interactive && !state.disabled && name.isEmpty())
        faults << where() + u": no name"_s;
    if (!iface->object() && role == QAccessible::ListItem && !name.isEmpty())
        ++namedItems;
    if (!iface->object() && role == QAccessible::Button && !name.isEmpty())
        ++namedMarkers;
    for (int i = 0; i < iface->childCount(); ++i)
        judgeTree(iface->child(i), place, faults, depth + 1);
}

// The widgets of a window Tab should stop at, in no particular order.
QList<QWidget *> tabStops(QWidget *window) {
    QList<QWidget *> out;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (w->window() != window || !w->isVisible() || !w->isEnabled() || w->focusProxy())
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus)
            out << w;
    }
    return out;
}

// Every accessible name under an interface.
void collectNames(QAccessibleInterface *iface, QStringList &out, int depth = 0) {
    if (!iface || !iface->isValid() || depth > 60 || iface->state().invisible)
        return;
    out << iface->text(QAccessible::Name).trimmed();
    for (int i = 0; i < iface->childCount(); ++i)
        collectNames(iface->child(i), out, depth + 1);
}

// The tables' English texts whose Russian differs, cut at their first placeholder.
QSet<QString> englishOnly() {
    auto load = [](const char *name) {
        QFile f(QStringLiteral(LORVANS_SOURCE_DIR "/app/generated/") + QLatin1String(name));
        f.open(QIODevice::ReadOnly);
        return QJsonDocument::fromJson(f.readAll()).object();
    };
    const QJsonObject en = load("messages_en.json");
    const QJsonObject ru = load("messages_ru.json");
    QSet<QString> out;
    for (auto it = en.begin(); it != en.end(); ++it) {
        if (!it.value().isString())
            continue;
        QString e = it.value().toString();
        QString r = ru.value(it.key()).toString();
        e = e.left(e.indexOf(u'{')).trimmed();
        r = r.left(r.indexOf(u'{')).trimmed();
        if (e.size() > 2 && e != r)
            out.insert(e);
    }
    return out;
}

} // namespace LORVANS_UNITY_ID
} // namespace

namespace W = LORVANS_UNITY_ID;

class A11yWalkTest : public ScreenTest {
    Q_OBJECT

    std::unique_ptr<Main> m_root;
    QString m_token;
    QString m_wayId;    // a way of another author
    QString m_ownWayId; // a way of the signed-in demo user
    QString m_authorId;
    QString m_projectId;
    QStringList m_faults;
    QSet<QString> m_visited;

    QJsonValue call(const QByteArray &method, const QString &path, const QJsonValue &body = {}) {
        return m_emulator.call(method, path, body, m_token).body;
    }

    void startApp(const QString &language, bool signedIn) {
        m_root.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_token = signedIn ? m_emulator.signIn(u"demo"_s, u"demo123"_s) : QString();
        QHash<QString, QString> settings{{u"read_rules"_s, u"true"_s}, {u"language_code"_s, language}};
        if (signedIn)
            settings.insert(u"token"_s, m_token);
        TestSupport::installRecordingStore(settings);
        m_root = std::make_unique<Main>();
        m_root->resize(1280, 720);
        m_root->show();
        LocaleProvider::shared().setLocale(language);
        QVERIFY(waitUntil([&] { return S::defaultLocale() == language; }));
    }

    bool settle(const std::function<bool(QWidget *)> &isWanted) {
        return TestSupport::settledOn(*m_root, isWanted);
    }

    // Tab from the first stop of the window's focus chain: every stop is reached, and the
    // first comes back.
    void judgeFocusChain(QWidget *window, const QString &place) {
        const QList<QWidget *> stops = W::tabStops(window);
        if (stops.isEmpty())
            return;
        QWidget *first = nullptr;
        for (QWidget *w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain()) {
            if (stops.contains(w)) {
                first = w;
                break;
            }
        }
        if (!first) {
            m_faults << u"%1: no stop in the focus chain"_s.arg(place);
            return;
        }
        QApplication::setActiveWindow(window);
        first->setFocus(Qt::TabFocusReason);
        if (!waitUntil([&] { return QApplication::focusWidget() == first; }, 2000)) {
            m_faults << u"%1: %2 does not take the keyboard"_s.arg(place, W::describe(first));
            return;
        }
        QSet<QWidget *> reached{first};
        // Views that hold links take a Tab per link before they let go; none holds this many.
        const int budget = int(stops.size()) * 2 + 60;
        bool around = false;
        for (int i = 0; i < budget; ++i) {
            QWidget *at = QApplication::focusWidget();
            if (!at) {
                m_faults << u"%1: the keyboard went nowhere after %2 Tabs"_s.arg(place).arg(i);
                return;
            }
            QTest::keyClick(at, Qt::Key_Tab);
            QWidget *now = QApplication::focusWidget();
            if (qEnvironmentVariableIsSet("A11Y_TRACE"))
                qWarning("trace %s: %s", qUtf8Printable(place), qUtf8Printable(W::describe(now)));
            if (now == first) {
                around = true;
                break;
            }
            if (now)
                reached.insert(now);
        }
        if (!around)
            m_faults << u"%1: Tab does not come back to %2 (kept at %3)"_s.arg(
                place, W::describe(first), W::describe(QApplication::focusWidget()));
        // One stop stands for its group: the buttons of an exclusive group (the arrows move
        // between them) and the parts of a control whose keyboard goes to one part first
        // (the code cells).
        auto standsFor = [&reached](QWidget *w) {
            if (reached.contains(w))
                return true;
            if (auto *button = qobject_cast<QAbstractButton *>(w)) {
                if (QButtonGroup *group = button->group(); group && group->exclusive()) {
                    for (QAbstractButton *other : group->buttons()) {
                        if (reached.contains(other))
                            return true;
                    }
                }
            }
            QWidget *parent = w->parentWidget();
            return parent && parent->focusProxy() && reached.contains(parent->focusProxy());
        };
        for (QWidget *w : stops) {
            if (!standsFor(w))
                m_faults << u"%1: Tab never reaches %2"_s.arg(place, W::describe(w));
        }
    }

    void judge(const QString &place) {
        m_visited.insert(place);
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (!top->isVisible())
                continue;
            W::judgeTree(QAccessible::queryAccessibleInterface(top), place, m_faults);
        }
        QWidget *window = m_root.get();
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->isVisible() && qobject_cast<QDialog *>(top))
                window = top; // a dialog over the window holds the keyboard
        }
        judgeFocusChain(window, place);
    }

    void visit(const QString &location, const std::function<bool(QWidget *)> &isWanted) {
        m_root->router()->go(location);
        if (!settle(isWanted))
            m_faults << u"%1: did not settle"_s.arg(location);
        judge(location);
    }

    void push(QWidget *screen, const QString &name, const std::function<bool()> &ready = {}) {
        m_root->router()->pushScreen(screen, name);
        QPointer<QWidget> wanted(screen);
        if (!settle([&](QWidget *top) { return top == wanted; }) || (ready && !waitUntil(ready, 20000)))
            m_faults << u"%1: did not settle"_s.arg(name);
        judge(name);
        m_root->router()->pop();
    }

    // A screen an opener pushes; the opener's task is left to end when the screen pops.
    void opened(const std::function<void()> &open, const char *screenClass) {
        const QString name = QString::fromLatin1(screenClass);
        open();
        if (!settle([screenClass](QWidget *w) { return w->inherits(screenClass); }))
            m_faults << u"%1: did not settle"_s.arg(name);
        judge(name);
        m_root->router()->pop();
        QVERIFY(waitUntil([&] { return !m_root->router()->currentScreen()->inherits(screenClass); }));
    }

    // The main screen's map with its markers, then the place search's results.
    void judgePlaceResults(MapModule *module) {
        QVERIFY(module);
        if (!waitUntil([&] { return !module->markerLayer()->markers().isEmpty(); }))
            m_faults << u"module 2: no markers came"_s;
        judge(u"map markers"_s);
        QLineEdit *edit = module->searchBar()->lineEdit();
        edit->setFocus();
        QTest::keyClicks(edit, u"Kazan"_s);
        module->state()->search()->timer()->fire();
        if (!waitUntil([&] { return !module->searchBar()->resultButtons().isEmpty(); }))
            m_faults << u"module 2: no place results came"_s;
        judge(u"place results"_s);
    }

    template <typename T> static std::function<bool(QWidget *)> is() {
        return [](QWidget *w) { return qobject_cast<T *>(w) != nullptr; };
    }

    static std::function<bool(QWidget *)> isClass(const char *name) {
        return [name](QWidget *w) { return w->inherits(name); };
    }

    void walkEveryScreen(bool signedIn) {
        visit(u"/rules"_s, isClass("RulesWidget"));
        visit(u"/user/login"_s, isClass("Login"));
        visit(u"/register"_s, isClass("Register"));
        visit(u"/user/verify"_s, isClass("VerifyPage"));
        visit(u"/info"_s, isClass("InfoPage"));
        visit(u"/map/pick"_s, isClass("AddMap"));
        auto wayShown = [](QWidget *w) {
            return w->inherits("WayPage") && w->findChild<QWidget *>(u"wayContent"_s);
        };
        visit(Locations::wayPage(m_wayId), wayShown);
        visit(Locations::wayPage(m_ownWayId), wayShown);
        visit(Locations::profile(m_authorId), isClass("SelectProfile"));
        visit(Locations::profile(u"-1"_s), isClass("SelectProfile"));
        if (signedIn)
            visit(Locations::project(m_projectId), isClass("ListLorvansInBookmark"));
        visit(u"/no/such/page"_s, [](QWidget *w) { return w->objectName() == u"errorPage"; });

        visit(u"/index"_s, is<Index>());
        auto *index = qobject_cast<Index *>(m_root->router()->currentScreen());
        QVERIFY(index);
        for (int module = 0; module < Index::ModuleCount; ++module) {
            index->select(module);
            if (!settle(
                    [index, module](QWidget *w) { return w == index && index->selectedIndex() == module; }))
                m_faults << u"module %1: did not settle"_s.arg(module);
            judge(u"module %1"_s.arg(module));
            if (module == 2)
                judgePlaceResults(qobject_cast<MapModule *>(index->currentModule()));
        }
        index->select(0);
        QVERIFY(settle(is<Index>()));
        auto *home = qobject_cast<HomeModule *>(index->currentModule());
        QVERIFY(home);
        QDialog *filter = home->openFilter();
        QVERIFY(waitUntil([&] { return filter->isVisible(); }));
        judge(u"home filter"_s);
        filter->reject();

        push(new HiddenDataPage(m_wayId), u"HiddenDataPage"_s);
        push(new ComplainPage(m_wayId), u"ComplainPage"_s);
        // A way's surroundings, once its markers stand on the map.
        auto *surroundings = new MapModule(u"55.75,37.61"_s);
        QPointer<TileMapView> map = surroundings->findChild<TileMapView *>();
        QVERIFY(map);
        push(surroundings, u"MapModule"_s, [map] { return map && !map->accessibleItems().isEmpty(); });
        push(new SearchModule(u"Moscow"_s), u"SearchModule"_s);
        push(new ForgotPassword, u"ForgotPassword"_s);
        push(new UpdatePassword(u"token"_s), u"UpdatePassword"_s);
        if (signedIn) {
            push(new Settings, u"Settings"_s);
            push(new ChangeProfilePage, u"ChangeProfilePage"_s);
            push(new AddProjectPage, u"AddProjectPage"_s);
            opened([] { openCart(); }, "CartPage");
            opened([] { openLibrary(); }, "PurchasedPage");
            opened([] { openUploadForm(); }, "UploadPage");
            opened([] { openUploadRaw(); }, "UploadRawPage");
            // The edit form once its rows stand (they come with the way's values).
            auto *edit = new ChangePage(m_ownWayId);
            QPointer<ChangePage> editing(edit);
            push(edit, u"ChangePage"_s, [editing] { return editing && editing->fields(); });
            // The order of what demo's cart holds.
            opened([] { openOrder(); }, "GetOrder");
            opened([] { openRawFileInfo(u"Front camera, 4K"_s); }, "OpenInfoRawFilePage");
            opened([] { openRawMissingFiles({}); }, "RawMissingFiles");
        }
        openStaticPage(u"3"_s);
        if (!settle(isClass("StaticPage")))
            m_faults << u"static page: did not settle"_s;
        judge(u"static page"_s);
        m_root->router()->pop();
    }

public:
    A11yWalkTest()
        : ScreenTest({.server = Server::Emulator, .language = u"en"_s}) {}

private slots:
    void initTestCase() {
        // Qt builds the accessibility tree only while something listens.
        QAccessible::setActive(true);
        ScreenTest::initTestCase();
        m_token = m_emulator.signIn(u"demo"_s, u"demo123"_s);
        QVERIFY(!m_token.isEmpty());
        const TestSupport::Emulator::FeedWays ways = m_emulator.feedWays(m_token);
        m_ownWayId = ways.ownWayId;
        m_wayId = ways.otherWayId;
        m_authorId = ways.otherAuthorId;
        QVERIFY(!m_ownWayId.isEmpty());
        QVERIFY(!m_wayId.isEmpty());
        m_projectId = m_emulator.addProjectWith(m_token, u"Trips"_s, m_wayId);
        QVERIFY(!m_projectId.isEmpty());
    }

    void cleanup() {
        m_root.reset();
        ScreenTest::cleanup();
    }

    // A language chosen in place (the sign-in form's switch) renames what a reader hears: no
    // name stays an English text of the tables.
    void namesFollowTheLanguage() {
        startApp(u"en"_s, false);
        const QSet<QString> english = W::englishOnly();
        for (const QString &location : {u"/user/login"_s, u"/index"_s}) {
            LocaleProvider::shared().setLocale(u"en"_s);
            QVERIFY(waitUntil([&] { return S::defaultLocale() == u"en"; }));
            m_root->router()->go(location);
            QVERIFY(settle([](QWidget *w) { return w->inherits("Login") || w->inherits("Index"); }));
            LocaleProvider::shared().setLocale(u"ru"_s);
            QVERIFY(waitUntil([&] { return S::defaultLocale() == u"ru"; }));
            QStringList names;
            W::collectNames(QAccessible::queryAccessibleInterface(m_root.get()), names);
            QStringList stale;
            for (const QString &name : std::as_const(names)) {
                for (const QString &e : english) {
                    if (name == e || (name.startsWith(e) && e.size() > 6))
                        stale << name;
                }
            }
            stale.removeDuplicates();
            QVERIFY2(stale.isEmpty(), qPrintable(location + u": "_s + stale.join(u" | "_s)));
        }
    }

    void everyScreenIsNamedAndReachable_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("en, signed out") << u"en"_s << false;
        QTest::newRow("en, signed in") << u"en"_s << true;
        QTest::newRow("ru, signed out") << u"ru"_s << false;
        QTest::newRow("ru, signed in") << u"ru"_s << true;
    }
    void everyScreenIsNamedAndReachable() {
        QFETCH(QString, language);
        QFETCH(bool, signedIn);
        m_faults.clear();
        m_visited.clear();
        W::namedItems = 0;
        W::namedMarkers = 0;
        startApp(language, signedIn);
        walkEveryScreen(signedIn);
        m_faults.removeDuplicates();
        // One line each: a failure message is cut short.
        for (const QString &fault : std::as_const(m_faults))
            qWarning("fault: %s", qUtf8Printable(fault));
        QVERIFY2(m_faults.isEmpty(), qPrintable(u"%1 faults, listed above"_s.arg(m_faults.size())));
        // The walk saw what it meant to: each route and opener, the modules, the dialog.
        QCOMPARE(m_visited.size(), signedIn ? 39 : 27);
        QVERIFY(W::namedItems > 0);
        QVERIFY(W::namedMarkers > 0);
    }
};

LORVANS_TEST_MAIN(A11yWalkTest)
#include "tst_walk.moc"
