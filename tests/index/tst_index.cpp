// The main screen: navigation by width, module selection and lifetime, keyboard, language.

#include "TestMain.h"
#include "TestSupport.h"

#include "generated/S.h"
#include "main/LocaleProvider.h"
#include "main/Main.h"
#include "main/Router.h"
#include "pages/common/NotBuiltPage.h"
#include "pages/index/Index.h"
#include "pages/index/IndexNavigation.h"
#include "theme/Theme.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The order is the rule here: entry i is the name moduleName() must report once destination i is
// selected. Index 2 gives MapModule and index 4 gives Profile, so reordering the destinations
// means reordering this list too.
const QStringList moduleNames = {u"HomeModule"_s, u"BookmarksModule"_s, u"MapModule"_s, u"SearchModule"_s,
                                 u"Profile"_s};

// A NotBuiltPage can stand in for several screens, so it is asked for its screenName(); its class
// name would be the same for each of them. Other modules answer with their class name, and a
// screen without a module gives an empty string, which matches no entry of moduleNames.
QString moduleName(const Index &index) {
    if (auto *page = qobject_cast<NotBuiltPage *>(index.currentModule()))
        return page->screenName();
    // The meta object names the most derived class that has Q_OBJECT. A module class without that
    // macro would report its base class and fail the comparisons.
    return index.currentModule() ? QString::fromLatin1(index.currentModule()->metaObject()->className())
                                 : QString();
}

// Modules that are children of the screen right now.
int modulesInScreen(const Index &index) {
    // The search stops at direct children, so a Screen nested inside a module is not counted. A
    // module that was only hidden, or is still waiting for deleteLater(), remains a child and
    // would raise the count above 1.
    return int(index.findChildren<Screen *>(Qt::FindDirectChildrenOnly).size());
}

// Texts come in destination order, which lets rebuildSwitchesTheLabels compare the whole list at
// once with the five accessors of S.
QStringList shownLabels(const IndexNavigation *nav) {
    QStringList out;
    for (int i = 0; i < Index::ModuleCount; ++i)
        out << nav->destination(i)->text();
    return out;
}

} // namespace

// Each test builds its own screen, so selection and modules do not carry over from one test to the
// next. The language does: it lives in S and in the shared LocaleProvider. Tests that check
// visibility or real input first show the window and wait until it is exposed or active; the
// others work on a screen that was never shown.
class IndexTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init() before each test function and again before each data row. Without it, a
    // test that ends in Russian would pass that language on to the next one.
    void init() { S::load(u"en"_s); }

    // The screen is not shown here, so the first module and the selection marks have to exist as
    // soon as the constructor returns. All three navigations must agree, including those that
    // would be hidden.
    void startsOnTheHomeFeed() {
        Index index;
        QCOMPARE(index.selectedIndex(), 0);
        QCOMPARE(moduleName(index), u"HomeModule"_s);
        QCOMPARE(modulesInScreen(index), 1);
        for (IndexNavigation *nav : {index.bottomBar(), index.compactRail(), index.extendedRail()}) {
            QVERIFY(nav->destination(0)->isSelected());
            for (int i = 1; i < Index::ModuleCount; ++i)
                QVERIFY(!nav->destination(i)->isSelected());
        }
    }

    // The rows stand on both sides of the bounds 600, 840 and 1200, so a comparison that is off by
    // one fails. ExtendedRail and WideRail share one widget, extendedRail, and differ in the
    // trailing stripe, hence the separate column.
    void navigationByWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<Index::Navigation>("navigation");
        QTest::addColumn<QString>("visible");
        QTest::addColumn<bool>("trailing");
        QTest::newRow("599") << 599 << Index::Navigation::BottomBar << u"bottomBar"_s << false;
        QTest::newRow("600") << 600 << Index::Navigation::CompactRail << u"compactRail"_s << false;
        QTest::newRow("839") << 839 << Index::Navigation::CompactRail << u"compactRail"_s << false;
        QTest::newRow("840") << 840 << Index::Navigation::ExtendedRail << u"extendedRail"_s << false;
        QTest::newRow("1199") << 1199 << Index::Navigation::ExtendedRail << u"extendedRail"_s << false;
        QTest::newRow("1200") << 1200 << Index::Navigation::WideRail << u"extendedRail"_s << true;
        QTest::newRow("1600") << 1600 << Index::Navigation::WideRail << u"extendedRail"_s << true;
    }
    void navigationByWidth() {
        QFETCH(int, width);
        QFETCH(Index::Navigation, navigation);
        QFETCH(QString, visible);
        QFETCH(bool, trailing);

        // The mapping from width to navigation is checked before a window exists. A failure here
        // points to the bounds, a failure further down to the layout.
        QCOMPARE(Index::navigationFor(width), navigation);

        Index index;
        index.resize(width, 700);
        index.show();
        QVERIFY(QTest::qWaitForWindowExposed(&index));
        QCOMPARE(index.navigation(), navigation);
        // The object names must equal the strings in the "visible" column. Each navigation is
        // compared, so exactly one may be showing.
        for (IndexNavigation *nav : {index.bottomBar(), index.compactRail(), index.extendedRail()})
            QCOMPARE(nav->isVisible(), nav->objectName() == visible);
        QCOMPARE(index.extendedRail()->trailingVisible(), trailing);
        if (navigation != Index::Navigation::BottomBar && navigation != Index::Navigation::CompactRail) {
            // The lime accent is a stripe down the rail's edge, not a box at its foot: below the
            // last destination the rail is empty.
            IndexNavigation *rail = index.extendedRail();
            // Pixel positions in the image equal widget positions only at a device pixel ratio of
            // 1, which the coordinates below rely on.
            const QImage shot = rail->grab().toImage();
            const QColor accent = Theme::darkThemeData().accent;
            const int edge = shot.width() - 1;
            // Comparing the colour test with trailing checks both directions: at 1200 the
            // rightmost column must be the accent, at 840 it must not be.
            QCOMPARE(shot.pixelColor(edge, shot.height() / 2) == accent, trailing);
            QCOMPARE(shot.pixelColor(edge, shot.height() - 2) == accent, trailing);
            // QRect::bottom() is top + height - 1, so one more gives the first row under the last
            // destination. With top 300 and height 50, bottom() is 349 and below is 350.
            const int below = rail->destination(Index::ModuleCount - 1)->geometry().bottom() + 1;
            // Hidden children may lie anywhere. A visible one has to start above that row,
            // otherwise something sits at the foot of the rail.
            for (QWidget *child : rail->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                QVERIFY2(!child->isVisible() || child->geometry().top() < below,
                         qPrintable(child->objectName()));
            const QColor ground = Theme::darkThemeData().primary;
            // Every seventh pixel in both directions is enough to hit a box of any useful size
            // while keeping the loop short. The columns of the stripe are left out, so the same
            // loop serves the rail with and without it.
            for (int y = below + 8; y < shot.height() - 1; y += 7)
                for (int x = 0; x < edge - IndexNavigation::kAccentWidth; x += 7)
                    QVERIFY2(shot.pixelColor(x, y) == ground, qPrintable(u"%1,%2"_s.arg(x).arg(y)));
        }

        // The body takes the room the navigation leaves, right away.
        const QRect body = index.currentModule()->geometry();
        if (navigation == Index::Navigation::BottomBar) {
            QCOMPARE(body.left(), 0);
            QCOMPARE(body.width(), width);
            QCOMPARE(body.height(), 700 - index.bottomBar()->thickness());
        } else {
            // The wide layout has no rail of its own, so any width from 840 up is measured against
            // extendedRail.
            IndexNavigation *rail = visible == u"compactRail" ? index.compactRail() : index.extendedRail();
            QCOMPARE(body.left(), rail->thickness());
            // QRect::right() is left + width - 1: in a window 1200 wide, a body that reaches the
            // edge ends at 1199.
            QCOMPARE(body.right(), width - 1);
            QCOMPARE(body.height(), 700);
        }
    }

    // Four rows swap one navigation widget for another or add the stripe. The last, 1300 to 1000,
    // keeps the same rail and must take only the stripe away.
    void crossingABoundChangesTheNavigation_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("wide to bar") << 1280 << 500;
        QTest::newRow("bar to compact") << 500 << 700;
        QTest::newRow("compact to extended") << 700 << 900;
        QTest::newRow("extended to wide") << 900 << 1300;
        QTest::newRow("wide to extended") << 1300 << 1000;
    }
    void crossingABoundChangesTheNavigation() {
        QFETCH(int, from);
        QFETCH(int, to);
        Index index;
        index.resize(from, 700);
        index.show();
        QVERIFY(QTest::qWaitForWindowExposed(&index));
        index.resize(to, 700);
        // No events are awaited after the second resize, so the switch has to be complete by the
        // time resize() returns.
        QCOMPARE(index.navigation(), Index::navigationFor(to));
        // The bounds are written out again, so these checks do not depend on navigationFor(). A
        // change of a bound has to be made here as well.
        const bool bar = to < 600, compact = to >= 600 && to < 840, extended = to >= 840;
        QCOMPARE(index.bottomBar()->isVisible(), bar);
        QCOMPARE(index.compactRail()->isVisible(), compact);
        QCOMPARE(index.extendedRail()->isVisible(), extended);
        QCOMPARE(index.extendedRail()->trailingVisible(), to >= 1200);
    }

    // Each row brings in a different widget. Going from extended to wide has no row, because the
    // rail is already in place there and nothing comes in.
    void incomingNavigationSlidesIn_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("incoming");
        QTest::newRow("bar up from the bottom") << 1280 << 500 << u"bottomBar"_s;
        QTest::newRow("compact rail from the left") << 500 << 700 << u"compactRail"_s;
        QTest::newRow("extended rail from the left") << 700 << 1000 << u"extendedRail"_s;
    }
    void incomingNavigationSlidesIn() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, incoming);
        Index index;
        index.resize(from, 700);
        index.show();
        QVERIFY(QTest::qWaitForWindowExposed(&index));
        auto *nav = index.findChild<IndexNavigation *>(incoming);
        QVERIFY(nav);
        // The first layout puts the navigation in place without a slide.
        for (IndexNavigation *n : index.findChildren<IndexNavigation *>())
            QVERIFY(!n->findChild<QPropertyAnimation *>());

        index.resize(to, 700);
        // The animation is looked up as a child of the navigation it moves. It must be there
        // directly after the resize, before any event is processed.
        auto *slide = nav->findChild<QPropertyAnimation *>();
        QVERIFY(slide);
        QCOMPARE(slide->state(), QAbstractAnimation::Running);
        QCOMPARE(slide->propertyName(), QByteArray("pos"));
        QCOMPARE(slide->duration(), 200);
        const QPoint start = slide->startValue().toPoint();
        const QPoint end = slide->endValue().toPoint();
        if (incoming == u"bottomBar") {
            // In a window 700 high, y = 700 is the first row outside it, so the bar starts fully
            // hidden and rises by its own thickness.
            QCOMPARE(start, QPoint(0, 700));
            QCOMPARE(end, QPoint(0, 700 - nav->thickness()));
        } else {
            // A rail starts one full thickness left of the window and ends at x = 0.
            QCOMPARE(start, QPoint(-nav->thickness(), 0));
            QCOMPARE(end, QPoint(0, 0));
        }
        // The body does not wait for the slide.
        QCOMPARE(index.currentModule()->geometry().top(), 0);
        // The body already stands where it belongs once the slide is over, although the navigation
        // is still on its way.
        QCOMPARE(index.currentModule()->geometry().left(), incoming == u"bottomBar" ? 0 : nav->thickness());
        // A resize during the slide settles the navigation at once.
        index.resize(to + 1, 700);
        // One pixel more, such as 501 or 701, stays within the same navigation. The child lookup
        // must come first: if the animation has been deleted, slide points to nothing, and the ||
        // keeps its state from being read.
        QVERIFY(!nav->findChild<QPropertyAnimation *>() || slide->state() != QAbstractAnimation::Running);
        QCOMPARE(nav->pos(), incoming == u"bottomBar" ? QPoint(0, 700 - nav->thickness()) : QPoint(0, 0));
    }

    void narrowingKeepsTheSelectedModule() {
        Index index;
        index.resize(1280, 720);
        index.show();
        QVERIFY(QTest::qWaitForWindowExposed(&index));
        index.extendedRail()->destination(2)->click();
        // QPointer turns null when the module is destroyed, so the later comparison fails if
        // narrowing replaced the module with a new one.
        QPointer<Screen> map = index.currentModule();
        QCOMPARE(moduleName(index), u"MapModule"_s);

        index.resize(500, 900);
        QVERIFY(index.bottomBar()->isVisible());
        QVERIFY(!index.extendedRail()->isVisible());
        QCOMPARE(index.selectedIndex(), 2);
        QCOMPARE(index.currentModule(), map.data());
        // The bar was hidden when the click landed on the rail, yet it has to show the same
        // selection when it appears.
        QVERIFY(index.bottomBar()->destination(2)->isSelected());
        QVERIFY(map->isVisible());
    }

    void eachDestinationShowsItsModule_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("bottom bar") << 500;
        QTest::newRow("compact rail") << 700;
        QTest::newRow("extended rail") << 1000;
        QTest::newRow("wide") << 1400;
    }
    void eachDestinationShowsItsModule() {
        QFETCH(int, width);
        Index index;
        index.resize(width, 800);
        index.show();
        QVERIFY(QTest::qWaitForWindowExposed(&index));
        // The bottom bar is the default, and a visible rail takes its place. The clicks below then
        // go to the navigation a user would see at this width.
        IndexNavigation *nav = index.bottomBar();
        for (IndexNavigation *n : {index.compactRail(), index.extendedRail()})
            if (n->isVisible())
                nav = n;
        // Backwards, so every step is a real change.
        for (int i = Index::ModuleCount - 1; i >= 0; --i) {
            // The screen starts at 0, so the order 4, 3, 2, 1, 0 makes each click select something
            // new. Counting upwards, the first click would hit the module already shown.
            QTest::mouseClick(nav->destination(i), Qt::LeftButton);
            QCOMPARE(index.selectedIndex(), i);
            QCOMPARE(moduleName(index), moduleNames[i]);
            // This is checked with no event loop in between, so the previous module must stop
            // being a child within the click itself.
            QCOMPARE(modulesInScreen(index), 1);
            QVERIFY(index.currentModule()->isVisible());
            QCOMPARE(index.currentModule()->geometry().intersects(nav->geometry()), false);
            // The hidden navigations must follow the click too, or a later change of width would
            // show an old selection.
            for (IndexNavigation *other : {index.bottomBar(), index.compactRail(), index.extendedRail()})
                QVERIFY(other->destination(i)->isSelected());
        }
    }

    void selectingTheShownModuleKeepsIt() {
        Index index;
        index.resize(1280, 720);
        index.show();
        QVERIFY(QTest::qWaitForWindowExposed(&index));
        index.select(3);
        QPointer<Screen> search = index.currentModule();
        // The marker lives on this one object. If it is still there at the end, the module was
        // neither replaced nor rebuilt, whether selected by click or by select().
        search->setProperty("marker", 42);
        index.extendedRail()->destination(3)->click();
        index.select(3);
        QVERIFY(search);
        QCOMPARE(index.currentModule(), search.data());
        QCOMPARE(search->property("marker").toInt(), 42);
        QCOMPARE(modulesInScreen(index), 1);
    }

    void returningCreatesTheModuleAfresh() {
        Index index;
        index.resize(1280, 720);
        index.show();
        QVERIFY(QTest::qWaitForWindowExposed(&index));
        QPointer<Screen> home = index.currentModule();
        home->setProperty("marker", 7);
        index.select(1);
        // The pointer is tested directly after select(), so the old module has to be deleted at
        // once; deletion put off to the event loop would fail here.
        QVERIFY2(!home, "the module left behind must be gone");
        QCOMPARE(modulesInScreen(index), 1);
        index.select(0);
        QVERIFY(index.currentModule());
        QCOMPARE(moduleName(index), u"HomeModule"_s);
        // A new object may get the address of the deleted one, so comparing pointers proves
        // nothing. The missing marker does.
        QVERIFY(!index.currentModule()->property("marker").isValid());
        QCOMPARE(modulesInScreen(index), 1);
    }

    // The nearest values outside the range 0 to 4.
    void outOfRangeSelectionIsIgnored_data() {
        QTest::addColumn<int>("index");
        QTest::newRow("-1") << -1;
        QTest::newRow("5") << 5;
    }
    void outOfRangeSelectionIsIgnored() {
        QFETCH(int, index);
        Index screen;
        // Module 2 is selected first because 0 is the starting value: a bad index that reset the
        // screen to 0 would otherwise go unnoticed.
        screen.select(2);
        QPointer<Screen> before = screen.currentModule();
        const int selected = screen.selectedIndex();
        screen.select(index);
        QCOMPARE(screen.selectedIndex(), selected);
        QCOMPARE(screen.currentModule(), before.data());
    }

    // Key_Return is the main Enter key and Key_Enter the one on the number pad, so both are
    // covered along with Space.
    void keyboardReachesAndActivatesDestinations_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("key");
        QTest::newRow("bar, Enter") << 500 << int(Qt::Key_Return);
        QTest::newRow("compact, Space") << 700 << int(Qt::Key_Space);
        QTest::newRow("extended, Enter") << 1280 << int(Qt::Key_Enter);
    }
    void keyboardReachesAndActivatesDestinations() {
        QFETCH(int, width);
        QFETCH(int, key);
        Index index;
        index.resize(width, 800);
        index.show();
        // A widget has focus only while its window is active, so the Tab steps depend on this and
        // on the wait that follows.
        QApplication::setActiveWindow(&index);
        QVERIFY(QTest::qWaitForWindowActive(&index));
        IndexNavigation *nav = index.bottomBar();
        for (IndexNavigation *n : {index.compactRail(), index.extendedRail()})
            if (n->isVisible())
                nav = n;

        // Tab walks through all five destinations of the visible navigation.
        QSet<QWidget *> reached;
        QWidget *start = nav->destination(0);
        start->setFocus();
        QVERIFY(waitFocus(start));
        // The limit of 12 ends the loop when a destination cannot be reached. It leaves room for
        // other widgets in the focus chain, and the set ignores destinations visited twice.
        for (int step = 0; step < 12 && reached.size() < Index::ModuleCount; ++step) {
            // Only destinations inside the visible navigation count; focus that lands elsewhere
            // uses up a step and nothing more.
            if (auto *d = qobject_cast<NavigationDestination *>(QApplication::focusWidget());
                d && nav->isAncestorOf(d))
                reached.insert(d);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(reached.size(), Index::ModuleCount);

        NavigationDestination *target = nav->destination(4);
        // The loop leaves the focus wherever the last Tab took it, so it is set again before the
        // activating key is sent.
        target->setFocus();
        QVERIFY(waitFocus(target));
        QTest::keyClick(target, Qt::Key(key));
        QCOMPARE(index.selectedIndex(), 4);
        QCOMPARE(moduleName(index), u"Profile"_s);
    }

    // Digits count from 1 and modules from 0, so the five rows run from Ctrl+1 to Ctrl+5.
    void ctrlDigitSelectsModules_data() {
        QTest::addColumn<int>("digit");
        for (int i = 1; i <= Index::ModuleCount; ++i)
            QTest::addRow("Ctrl+%d", i) << i;
    }
    void ctrlDigitSelectsModules() {
        QFETCH(int, digit);
        Index index;
        index.resize(1280, 720);
        index.show();
        QApplication::setActiveWindow(&index);
        QVERIFY(QTest::qWaitForWindowActive(&index));
        // Start elsewhere so Ctrl+1 is a real change too.
        index.select(digit == 3 ? 1 : 2);
        // Qt's digit keys have consecutive codes: Key_0 + 4 is Key_4, which must select index 3.
        // The key goes to the window itself, so no destination needs the focus.
        QTest::keyClick(&index, Qt::Key(Qt::Key_0 + digit), Qt::ControlModifier);
        QCOMPARE(index.selectedIndex(), digit - 1);
        QCOMPARE(moduleName(index), moduleNames[digit - 1]);
    }

    void rebuildSwitchesTheLabels_data() {
        QTest::addColumn<QString>("locale");
        QTest::newRow("ru") << u"ru"_s;
        QTest::newRow("en") << u"en"_s;
    }
    void rebuildSwitchesTheLabels() {
        QFETCH(QString, locale);
        const QString other = locale == u"en" ? u"ru"_s : u"en"_s;
        // The screen is built in the other language, so the right labels can only come from the
        // rebuild.
        S::load(other);
        Index index;
        const QStringList before = shownLabels(index.extendedRail());
        S::load(locale);
        const S &s = S::of(nullptr);
        const QStringList expected = {s.home(), s.bookmarks(), s.map(), s.search(), s.profile()};
        // If both languages gave the same texts, the comparison after rebuild() would pass without
        // any switch having happened.
        QVERIFY(before != expected);
        index.rebuild();
        for (IndexNavigation *nav : {index.bottomBar(), index.compactRail(), index.extendedRail()})
            QCOMPARE(shownLabels(nav), expected);
        // The header of the extended rail follows the language too.
        auto *title = index.extendedRail()->findChild<QLabel *>(u"menuTitle"_s);
        QVERIFY(title);
        QCOMPARE(title->text(), locale == u"ru" ? u"Меню"_s : u"Menu"_s);
    }

    void languageSwitchInTheRootRelabels() {
        TestSupport::installRecordingStore({{u"read_rules"_s, u"true"_s}, {u"language_code"_s, u"en"_s}});
        // The provider is shared by the whole process, so the language is set explicitly; the
        // check for "Home" further down needs English.
        QCoro::waitFor(LocaleProvider::shared().setLocale(u"en"_s));
        Main root;
        root.resize(1280, 720);
        root.show();
        root.start(u"/"_s);
        // Starting takes time, and the router is asked for its screen only after the root reports
        // that it has started.
        QVERIFY(TestSupport::waitUntil([&] { return root.started(); }));
        auto *index = qobject_cast<Index *>(root.router()->currentScreen());
        QVERIFY(index);
        QCOMPARE(index->extendedRail()->destination(0)->text(), u"Home"_s);
        // From here on the same Index pointer is used and rebuild() is not called by the test. The
        // root has to relabel the existing screen instead of replacing it.
        QCoro::waitFor(LocaleProvider::shared().setLocale(u"ru"_s));
        // The labels may change later than setLocale() completes, hence the wait instead of a
        // direct comparison.
        QVERIFY(
            TestSupport::waitUntil([&] { return index->extendedRail()->destination(0)->text() == u"Дом"; }));
        // At a width of 1280 the compact rail is hidden, and it must be relabelled all the same.
        QCOMPARE(index->compactRail()->destination(4)->text(), u"Профиль"_s);
    }

private:
    // Focus can arrive some events after setFocus(), so it is polled. A widget that never gets it
    // returns false, and the calling QVERIFY fails.
    static bool waitFocus(QWidget *w) {
        return TestSupport::waitUntil([w] { return w->hasFocus(); }, 2000);
    }
};

LORVANS_TEST_MAIN(IndexTest)
#include "tst_index.moc"
