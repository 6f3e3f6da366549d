// The map screen in its three uses against a scripted server: the first marker request
// and the start position, gestures and their one delayed request, markers (their errors,
// a click, the filter), and the place search with its one-second pause.

#include "ApiFixture.h"
#include "MapTestSupport.h"
#include "TestMain.h"

#include "api/ApiPostBloc.h"
#include "common/Debounce.h"
#include "generated/S.h"
#include "map/TileMapView.h"
#include "pages/common/WidgetRowList.h"
#include "pages/home/HomeFilterDialog.h"
#include "pages/index/Index.h"
#include "pages/map/MapModule.h"
#include "pages/map/MapModuleState.h"
#include "pages/map/PlaceSearch.h"
#include "pages/map/widgets/MarkerLayer.h"
#include "pages/map/widgets/PlaceSearchBar.h"
#include "theme/AppBar.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QScrollBar>
#include <QToolButton>
#include <QUrlQuery>

using namespace Qt::StringLiterals;
using namespace MapTest;
using TestSupport::waitUntil;

namespace {

// The tolerance is absolute: with the default 1e-6, 55.75291 equals 55.7529105 but not 55.75292. A
// NaN on either side compares false, so a coordinate that went wrong cannot pass as near.
bool near(double a, double b, double eps = 1e-6) {
    return std::abs(a - b) < eps;
}

// The moves are built by hand so that each one reports the left button as held while naming no
// button as its cause. That is how a widget tells a drag from plain hovering.
void drag(QWidget *w, QPoint from, QPoint to) {
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    const int steps = 5;
    for (int i = 1; i <= steps; ++i) {
        // Multiplying before dividing keeps rounding from adding up. A drag of 200 pixels gives
        // moves at 40, 80, 120, 160 and 200, so the last move already lies on the release point.
        const QPoint at = from + (to - from) * i / steps;
        QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        // sendEvent() delivers at once, so the widget has handled this step before the next one is
        // made, and the event may live on the stack.
        QCoreApplication::sendEvent(w, &move);
    }
    QTest::mouseRelease(w, Qt::LeftButton, {}, to);
}

// The angle is in eighths of a degree, so 120 is one notch of a common mouse wheel and a positive
// value turns it away from the user. The pixel distance stays null, which leaves the angle as the
// one measure of the scroll.
void wheel(QWidget *w, QPoint at, int angle) {
    QWheelEvent event(at, w->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &event);
}

} // namespace

class MapModuleTest : public QObject {
    Q_OBJECT

    ScriptedServer m_server;
    // openMainMap() builds it and cleanup() drops it, so pointers to screens, views and dialogs
    // taken from it hold no longer than the running test. It is declared after the server and
    // therefore destroyed before it.
    std::unique_ptr<App> m_app;

    // The store values are given to the app as it is built, because the map reads its saved
    // position while opening. Returns null if the first screen is no Index or its chosen module is
    // no MapModule.
    MapModule *openMainMap(QHash<QString, QString> store = {}) {
        m_app = std::make_unique<App>(store);
        auto *index = qobject_cast<Index *>(m_app->router()->currentScreen());
        if (!index)
            return nullptr;
        // Modules are chosen by position, counted from zero. If their order changes, the cast
        // below yields null and the tests stop at their checks.
        index->select(2);
        auto *map = qobject_cast<MapModule *>(index->currentModule());
        if (map)
            waitUntil([&] { return map->state()->started(); });
        return map;
    }
    // Waiting for visibility as well as for the router matters, because isVisible() of a child
    // such as the filter button is true only once its ancestors are shown. The module is returned
    // so that a call can wrap its own `new`.
    MapModule *push(MapModule *module) {
        m_app->router()->pushScreen(module, u"MapModule"_s);
        waitUntil([&] { return m_app->router()->currentScreen() == module && module->isVisible(); });
        return module;
    }
    // The server's log is read afresh on each call, so a waitUntil() condition built on it sees
    // requests as they arrive. The tests take last() for the newest request, and the count starts
    // over after m_server.clear().
    QList<QJsonObject> markerBodies() const {
        QList<QJsonObject> out;
        for (const auto &r : m_server.requests(u"/api/way/map/"_s))
            out.append(r.json().toObject());
        return out;
    }

private slots:
    // One server serves the whole run. It has to be listening before pointAt() is handed it, and
    // init() renews its script between tests.
    void initTestCase() {
        QVERIFY(m_server.listen());
        pointAt(m_server);
    }
    // Runs before each test and each data row. clear() comes first so that nothing scripted by the
    // previous test is left. Paths without an answer of their own get the fallback tile, and
    // marker requests get an empty list. Tests that need other marker answers clear again and then
    // have to restore the fallback themselves.
    void init() {
        m_server.clear();
        m_server.setFallback(tile());
        m_server.always(u"/api/way/map/"_s, ScriptedAnswer::json(200, markers({})));
        ApiFixture::quietFeed(m_server);
    }
    // Taking the app down here, before the next init(), keeps its timers from putting requests
    // into the next test's log.
    void cleanup() { m_app.reset(); }

    void firstOpenShowsTheDefaultsAndAsksWithThem() {
        MapModule *map = openMainMap();
        QVERIFY(map);
        QVERIFY(!map->appBar());
        QVERIFY(map->searchBar());
        QVERIFY(near(map->map()->center().latitude(), 55.75291));
        QVERIFY(near(map->map()->center().longitude(), 37.621564));
        QCOMPARE(map->map()->zoom(), 14.0);
        QVERIFY(waitUntil([&] { return markerBodies().size() == 1; }));
        // The request asks with zoom 4 although the view shows 14: the two are separate values
        // until a saved position or a gesture sets the request's zoom. Without a user or a filter
        // the keys are still sent, as null and -1. The whole object is compared, so an extra key
        // fails too.
        QCOMPARE(markerBodies().first(), (QJsonObject{{u"lat"_s, 55.75291},
                                                      {u"lng"_s, 37.621564},
                                                      {u"zoom"_s, 4.0},
                                                      {u"user"_s, QJsonValue()},
                                                      {u"type"_s, -1}}));
        // The attribution the tile servers ask for is on the map.
        QVERIFY(map->map()->rect().contains(map->map()->attributionRect()));
        // And tiles of the view were asked from the tile host.
        QVERIFY(waitUntil([&] { return m_server.requests().size() > 3; }));
        // Tile paths begin with the zoom, so "/14/" also proves that tiles follow the view's zoom
        // and not the 4 of the marker request.
        bool sawTile = false;
        for (const auto &r : m_server.requests())
            sawTile = sawTile || r.path.startsWith(u"/14/"_s);
        QVERIFY(sawTile);
    }

    // The last two rows spoil one of the three values each. The expected result is that the whole
    // position is dropped: "zoom missing" has good coordinates, yet the map opens on 55.75291 with
    // zoom 14.
    void savedPositionIsShownAndAskedFor_data() {
        QTest::addColumn<QString>("lat");
        QTest::addColumn<QString>("lng");
        QTest::addColumn<QString>("zoom");
        QTest::addColumn<bool>("restored");
        QTest::newRow("saved") << u"48.8566"_s << u"2.3522"_s << u"11.5"_s << true;
        QTest::newRow("far east") << u"43.1155"_s << u"131.8855"_s << u"12.0"_s << true;
        QTest::newRow("zoom missing") << u"48.8566"_s << u"2.3522"_s << QString() << false;
        QTest::newRow("not a number") << u"north"_s << u"2.3522"_s << u"11.0"_s << false;
    }
    void savedPositionIsShownAndAskedFor() {
        QFETCH(QString, lat);
        QFETCH(QString, lng);
        QFETCH(QString, zoom);
        QFETCH(bool, restored);
        QHash<QString, QString> store{{u"add_lat"_s, lat}, {u"add_lng"_s, lng}};
        // An empty column stands for a key that is absent from the store, not for one saved as an
        // empty text.
        if (!zoom.isEmpty())
            store.insert(u"add_zoom"_s, zoom);
        MapModule *map = openMainMap(store);
        QVERIFY(map);
        QVERIFY(waitUntil([&] { return markerBodies().size() == 1; }));
        const QJsonObject first = markerBodies().first();
        // A restored zoom goes to the view and the request alike, 11.5 in both for the first row.
        // Without it they differ again, 14 and 4.
        if (restored) {
            QVERIFY(near(map->map()->center().latitude(), lat.toDouble()));
            QVERIFY(near(map->map()->center().longitude(), lng.toDouble()));
            QCOMPARE(map->map()->zoom(), zoom.toDouble());
            // The one first request asks for the area the map opens on.
            QVERIFY(near(first.value(u"lat"_s).toDouble(), lat.toDouble()));
            QVERIFY(near(first.value(u"lng"_s).toDouble(), lng.toDouble()));
            QCOMPARE(first.value(u"zoom"_s).toDouble(), zoom.toDouble());
        } else {
            QVERIFY(near(map->map()->center().latitude(), 55.75291));
            QCOMPARE(map->map()->zoom(), 14.0);
            QCOMPARE(first.value(u"lat"_s).toDouble(), 55.75291);
            QCOMPARE(first.value(u"zoom"_s).toDouble(), 4.0);
        }
        // The count is checked once more after a quiet spell, to catch an opening that asks for
        // the default area and then again for the saved one.
        TestSupport::expectQuiet(50);
        QCOMPARE(markerBodies().size(), 1);
    }

    void surroundingsOfAWayAndAUsersMap() {
        openMainMap();
        // The main map's own request has to be in the log first. Otherwise the wait for two
        // requests below could not tell whether the second one came from the pushed map.
        QVERIFY(waitUntil([&] { return markerBodies().size() == 1; }));
        // This text form of a point puts the longitude first: 30.3 is expected as longitude and
        // 59.9 as latitude, which a swap would fail.
        auto *nearby = push(new MapModule(u"POINT (30.3 59.9)"_s));
        QVERIFY(nearby->appBar());
        QCOMPARE(nearby->appBar()->titleLabel()->text(), u"Nearby"_s);
        QVERIFY(!nearby->searchBar());
        QVERIFY(nearby->filterButton()->isVisible());
        QVERIFY(near(nearby->map()->center().latitude(), 59.9));
        QVERIFY(near(nearby->map()->center().longitude(), 30.3));
        QCOMPARE(nearby->map()->zoom(), 14.0);
        QVERIFY(waitUntil([&] { return markerBodies().size() == 2; }));
        // It asks for the way's surroundings, not for the default position.
        QVERIFY(near(markerBodies().last().value(u"lat"_s).toDouble(), 59.9));
        QVERIFY(near(markerBodies().last().value(u"lng"_s).toDouble(), 30.3));
        // Here the request carries the view's zoom of 14 from the start, unlike the main map's 4.
        QCOMPARE(markerBodies().last().value(u"zoom"_s).toDouble(), 14.0);
        m_app->router()->pop();

        // The log starts over so that the user's map can be waited for as the first request, and
        // the answers are scripted again to go with it.
        m_server.clear();
        m_server.setFallback(tile());
        m_server.always(u"/api/way/map/"_s, ScriptedAnswer::json(200, markers({})));
        // The id holds an ampersand, a slash and a letter outside ASCII. It must arrive unchanged
        // in the JSON body, with no URL escaping applied to it.
        auto *users = push(new MapModule(std::nullopt, u"u&1/é"_s));
        QCOMPARE(users->appBar()->titleLabel()->text(), u"Map Select User"_s);
        QVERIFY(users->searchBar());
        QVERIFY(waitUntil([&] { return markerBodies().size() == 1; }));
        QCOMPARE(markerBodies().first().value(u"user"_s).toString(), u"u&1/é"_s);
        // Escape goes back.
        QTest::keyClick(users, Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return qobject_cast<Index *>(m_app->router()->currentScreen()); }));
    }

    void wheelZoomsAroundThePointerWithinItsLimits() {
        MapModule *map = openMainMap();
        TileMapView *view = map->map();
        // A point a third of the way in is used because the centre would stay put even if the zoom
        // ignored the pointer.
        const QPoint at(view->width() / 3, view->height() / 3);
        // The place under the pointer is kept in map coordinates and turned back into pixels after
        // zooming. It must land within a hundredth of a pixel of where it was.
        const LatLng under = view->fromScreen(at);
        for (int i = 0; i < 3; ++i)
            wheel(view, at, 120); // one notch up: a scroll distance of -100
        // Each notch adds 0.1, so three make 14.3. The comparison needs near() because repeated
        // sums of 0.1 are not exact in binary.
        QVERIFY(near(view->zoom(), 14.3));
        const QPointF still = view->toScreen(under);
        QVERIFY(std::abs(still.x() - at.x()) < 0.01 && std::abs(still.y() - at.y()) < 0.01);
        // Both ends are held, not refused: a notch at 18 leaves 18, and two notches down from
        // 2.05, which would reach 1.85, stop at exactly 2. The double click at 17.8 is cut to 18
        // in the same way.
        view->setZoom(18);
        wheel(view, at, 120);
        QCOMPARE(view->zoom(), 18.0);
        view->setZoom(2.05);
        wheel(view, at, -240);
        QCOMPARE(view->zoom(), 2.0);
        view->setZoom(17.8);
        QTest::mouseDClick(view, Qt::LeftButton, {}, at);
        QCOMPARE(view->zoom(), 18.0);
        // Wheel and double click move no request position.
        QCOMPARE(map->state()->requestZoom(), 4.0);
        QVERIFY(!map->state()->markerTimer()->pending());
    }

    void dragsEndInOneDelayedRequest() {
        MapModule *map = openMainMap();
        // The opening request must be in before the drags, so that the later count of one means
        // the drags have added nothing yet.
        QVERIFY(waitUntil([&] { return markerBodies().size() == 1; }));
        TileMapView *view = map->map();
        const QPoint middle = view->rect().center();
        const LatLng before = view->center();
        drag(view, middle, middle + QPoint(200, 0));
        // The map moved with the pointer: what was in the middle is 200 to the right.
        const QPointF moved = view->toScreen(before);
        QVERIFY2(std::abs(moved.x() - (middle.x() + 200)) < 1.0, qPrintable(QString::number(moved.x())));
        QVERIFY(map->state()->markerTimer()->pending());
        QCOMPARE(map->state()->markerTimer()->interval(), 400);
        // This second drag falls into the waiting time of the first. Both together must lead to
        // one request, made with the position after the last of them.
        drag(view, middle, middle + QPoint(0, -150));
        TestSupport::expectQuiet(20);
        QCOMPARE(markerBodies().size(), 1);
        // fire() brings the delayed request forward, so the test does not have to sit out the 400
        // ms or depend on the speed of the machine.
        map->state()->markerTimer()->fire();
        QVERIFY(waitUntil([&] { return markerBodies().size() == 2; }));
        const QJsonObject body = markerBodies().last();
        QVERIFY(near(body.value(u"lat"_s).toDouble(), view->center().latitude()));
        QVERIFY(near(body.value(u"lng"_s).toDouble(), view->center().longitude()));
        // After a drag the request takes the view's zoom, 14, in place of the 4 it opened with.
        QCOMPARE(body.value(u"zoom"_s).toDouble(), 14.0);
        // Each release saved the position, for every map and the picker.
        QCOMPARE(m_app->store->values.value(u"add_zoom"_s), u"14.0"_s);
        QVERIFY(near(m_app->store->values.value(u"add_lat"_s).toDouble(), view->center().latitude()));
        // Keyboard: an arrow pans like a short drag, +/- zoom.
        const LatLng beforeKey = view->center();
        // The arrow and zoom keys are handled by the map view itself, so it takes the focus before
        // they are sent.
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Right);
        // The right arrow moves the centre east, so its longitude grows. The pan then goes through
        // the same timer as a drag.
        QVERIFY(view->center().longitude() > beforeKey.longitude());
        QVERIFY(map->state()->markerTimer()->pending());
        QTest::keyClick(view, Qt::Key_Plus);
        // A key press changes the zoom by half a level, as much as five wheel notches, and plus
        // and minus undo each other exactly.
        QCOMPARE(view->zoom(), 14.5);
        QTest::keyClick(view, Qt::Key_Minus);
        QCOMPARE(view->zoom(), 14.0);
    }

    void touchpadPinchZoomsInStepsAndEndsLikeADrag() {
        MapModule *map = openMainMap();
        QVERIFY(waitUntil([&] { return markerBodies().size() == 1; }));
        TileMapView *view = map->map();
        // The fingers are placed away from the centre, for otherwise a zoom around the middle of
        // the view would pass as well.
        const QPointF at(300, 200);
        const LatLng under = view->fromScreen(at);
        const auto gesture = [&](Qt::NativeGestureType type, qreal value) {
            // The 2 is the number of fingers, and the same point serves as local and scene
            // position. For a zoom gesture the value is the change in scale. Begin and end carry
            // 0.
            QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, at, at,
                                      view->mapToGlobal(at), value, QPointF());
            QCoreApplication::sendEvent(view, &event);
        };
        gesture(Qt::BeginNativeGesture, 0);
        for (int i = 0; i < 3; ++i)
            gesture(Qt::ZoomNativeGesture, 0.1); // fingers apart
        // Only the sign of a value counts, not its size. The values add up to 0.25, but the
        // expected zoom is three steps in less one out, so two times kPinchStep above 14.
        gesture(Qt::ZoomNativeGesture, -0.05);   // and a little together
        gesture(Qt::EndNativeGesture, 0);
        // Three steps in, one out, around the fingers; no first step out at the start.
        QVERIFY2(near(view->zoom(), 14.0 + 2 * TileMapView::kPinchStep),
                 qPrintable(QString::number(view->zoom())));
        const QPointF still = view->toScreen(under);
        QVERIFY(std::abs(still.x() - at.x()) < 0.01 && std::abs(still.y() - at.y()) < 0.01);
        // The end of a pinch moves the request position, like the end of a drag.
        QVERIFY(map->state()->markerTimer()->pending());
        map->state()->markerTimer()->fire();
        QVERIFY(waitUntil([&] { return markerBodies().size() == 2; }));
        // The request carries the fractional zoom the pinch ended on, not a rounded one.
        QVERIFY(near(markerBodies().last().value(u"zoom"_s).toDouble(), view->zoom()));
    }

    void markerErrorsShowABlankFirst() {
        // Clearing drops the standing empty answer from init(), so the two queued answers decide:
        // the first request gets one marker and the second one an error.
        m_server.clear();
        m_server.setFallback(tile());
        m_server.enqueue(u"/api/way/map/"_s,
                         ScriptedAnswer::json(200, markers({feature(u"w1"_s, 55.75291, 37.621564)})));
        // The error body is a bare JSON string and not an object with a detail, and its text must
        // still reach the user.
        m_server.enqueue(u"/api/way/map/"_s, ScriptedAnswer::json(400, u"Bad position"_s));
        MapModule *map = openMainMap();
        QVERIFY(waitUntil([&] { return map->markerLayer()->markers().size() == 1; }));
        // Asking directly, without a gesture, takes the second queued answer at once and leaves
        // the delay timer out of the test.
        map->state()->requestMarkers();
        QVERIFY(waitUntil([&] { return m_app->snack().startsWith(u" "_s); }));
        QVERIFY(m_app->snack().contains(u"Bad position"_s));
        // The old markers stay.
        QCOMPARE(map->markerLayer()->markers().size(), 1);
    }

    // A row with an empty expectation only demands that some message appears, because its answer
    // holds no text meant for the user. The rows cover error statuses with and without a readable
    // body, a good status with data of the wrong type, and a broken connection.
    void aFailedMarkerRequestSaysSo_data() {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<QString>("said");
        QTest::newRow("500 with a detail")
            << ScriptedAnswer::json(500, QJsonObject{{u"detail"_s, u"Boom"_s}}) << u"Boom"_s;
        QTest::newRow("500 empty") << ScriptedAnswer::text(500, QByteArray()) << QString();
        QTest::newRow("502 page") << ScriptedAnswer::text(502, "<html><body>Bad gateway</body></html>")
                                  << QString();
        QTest::newRow("bad answer") << ScriptedAnswer::json(200, QJsonObject{{u"data"_s, 3}}) << QString();
        ScriptedAnswer cut;
        // The header promises 500 bytes but only six follow, so the client meets a reply that ends
        // in the middle of its JSON.
        cut.raw = "HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n{\"data";
        QTest::newRow("connection cut") << cut << QString();
    }
    void aFailedMarkerRequestSaysSo() {
        QFETCH(ScriptedAnswer, answer);
        QFETCH(QString, said);
        m_server.clear();
        m_server.setFallback(tile());
        ApiFixture::quietFeed(m_server);
        // A standing answer is used instead of a queued one, so a repeated request would meet the
        // same failure and not an unscripted path.
        m_server.always(u"/api/way/map/"_s, answer);
        MapModule *map = openMainMap();
        QVERIFY(map);
        // The text is trimmed before the check because messages here start with a blank: a lone
        // blank would otherwise count as something said.
        QVERIFY(waitUntil([&] { return !m_app->snack().trimmed().isEmpty(); }));
        QVERIFY(m_app->snack().startsWith(u" "_s));
        if (!said.isEmpty())
            QVERIFY2(m_app->snack().contains(said), qPrintable(m_app->snack()));
        QVERIFY(map->markerLayer()->markers().isEmpty());
    }

    void aHeldAnswerArrivingAfterTheMapShowsDrawsItsMarkers() {
        m_server.clear();
        m_server.setFallback(tile());
        // The feature with latitude 95 stands between two good ones, so skipping it must not end
        // the reading of the list. The first feature lies exactly on the default centre, which is
        // why a click in the middle of the view hits it.
        ScriptedAnswer held = ScriptedAnswer::json(
            200, markers({feature(u"w1"_s, 55.75291, 37.621564), feature(u"bad"_s, 95, 37.6),
                          feature(u"w2"_s, 55.7600, 37.6300)}));
        // A held answer stays at the server until releaseHeld(), which gives the map time to open
        // and draw without any markers.
        held.held = true;
        m_server.enqueue(u"/api/way/map/"_s, held);
        MapModule *map = openMainMap();
        QVERIFY(waitUntil([&] { return markerBodies().size() == 1; }));
        TestSupport::expectQuiet(50);
        QVERIFY(map->markerLayer()->markers().isEmpty());
        m_server.releaseHeld();
        // The marker whose latitude is off the earth is skipped.
        QVERIFY(waitUntil([&] { return map->markerLayer()->markers().size() == 2; }));
        // Clicking the one in the middle opens its way.
        QTest::mouseClick(map->map(), Qt::LeftButton, {}, map->map()->rect().center());
        // The id of the clicked feature becomes the query value of the new location, so this also
        // proves that the right marker was hit.
        QVERIFY(waitUntil([&] { return m_app->router()->currentLocation() == u"/way/get?id=w1"_s; }));
    }

    void aUsersMapClosedWhileItsRequestRunsIsQuiet() {
        openMainMap();
        // The main map's request has to be finished before the server is cleared, or it could take
        // the held answer meant for the user's map.
        QVERIFY(waitUntil([&] { return markerBodies().size() == 1; }));
        m_server.clear();
        m_server.setFallback(tile());
        ScriptedAnswer held = ScriptedAnswer::json(200, markers({feature(u"w1"_s, 1, 1)}));
        held.held = true;
        m_server.enqueue(u"/api/way/map/"_s, held);
        push(new MapModule(std::nullopt, u"7"_s));
        QVERIFY(waitUntil([&] { return markerBodies().size() == 1; }));
        m_app->router()->pop();
        QVERIFY(waitUntil([&] { return qobject_cast<Index *>(m_app->router()->currentScreen()); }));
        // The answer is let go only after the map has been closed. The quiet spell gives it time
        // to arrive, so that a late reaction to it would show up as a message in the snack.
        m_server.releaseHeld();
        TestSupport::expectQuiet(100);
        QVERIFY(m_app->snack().isEmpty());
    }

    void filterAsksAgainWithTheType() {
        MapModule *map = openMainMap();
        QVERIFY(waitUntil([&] { return markerBodies().size() == 1; }));
        map->openFilter();
        QVERIFY(map->filterDialog());
        QCOMPARE(map->filterDialog()->selectedPosition(), 0);
        // The position in the dialog is one more than the type that is sent: position 0 goes with
        // type -1, no filter, and position 2 with type 1. The request goes out on the choice
        // itself, while the dialog is still open.
        map->filterDialog()->position(2)->click();
        QVERIFY(waitUntil([&] { return markerBodies().size() == 2; }));
        QCOMPARE(markerBodies().last().value(u"type"_s).toInt(), 1);
        QCOMPARE(map->state()->filterType(), 1);
        map->filterDialog()->closeButton()->click();
        // The dialog has to be gone before the filter is opened again. Otherwise the last check
        // might read the old dialog instead of one that was filled from the stored type.
        QVERIFY(waitUntil([&] { return !map->filterDialog(); }));
        map->openFilter();
        QCOMPARE(map->filterDialog()->selectedPosition(), 2);
    }

    void placeSearchWaitsForTheTypingToPause() {
        m_server.always(u"/search"_s,
                        ScriptedAnswer::json(200, places(u"Berlin"_s, u"52.5173885"_s, u"13.3951309"_s)));
        MapModule *map = openMainMap();
        QVERIFY(waitUntil([&] { return markerBodies().size() == 1; }));
        PlaceSearchBar *bar = map->searchBar();
        QLineEdit *edit = bar->lineEdit();
        QTest::mouseClick(edit, Qt::LeftButton);
        QVERIFY(map->state()->search()->viewSearchList());
        edit->setFocus();
        // The word is typed in two parts to show that further keys only restart the wait. Six key
        // presses leave a single pending search, and the log holds no request until the timer
        // fires.
        QTest::keyClicks(edit, u"Berl"_s);
        QTest::keyClicks(edit, u"in"_s);
        PlaceSearch *search = map->state()->search();
        QVERIFY(search->timer()->pending());
        QCOMPARE(search->timer()->interval(), 1000);
        QCOMPARE(m_server.requests(u"/search"_s).size(), 0);
        search->timer()->fire();
        QVERIFY(waitUntil([&] { return bar->resultButtons().size() == 1; }));
        const auto asked = m_server.requests(u"/search"_s);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(QUrlQuery(QString::fromLatin1(asked.first().rawQuery)).queryItemValue(u"q"_s), u"Berlin"_s);
        auto *result = qobject_cast<QAbstractButton *>(bar->resultButtons().first());
        // The second line shows the coordinates with each digit the service sent, since they are
        // passed as text and not shortened to a display format.
        QCOMPARE(result->text(), u"Berlin, Deutschland\n52.5173885, 13.3951309"_s);
        // The focus came back to the box with the caret at its end.
        QVERIFY(edit->hasFocus());
        // Six is the length of "Berlin". A caret at the start or a selected text would make the
        // next key damage what was typed.
        QCOMPARE(edit->cursorPosition(), 6);
        // Choosing a place moves the map and saves the position but asks for no markers, so this
        // count must be unchanged at the end.
        const int requestsBefore = markerBodies().size();
        result->click();
        QVERIFY(near(map->map()->center().latitude(), 52.5173885));
        QVERIFY(near(map->map()->center().longitude(), 13.3951309));
        QVERIFY(!map->state()->search()->viewSearchList());
        QVERIFY(waitUntil([&] { return m_app->store->values.value(u"add_lng"_s) == u"13.3951309"_s; }));
        TestSupport::expectQuiet(50);
        QCOMPARE(markerBodies().size(), requestsBefore);
    }

    // A long address takes the width of the results panel and is shown whole, not cut at a
    // button's 200 beside an empty panel.
    void placeResultsUseThePanelsWidth_data() {
        QTest::addColumn<QSize>("window");
        QTest::newRow("1280x720") << QSize(1280, 720);
        QTest::newRow("500x900") << QSize(500, 900);
    }
    void placeResultsUseThePanelsWidth() {
        QFETCH(QSize, window);
        const QString street =
            u"Baker Street, Marylebone, City of Westminster, Greater London, England, NW1 6XE"_s;
        m_server.always(u"/search"_s, ScriptedAnswer::json(200, places(street, u"51.5231"_s, u"-0.1585"_s)));
        MapModule *map = openMainMap();
        QVERIFY(map);
        // The window is resized after the map has opened, and the wait lets the new size take
        // effect before the panel is measured.
        m_app->root->resize(window);
        QVERIFY(waitUntil([&] { return m_app->root->size() == window; }));
        PlaceSearchBar *bar = map->searchBar();
        QTest::mouseClick(bar->lineEdit(), Qt::LeftButton);
        bar->lineEdit()->setFocus();
        QTest::keyClicks(bar->lineEdit(), u"Baker"_s);
        map->state()->search()->timer()->fire();
        QVERIFY(waitUntil([&] { return bar->resultButtons().size() == 1; }));
        QWidget *result = bar->resultButtons().first();
        QVERIFY(waitUntil([&] { return result->isVisible(); }));
        // The panel is measured and not assumed, because its width depends on the window size of
        // the row.
        const int panel = bar->panel()->width();
        QVERIFY2(result->width() >= panel - 40, qPrintable(u"%1 of %2"_s.arg(result->width()).arg(panel)));
        // This rules out the case where the panel itself is narrow and the check above would pass
        // with a small button.
        QVERIFY(result->width() > 208);
        // The whole text fits the button's box, lines wrapped.
        const QFontMetrics metrics(result->font());
        // The text is laid out in the width left after 18 pixels of padding, so a button of 400
        // gives it 382. The height of 10000 is merely room enough never to limit the result. The
        // height that comes back must fit the button less 8.
        const QRect needed = metrics.boundingRect(QRect(0, 0, result->width() - 8 - 10, 10000),
                                                  Qt::AlignCenter | Qt::TextWordWrap,
                                                  qobject_cast<QAbstractButton *>(result)->text());
        QVERIFY2(needed.height() <= result->height() - 8, qPrintable(QString::number(needed.height())));
    }

    void placeSearchSaysWhenItFindsNothingOrFails_data() {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<QString>("said");
        // An empty list is a valid answer with a fixed text of its own. The other rows are
        // failures, for which it is enough that some message is shown.
        QTest::newRow("nothing found") << ScriptedAnswer::json(200, QJsonArray{}) << u"No data"_s;
        QTest::newRow("garbage") << ScriptedAnswer::text(200, "<html>oops</html>") << QString();
        QTest::newRow("wrong shape") << ScriptedAnswer::json(200, QJsonArray{QJsonObject{{u"lat"_s, 1}}})
                                     << QString();
        QTest::newRow("down") << ScriptedAnswer::text(503, "busy") << QString();
        // 60 000 places: past what the service ever sends, refused before it is decoded.
        QJsonArray flood;
        // One place is made and then repeated, since the row depends on the number of entries and
        // not on their content.
        const QJsonObject one = places(u"Berlin"_s, u"52.5"_s, u"13.4"_s).first().toObject();
        for (int i = 0; i < 60000; ++i)
            flood.append(one);
        QTest::newRow("60 000 places") << ScriptedAnswer::json(200, flood) << QString();
    }
    void placeSearchSaysWhenItFindsNothingOrFails() {
        QFETCH(ScriptedAnswer, answer);
        QFETCH(QString, said);
        m_server.enqueue(u"/search"_s, answer);
        MapModule *map = openMainMap();
        PlaceSearch *search = map->state()->search();
        // The list is opened through the state instead of a click, so that the message label can
        // become visible at all.
        search->setViewSearchList(true);
        QTest::keyClicks(map->searchBar()->lineEdit(), u"Atlantis"_s);
        search->timer()->fire();
        // The label exists before there is anything to say, so it is looked up once and the wait
        // is for its visibility.
        auto *message = map->searchBar()->panel()->findChild<QLabel *>(u"placeMessage"_s);
        QVERIFY(waitUntil([&] { return message->isVisible(); }));
        QVERIFY(!message->text().isEmpty());
        if (!said.isEmpty())
            QCOMPARE(message->text(), said);
        QVERIFY(map->searchBar()->resultButtons().isEmpty());
        // The map still works.
        const LatLng before = map->map()->center();
        // Dragging 100 pixels to the left brings in what lies to the right, so the longitude of
        // the centre grows.
        drag(map->map(), QPoint(400, 400), QPoint(300, 400));
        QVERIFY(map->map()->center().longitude() > before.longitude());
    }

    void manyPlacesShowAsAListOfTheFirstFifty() {
        QJsonArray many;
        for (int i = 0; i < 300; ++i) {
            // The places are numbered so that a row can be recognised by its text after scrolling.
            QJsonObject place = places(u"Place %1"_s.arg(i), u"52.5"_s, u"13.4"_s).first().toObject();
            many.append(place);
        }
        m_server.enqueue(u"/search"_s, ScriptedAnswer::json(200, many));
        MapModule *map = openMainMap();
        PlaceSearch *search = map->state()->search();
        search->setViewSearchList(true);
        QTest::keyClicks(map->searchBar()->lineEdit(), u"Place"_s);
        search->timer()->fire();
        PlaceSearchBar *bar = map->searchBar();
        QVERIFY(waitUntil([&] { return !bar->resultButtons().isEmpty(); }));
        // The 300 places are cut to kMaxPlaces when they are stored, not merely when they are
        // shown, so the model's row count below is the same.
        QCOMPARE(search->mapData().size(), PlaceSearch::kMaxPlaces);
        // Only the buttons in view (and a few around) exist.
        QVERIFY2(bar->resultButtons().size() <= 8, qPrintable(QString::number(bar->resultButtons().size())));
        WidgetRowList *list = bar->resultList();
        QCOMPARE(list->model()->rowCount(), PlaceSearch::kMaxPlaces);
        // Scrolling to the end makes the list build the last rows and let go of the first. That is
        // why row 0 has no widget afterwards and the number of buttons stays small.
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        auto *last = qobject_cast<QAbstractButton *>(list->rowWidget(PlaceSearch::kMaxPlaces - 1));
        QVERIFY(last);
        // isVisibleTo() asks whether the button would show if the bar does, so the result does not
        // hang on the state of the window.
        QVERIFY(last->isVisibleTo(bar));
        // The last row has index kMaxPlaces - 1 and must be "Place 49". The first fifty are
        // therefore kept, in the order in which they came.
        QVERIFY(last->text().startsWith(u"Place 49, Deutschland\n"_s));
        QVERIFY(bar->resultButtons().size() <= 8);
        QVERIFY(!list->rowWidget(0));
        last->click();
        QVERIFY(!search->viewSearchList());
    }
};

// The test class is declared in a source file, so the moc output has to be included after it or
// its signals and slots would not link.
LORVANS_TEST_MAIN(MapModuleTest)
#include "tst_mapmodule.moc"
