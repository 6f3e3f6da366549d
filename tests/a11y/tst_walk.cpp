// Every screen as assistive technology sees it: each route of the table and each screen the
// routes and the openers push, against the emulator's demo data, signed out and signed in,
// in both languages. Through Qt's accessibility interfaces, a focusable or clickable element
// must have a name, and a decorative picture must stay silent. With the keyboard, Tab from the
// first control must reach every control that takes Tab and come back around to the first.
// The dialogs and lists the screens open are walked the same way where they stand: the way
// page's share sheet, the registration's country list, the upload form's date and tag
// dialogs, and the payment page the order opens.

#include "Emulator.h"
#include "ScreenWalk.h"
#include "TestMain.h"
#include "TestSupport.h"

#include "common/AppActivity.h"
#include "common/Debounce.h"
#include "facilities/Facilities.h"
#include "facilities/UrlLauncher.h"
#include "generated/S.h"
#include "main/LocaleProvider.h"
#include "main/Main.h"
#include "main/Router.h"
#include "main/Routes.h"
#include "map/TileMapView.h"
#include "pages/account/ForgotPassword.h"
#include "pages/account/UpdatePassword.h"
#include "pages/account/widgets/CountryField.h"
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
#include "pages/shop/GetOrder.h"
#include "pages/shop/WebPaymentPage.h"
#include "pages/shop/WebPaymentPageState.h"
#include "pages/upload/ChangePage.h"
#include "pages/upload/UploadPage.h"
#include "pages/upload/widgets/MultiSelectWidget.h"
#include "pages/upload/widgets/SelectDateTimeWidget.h"
#include "pages/upload/widgets/WayDescriptionFields.h"
#include "plugin_registrant.h"
#include "plugins/plugins.h"
#include "records/RawItem.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QShortcut>
#include <QTest>
#include <QTimer>
#include <QToolButton>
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

// The application as the user's: offscreen nothing is ever activated.
class ActiveApp final : public AppActivity {
public:
    bool isActive() const override { return m_active; }
    void set(bool active) {
        if (std::exchange(m_active, active) != active)
            emit activeChanged(active);
    }

private:
    bool m_active = true;
};

// The payment page opens its address; no browser here.
class NoBrowser final : public UrlLauncher {
public:
    QCoro::Task<bool> launch(QUrl) override { co_return true; }
};

// The visible window of that name (a dialog), if any.
QWidget *shownWindow(const QString &name) {
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->objectName() == name)
            return top;
    }
    return nullptr;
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

class A11yWalkTest : public ScreenWalk {
    Q_OBJECT

    QSet<QString> m_visited;
    W::ActiveApp m_activity;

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
            // A control may take Tabs of its own first (the sections of a date field): it has
            // come around once the keyboard went elsewhere and back.
            if (now == first && (reached.size() > 1 || stops.size() == 1)) {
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

    void judge(const QString &place) override {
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

    // A dialog that waits in a loop of its own (exec): judged from inside that loop, then
    // closed, so open() comes back.
    void judgeModal(const std::function<void()> &open, const QString &name) {
        bool judged = false;
        QTimer::singleShot(0, m_root.get(), [&] {
            QWidget *dialog = nullptr;
            if (!waitUntil([&] { return (dialog = W::shownWindow(name)); }))
                return;
            judge(name);
            judged = true;
            qobject_cast<QDialog *>(dialog)->reject();
        });
        open();
        if (!judged)
            m_faults << u"%1: did not open"_s.arg(name);
    }

    // A dialog that open() shows and leaves: judged, then closed.
    void judgeDialog(const std::function<void()> &open, const QString &name) {
        open();
        QPointer<QWidget> dialog;
        if (!waitUntil([&] { return (dialog = W::shownWindow(name)); })) {
            m_faults << u"%1: did not open"_s.arg(name);
            return;
        }
        judge(name);
        dialog->close();
        if (!waitUntil([&] { return !dialog || !dialog->isVisible(); }))
            m_faults << u"%1: does not close"_s.arg(name);
    }

    // The way page's share sheet, the host's own dialog.
    void judgeShareSheet() {
        QWidget *page = m_root->router()->currentScreen();
        auto *share = page ? page->findChild<QToolButton *>(u"shareButton"_s) : nullptr;
        if (!share) {
            m_faults << u"way page: no share button"_s;
            return;
        }
        judgeDialog([share] { share->click(); }, u"shareSheet"_s);
    }

    // The registration's country list: its items named; the keyboard in it moves the choice,
    // Enter takes one and Escape closes it, each handing the keyboard back to the field.
    void judgeCountryList() {
        auto *field = m_root->router()->currentScreen()->findChild<CountryField *>();
        QVERIFY(field);
        QPointer<QComboBox> combo = field->comboBox();
        QApplication::setActiveWindow(m_root.get());
        combo->setFocus(Qt::TabFocusReason);
        const int before = combo->currentIndex();
        QPointer<QAbstractItemView> list = combo->view();
        // Open, the keyboard in the list.
        auto opens = [&] {
            combo->showPopup();
            return waitUntil([&] { return list->isVisible() && QApplication::focusWidget() == list; });
        };
        auto backOnTheField = [&] {
            return waitUntil(
                [&] { return combo && !list->isVisible() && QApplication::focusWidget() == combo; });
        };
        if (!opens()) {
            m_faults << u"country list: does not take the keyboard (at %1)"_s.arg(
                W::describe(QApplication::focusWidget()));
            combo->hidePopup();
            return;
        }
        m_visited.insert(u"country list"_s);
        W::judgeTree(QAccessible::queryAccessibleInterface(list->window()), u"country list"_s, m_faults);
        QAccessibleInterface *items = QAccessible::queryAccessibleInterface(list);
        int named = 0;
        for (int i = 0; items && i < items->childCount(); ++i) {
            if (QAccessibleInterface *item = items->child(i);
                item && !item->text(QAccessible::Name).isEmpty())
                ++named;
        }
        if (named < CountryField::codes().size())
            m_faults << u"country list: %1 of %2 countries named"_s.arg(named).arg(
                CountryField::codes().size());
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        if (!backOnTheField()) {
            m_faults << u"country list: Enter leaves the keyboard at %1"_s.arg(
                W::describe(QApplication::focusWidget()));
            return;
        }
        if (combo->currentIndex() != before + 1)
            m_faults << u"country list: the arrow and Enter chose %1"_s.arg(combo->currentIndex());
        if (!opens()) {
            m_faults << u"country list: does not open again"_s;
            return;
        }
        // The window's Escape (a way back) goes quiet once the list stands, on the event
        // loop's next turn; a person's key comes later than that.
        const QList<QShortcut *> keys = m_root->findChildren<QShortcut *>();
        if (!waitUntil([&] {
                return std::none_of(keys.begin(), keys.end(), [](QShortcut *k) {
                    return k->isEnabled() && k->key() == QKeySequence(Qt::Key_Escape);
                });
            }))
            m_faults << u"country list: Escape stays the window's way back while the list is open"_s;
        QTest::keyClick(list, Qt::Key_Escape);
        if (!backOnTheField())
            m_faults << u"country list: Escape leaves the keyboard at %1"_s.arg(
                W::describe(QApplication::focusWidget()));
    }

    // The upload form with its date and time dialog (modal, from the date card) and a tag
    // card's "+" dialog.
    void judgeUploadForm() {
        openUploadForm();
        UploadPage *page = nullptr;
        if (!settle([&](QWidget *w) { return (page = qobject_cast<UploadPage *>(w)); }) ||
            !waitUntil([&] { return page->fields() && page->fields()->isVisible(); }, 20000)) {
            m_faults << u"UploadPage: did not settle"_s;
            return;
        }
        judge(u"UploadPage"_s);
        SimpleButton *date = page->fields()->dateCard()->button();
        judgeModal([date] { QTest::mouseClick(date, Qt::LeftButton); }, u"dateTimeDialog"_s);
        MultiSelectWidget *tags = nullptr;
        for (MultiSelectWidget *card : page->findChildren<MultiSelectWidget *>()) {
            if (card->addButton() && card->addButton()->isVisibleTo(page)) {
                tags = card;
                break;
            }
        }
        if (!tags)
            m_faults << u"UploadPage: no tag card with a + button"_s;
        else
            judgeDialog([tags] { tags->addButton()->click(); }, u"addTagDialog"_s);
        m_root->router()->pop();
        QVERIFY(waitUntil([&] { return !m_root->router()->currentScreen()->inherits("UploadPage"); }));
    }

    // The order of what demo's cart holds, and the payment page its button opens, while the
    // user is in the application and while the browser has them.
    void judgeOrderAndPayment() {
        openOrder();
        GetOrder *order = nullptr;
        if (!settle([&](QWidget *w) { return (order = qobject_cast<GetOrder *>(w)); }) ||
            !waitUntil([&] { return order->paymentButton() && order->paymentButton()->isVisible(); },
                       20000)) {
            m_faults << u"GetOrder: did not settle"_s;
            return;
        }
        judge(u"GetOrder"_s);
        QTest::mouseClick(order->paymentButton(), Qt::LeftButton);
        WebPaymentPage *payment = nullptr;
        // Not settle(): the page polls while it waits.
        if (!waitUntil([&] {
                return (payment = qobject_cast<WebPaymentPage *>(m_root->router()->currentScreen()));
            }) ||
            !waitUntil([&] { return payment->state()->phase() == WebPaymentPageState::Phase::Waiting; },
                       20000)) {
            m_faults << u"WebPaymentPage: did not settle (%1, phase %2)"_s.arg(
                payment ? payment->errorText() : W::describe(m_root->router()->currentScreen()),
                payment ? QString::number(int(payment->state()->phase())) : QString());
        } else {
            judge(u"WebPaymentPage"_s);
            m_activity.set(false);
            if (!waitUntil([&] { return payment->awayIcon()->isVisibleTo(payment); }))
                m_faults << u"WebPaymentPage: never away"_s;
            judge(u"WebPaymentPage, away"_s);
            m_activity.set(true);
            m_root->router()->back();
            QVERIFY(waitUntil([&] { return m_root->router()->currentScreen() == order; }));
        }
        m_root->router()->pop();
        QVERIFY(waitUntil([&] { return !m_root->router()->currentScreen()->inherits("GetOrder"); }));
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
        judgeCountryList();
        visit(u"/user/verify"_s, isClass("VerifyPage"));
        visit(u"/info"_s, isClass("InfoPage"));
        visit(u"/map/pick"_s, isClass("AddMap"));
        auto wayShown = [](QWidget *w) {
            return w->inherits("WayPage") && w->findChild<QWidget *>(u"wayContent"_s);
        };
        visit(Locations::wayPage(m_wayId), wayShown);
        judgeShareSheet();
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
            judgeUploadForm();
            opened([] { openUploadRaw(); }, "UploadRawPage");
            // The edit form once its rows stand (they come with the way's values).
            auto *edit = new ChangePage(m_ownWayId);
            QPointer<ChangePage> editing(edit);
            push(edit, u"ChangePage"_s, [editing] { return editing && editing->fields(); });
            judgeOrderAndPayment();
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
        : ScreenWalk(u"en"_s) {}

private slots:
    void initTestCase() {
        // Qt builds the accessibility tree only while something listens.
        QAccessible::setActive(true);
        ScreenTest::initTestCase();
        AppActivity::install(&m_activity);
        Facilities::setUrlLauncher(std::make_unique<W::NoBrowser>());
        // The host's own share sheet, as the program registers it.
        TestSupport::registerHostShareSheet();
        findWays(true);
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
        QCOMPARE(m_visited.size(), signedIn ? 45 : 29);
        QVERIFY(W::namedItems > 0);
        QVERIFY(W::namedMarkers > 0);
    }
};

LORVANS_TEST_MAIN(A11yWalkTest)
#include "tst_walk.moc"
