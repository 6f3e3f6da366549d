// The map's input handler as a table: a sequence of mouse, wheel, key and touchpad events
// against a view of fixed size, and what came of it: the signals in order, what of them
// reached the view's parent, the zoom, and where a chosen point of the earth now stands.
// The view is never shown, so no tile is asked for.

#include "TestMain.h"
#include "map/TileLoader.h"
#include "map/TileMapInput.h"
#include "map/TileMapView.h"

#include <QNativeGestureEvent>
#include <QNetworkAccessManager>
#include <QTest>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// One event of a sequence. The kind decides which fields send() reads; the others keep their
// defaults.
struct Input {
    // The four mouse kinds come first and in this order because send() uses their number as an
    // index into its table of Qt event types.
    enum Kind { Press, Move, Release, DoubleClick, Wheel, Key, Pinch } kind;
    QPointF at;
    Qt::MouseButton button = Qt::LeftButton;
    QPoint angle;  // wheel notches, 120 each
    QPoint pixels; // touchpad scrolling
    int key = 0;
    Qt::NativeGestureType gesture = Qt::BeginNativeGesture;
    // For a zoom gesture, the relative change since the last event: 0.1 means ten percent larger.
    // Unused for the start and the end.
    double value = 0;
};

Input press(double x, double y, Qt::MouseButton button = Qt::LeftButton) {
    return {Input::Press, {x, y}, button, {}, {}};
}
// Names no button; whether one is held during the move follows from the presses and releases sent
// before it.
Input move(double x, double y) {
    return {Input::Move, {x, y}, Qt::NoButton, {}, {}};
}
Input release(double x, double y, Qt::MouseButton button = Qt::LeftButton) {
    return {Input::Release, {x, y}, button, {}, {}};
}
Input doubleClick(double x, double y, Qt::MouseButton button = Qt::LeftButton) {
    return {Input::DoubleClick, {x, y}, button, {}, {}};
}
// Vertical scrolling only. An ordinary mouse wheel reports just the angle, so pixels stays zero
// unless a row plays a touchpad.
Input wheel(double x, double y, int angle, int pixels = 0) {
    return {Input::Wheel, {x, y}, Qt::NoButton, QPoint(0, angle), QPoint(0, pixels)};
}
Input key(int k) {
    Input in{Input::Key, {}, Qt::NoButton, {}, {}};
    in.key = k;
    return in;
}
Input pinch(Qt::NativeGestureType type, double x, double y, double value = 0) {
    Input in{Input::Pinch, {x, y}, Qt::NoButton, {}, {}};
    in.gesture = type;
    in.value = value;
    return in;
}

// Whole numbers print without decimals, so a point reads "150,100" in the log and in the expected
// lists.
QString at(const QPointF &p) {
    return u"%1,%2"_s.arg(p.x()).arg(p.y());
}

// Takes clicks inside its square and says so.
class SquareLayer : public MapLayer {
public:
    explicit SquareLayer(QStringList *log)
        : m_log(log) {}
    void paint(QPainter &, const TileMapView &) override {}
    // Returning true takes the click, and the map then reports no tap; returning false lets it
    // become one.
    bool click(const QPointF &point, const TileMapView &) override {
        if (!kSquare.contains(point))
            return false;
        m_log->append(u"layer "_s + at(point));
        return true;
    }
    // Holds (50, 50) but not (150, 100), the two places where the rows press the button.
    static constexpr QRectF kSquare{0, 0, 100, 100};

private:
    QStringList *m_log;
};

// Notes the input events that the map let through to its parent.
class ParentLog : public QObject {
public:
    explicit ParentLog(QStringList *log)
        : m_log(log) {}
    // Installed on the view's parent. Qt passes a mouse or key event that a widget ignored on to
    // its parent, where it meets this filter first. Moves and releases are not noted, so a row for
    // an ignored button lists its press alone. Returning false lets the event continue.
    bool eventFilter(QObject *, QEvent *event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            m_log->append(u"parent press"_s);
            break;
        case QEvent::MouseButtonDblClick:
            m_log->append(u"parent double click"_s);
            break;
        case QEvent::KeyPress:
            m_log->append(u"parent key"_s);
            break;
        default:
            break;
        }
        return false;
    }

private:
    QStringList *m_log;
};

} // namespace

// Test columns are stored and fetched by their meta type, which this provides for the list of
// events.
Q_DECLARE_METATYPE(QList<Input>)

class MapInputTest : public QObject {
    Q_OBJECT

    void send(TileMapView *view, const Input &in) {
        // The view is never shown, but the events still need a global position that agrees with
        // the local one.
        const QPointF global = view->mapToGlobal(in.at);
        switch (in.kind) {
        case Input::Press:
        case Input::Move:
        case Input::Release:
        case Input::DoubleClick: {
            static const QEvent::Type types[] = {QEvent::MouseButtonPress, QEvent::MouseMove,
                                                 QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick};
            // Qt reports in buttons() the state after the event: a pressed button is already
            // included and a released one already gone. So the set is updated before the event is
            // built.
            if (in.kind == Input::Press || in.kind == Input::DoubleClick)
                m_buttons |= in.button;
            else if (in.kind == Input::Release)
                m_buttons &= ~in.button;
            // By Qt's convention a move is caused by no button, whatever is held down.
            const Qt::MouseButton button = in.kind == Input::Move ? Qt::NoButton : in.button;
            QMouseEvent event(types[in.kind], in.at, global, button, m_buttons, Qt::NoModifier);
            QCoreApplication::sendEvent(view, &event);
            break;
        }
        case Input::Wheel: {
            QWheelEvent event(in.at, global, in.pixels, in.angle, Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(view, &event);
            // Qt hands a wheel event on to the parents only when it came from the window system;
            // one the map ignored would go on.
            if (!event.isAccepted())
                m_log->append(u"wheel goes on"_s);
            break;
        }
        case Input::Key:
            // Sends a press and a release. The parent log notes the press only, so an unhandled
            // key leaves one entry.
            QTest::keyClick(view, Qt::Key(in.key));
            break;
        case Input::Pinch: {
            // Stands for two fingers. Local and scene position are the same here, and the delta is
            // empty because no row tests panning.
            QNativeGestureEvent event(in.gesture, QPointingDevice::primaryPointingDevice(), 2, in.at, in.at,
                                      global, in.value, QPointF());
            QCoreApplication::sendEvent(view, &event);
            break;
        }
        }
    }

    // Carries the held buttons from one send() to the next, as a real mouse would. A test has to
    // empty it before its first event.
    Qt::MouseButtons m_buttons;
    // Points at the log of the running test, a local variable, so that send() can add its own
    // entry in the right place among the signals.
    QStringList *m_log = nullptr;

private slots:
    // Each row gives the zoom at the start, the events, the log expected in order, the zoom at the
    // end, and a pair of points. When the pair is equal, the spot under that point must not move,
    // which is how zooming around the pointer is checked.
    void eventsBecomeCameraMovesAndSignals_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QList<Input>>("inputs");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<double>("zoomAfter");
        // A point of the earth under `from` before stands under `to` after.
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");

        // Read from the handler, so the pinch rows follow the constant when it changes.
        const double step = TileMapInput::kPinchStep;
        // Lies outside the layer's square and away from the middle, so zooming around the pointer
        // and zooming around the middle give different results here.
        const QPointF p(150, 100);
        // The middle of the 600 by 400 view, around which the keys work.
        const QPointF mid(300, 200);

        QTest::newRow("click") << 10.0 << QList{press(150, 100), release(150, 100)}
                               << QStringList{u"tapped 150,100"_s, u"released"_s} << 10.0 << p << p;
        // The tap is reported where the button was let go, not where it went down, and the map has
        // not moved by the wobble.
        QTest::newRow("a wobble under the threshold is still a click")
            << 10.0 << QList{press(150, 100), move(152, 101), release(152, 101)}
            << QStringList{u"tapped 152,101"_s, u"released"_s} << 10.0 << p << p;
        // The move to (152, 101) is still below the threshold and reports nothing. Once the drag
        // begins, its start is given as (150, 100) and the full (200, -40) is panned, so the spot
        // first touched ends exactly under the pointer.
        QTest::newRow("drag follows the pointer from where the button went down")
            << 10.0 << QList{press(150, 100), move(152, 101), move(350, 60), release(350, 60)}
            << QStringList{u"started 150,100"_s, u"updated 350,60 x1.00"_s, u"camera"_s, u"released"_s,
                           u"ended"_s}
            << 10.0 << p << QPointF(350, 60);
        // The map moves by (10, 0) and then by (0, 50), and each step has its own update and
        // camera change.
        QTest::newRow("each move of a drag pans")
            << 10.0 << QList{press(150, 100), move(160, 100), move(160, 150), release(160, 150)}
            << QStringList{u"started 150,100"_s,
                           u"updated 160,100 x1.00"_s,
                           u"camera"_s,
                           u"updated 160,150 x1.00"_s,
                           u"camera"_s,
                           u"released"_s,
                           u"ended"_s}
            << 10.0 << p << QPointF(160, 150);
        // The layer takes the place of the tap only; the release is still reported.
        QTest::newRow("a click a layer takes is no tap")
            << 10.0 << QList{press(50, 50), release(50, 50)} << QStringList{u"layer 50,50"_s, u"released"_s}
            << 10.0 << p << p;
        // The press falls inside the square, but the layer is not asked, because it hears of
        // clicks and not of drags.
        QTest::newRow("a drag from a layer is a drag")
            << 10.0 << QList{press(50, 50), move(250, 50), release(250, 50)}
            << QStringList{u"started 50,50"_s, u"updated 250,50 x1.00"_s, u"camera"_s, u"released"_s,
                           u"ended"_s}
            << 10.0 << QPointF(50, 50) << QPointF(250, 50);
        // The press goes on to the parent, and the map reports neither a drag of 200 pixels nor a
        // release.
        QTest::newRow("the right button is not the map's")
            << 10.0
            << QList{press(150, 100, Qt::RightButton), move(350, 100), release(350, 100, Qt::RightButton)}
            << QStringList{u"parent press"_s} << 10.0 << p << p;
        QTest::newRow("a release without a press")
            << 10.0 << QList{release(150, 100)} << QStringList{} << 10.0 << p << p;

        // One notch of 120 changes the zoom by 0.1.
        QTest::newRow("wheel notch up zooms in around the pointer")
            << 10.0 << QList{wheel(150, 100, 120)} << QStringList{u"camera"_s} << 10.1 << p << p;
        QTest::newRow("three notches down")
            << 10.0 << QList{wheel(150, 100, -120), wheel(150, 100, -120), wheel(150, 100, -120)}
            << QStringList{u"camera"_s, u"camera"_s, u"camera"_s} << 9.7 << p << p;
        // The two distances point in opposite directions to show which one counts: -50 pixels give
        // -0.05, and the notch up is disregarded.
        QTest::newRow("touchpad pixels count before the angle")
            << 10.0 << QList{wheel(150, 100, 120, -50)} << QStringList{u"camera"_s} << 9.95 << p << p;
        // The zoom cannot change, so no camera signal is sent. The event is still accepted, since
        // otherwise the log would say that it goes on.
        QTest::newRow("wheel stops at the top")
            << 18.0 << QList{wheel(150, 100, 120)} << QStringList{} << 18.0 << p << p;
        // Two notches would lead from 2.05 to 1.85 and are cut to 2. The spot under the pointer
        // stays in place even when the step is shortened.
        QTest::newRow("wheel stops at the bottom")
            << 2.05 << QList{wheel(150, 100, -240)} << QStringList{u"camera"_s} << 2.0 << p << p;
        QTest::newRow("a wheel event without distance goes on")
            << 10.0 << QList{wheel(150, 100, 0)} << QStringList{u"wheel goes on"_s} << 10.0 << p << p;

        QTest::newRow("double click zooms in around the pointer")
            << 10.0 << QList{doubleClick(150, 100)} << QStringList{u"camera"_s} << 10.5 << p << p;
        // 17.8 plus 0.5 would be 18.3 and is cut to 18.
        QTest::newRow("double click within the top")
            << 17.8 << QList{doubleClick(150, 100)} << QStringList{u"camera"_s} << 18.0 << p << p;
        // An empty log also means that the parent saw nothing: the map keeps this event without
        // acting on it, unlike a press of the right button.
        QTest::newRow("double click of the right button")
            << 10.0 << QList{doubleClick(150, 100, Qt::RightButton)} << QStringList{} << 10.0 << p << p;

        // An arrow key plays a whole gesture from the middle of the view, 120 pixels long. Here
        // the end comes before the release, while a drag with the mouse reports them the other way
        // round.
        const QStringList arrow{u"started 300,200"_s, u"updated %1 x1.00"_s, u"camera"_s, u"ended"_s,
                                u"released"_s};
        // The left arrow looks further left, so the earth moves right, from 300 to 420. The list
        // is copied first because replaceInStrings() changes the list it is called on.
        QTest::newRow("left arrow") << 10.0 << QList{key(Qt::Key_Left)}
                                    << QStringList(arrow).replaceInStrings(u"%1"_s, u"420,200"_s) << 10.0
                                    << mid << QPointF(420, 200);
        QTest::newRow("right arrow") << 10.0 << QList{key(Qt::Key_Right)}
                                     << QStringList(arrow).replaceInStrings(u"%1"_s, u"180,200"_s) << 10.0
                                     << mid << QPointF(180, 200);
        // The same rule upwards: the earth moves down, from 200 to 320.
        QTest::newRow("up arrow") << 10.0 << QList{key(Qt::Key_Up)}
                                  << QStringList(arrow).replaceInStrings(u"%1"_s, u"300,320"_s) << 10.0 << mid
                                  << QPointF(300, 320);
        QTest::newRow("down arrow") << 10.0 << QList{key(Qt::Key_Down)}
                                    << QStringList(arrow).replaceInStrings(u"%1"_s, u"300,80"_s) << 10.0
                                    << mid << QPointF(300, 80);
        // Keys zoom by 0.5, as a double click does, and report no gesture around the change.
        QTest::newRow("plus zooms around the middle")
            << 10.0 << QList{key(Qt::Key_Plus)} << QStringList{u"camera"_s} << 10.5 << mid << mid;
        QTest::newRow("equals is plus without shift")
            << 10.0 << QList{key(Qt::Key_Equal)} << QStringList{u"camera"_s} << 10.5 << mid << mid;
        QTest::newRow("minus") << 10.0 << QList{key(Qt::Key_Minus)} << QStringList{u"camera"_s} << 9.5 << mid
                               << mid;
        // 2.2 less 0.5 would be 1.7 and is cut to 2.
        QTest::newRow("minus within the bottom")
            << 2.2 << QList{key(Qt::Key_Minus)} << QStringList{u"camera"_s} << 2.0 << mid << mid;
        // Screens rely on this: a key the map has no use for, such as Escape, reaches the widgets
        // around it.
        QTest::newRow("other keys go on") << 10.0 << QList{key(Qt::Key_A), key(Qt::Key_Escape)}
                                          << QStringList{u"parent key"_s, u"parent key"_s} << 10.0 << p << p;

        // The reported scale multiplies up: 1.1, 1.21, 1.331, then 1.331 times 0.95, which is
        // about 1.26. The zoom only follows the sign of each value, so three steps in and one out
        // leave it two steps higher.
        QTest::newRow("pinch steps in and out around the fingers")
            << 10.0 << QList{pinch(Qt::BeginNativeGesture, 150, 100),
                             pinch(Qt::ZoomNativeGesture, 150, 100, 0.1),
                             pinch(Qt::ZoomNativeGesture, 150, 100, 0.1),
                             pinch(Qt::ZoomNativeGesture, 150, 100, 0.1),
                             pinch(Qt::ZoomNativeGesture, 150, 100, -0.05),
                             pinch(Qt::EndNativeGesture, 150, 100)}
            << QStringList{u"started 150,100"_s, u"updated 150,100 x1.10"_s,
                           u"camera"_s,          u"updated 150,100 x1.21"_s,
                           u"camera"_s,          u"updated 150,100 x1.33"_s,
                           u"camera"_s,          u"updated 150,100 x1.26"_s,
                           u"camera"_s,          u"ended"_s}
            << 10.0 + 2 * step << p << p;
        // The scale tells of the full 0.9, but the zoom still moves by a single step.
        QTest::newRow("pinch steps are fixed whatever the fingers did")
            << 10.0
            << QList{pinch(Qt::BeginNativeGesture, 150, 100), pinch(Qt::ZoomNativeGesture, 150, 100, 0.9),
                     pinch(Qt::EndNativeGesture, 150, 100)}
            << QStringList{u"started 150,100"_s, u"updated 150,100 x1.90"_s, u"camera"_s, u"ended"_s}
            << 10.0 + step << p << p;
        // The end is silent too, so listeners never hear of an end without a start.
        QTest::newRow("a pinch without its start does nothing")
            << 10.0
            << QList{pinch(Qt::ZoomNativeGesture, 150, 100, 0.1), pinch(Qt::EndNativeGesture, 150, 100)}
            << QStringList{} << 10.0 << p << p;
    }
    void eventsBecomeCameraMovesAndSignals() {
        QFETCH(double, zoom);
        QFETCH(QList<Input>, inputs);
        QFETCH(QStringList, expected);
        QFETCH(double, zoomAfter);
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);

        QNetworkAccessManager network;
        TileLoader loader(u"http://127.0.0.1:9"_s, 1024 * 1024, &network);
        // Receives what the view ignores. It owns the view, which is therefore created with new
        // and not deleted here.
        QWidget parent;
        QStringList log;
        m_log = &log;
        ParentLog parentLog(&log);
        parent.installEventFilter(&parentLog);
        auto *view = new TileMapView(&loader, &parent);
        // Fixes the middle at (300, 200), on which the rows for keys depend.
        view->resize(600, 400);
        view->setCamera(MapCamera(LatLng(55.75, 37.62), zoom));
        SquareLayer layer(&log);
        view->addLayer(&layer);
        TileMapInput *input = view->input();
        connect(input, &TileMapInput::gestureStarted, this,
                [&](const QPointF &focal) { log.append(u"started "_s + at(focal)); });
        connect(input, &TileMapInput::gestureUpdated, this, [&](const QPointF &focal, double scale) {
            // Two decimals round 1.331 to the 1.33 that the pinch row expects.
            log.append(u"updated %1 x%2"_s.arg(at(focal)).arg(scale, 0, 'f', 2));
        });
        connect(input, &TileMapInput::gestureEnded, this, [&] { log.append(u"ended"_s); });
        connect(input, &TileMapInput::tapped, this,
                [&](const QPointF &point) { log.append(u"tapped "_s + at(point)); });
        connect(input, &TileMapInput::released, this, [&] { log.append(u"released"_s); });
        // Connected after the camera was set up, so the log holds only changes made by the events.
        connect(view, &TileMapView::cameraChanged, this, [&] { log.append(u"camera"_s); });
        // The place on earth is taken before any event; afterwards the test asks where on the
        // screen it has gone.
        const LatLng anchor = view->fromScreen(from);
        // A row may end with a button still down, as those with only a double click do, and the
        // next one must not inherit it.
        m_buttons = {};

        for (const Input &in : std::as_const(inputs))
            send(view, in);

        QCOMPARE(log, expected);
        // Repeated steps of 0.1 are not exact in floating point, so the zoom is compared with a
        // tolerance, and a failure prints all 17 digits.
        QVERIFY2(std::abs(view->zoom() - zoomAfter) < 1e-9,
                 qPrintable(QString::number(view->zoom(), 'g', 17)));
        // The test goes back from the earth to the screen with the new camera. A hundredth of a
        // pixel allows for rounding in the two projections.
        const QPointF now = view->toScreen(anchor);
        QVERIFY2(std::abs(now.x() - to.x()) < 0.01 && std::abs(now.y() - to.y()) < 0.01, qPrintable(at(now)));
    }

    // The view passes the handler's signals on under the names screens follow.
    void theViewPassesTheSignalsOn() {
        QNetworkAccessManager network;
        TileLoader loader(u"http://127.0.0.1:9"_s, 1024 * 1024, &network);
        // No parent and no layers here: the test looks only at the view's own signals and its
        // cursor.
        TileMapView view(&loader);
        view.resize(600, 400);
        view.setCamera(MapCamera(LatLng(55.75, 37.62), 10));
        QStringList log;
        m_log = &log;
        connect(&view, &TileMapView::gestureStarted, this,
                [&](const QPointF &f) { log.append(u"started "_s + at(f)); });
        connect(&view, &TileMapView::gestureUpdated, this,
                [&](const QPointF &f, double s) { log.append(u"updated %1 x%2"_s.arg(at(f)).arg(s)); });
        connect(&view, &TileMapView::gestureEnded, this, [&] { log.append(u"ended"_s); });
        connect(&view, &TileMapView::tapped, this,
                [&](const QPointF &p) { log.append(u"tapped "_s + at(p)); });
        connect(&view, &TileMapView::released, this, [&] { log.append(u"released"_s); });
        m_buttons = {};
        send(&view, press(10, 20));
        send(&view, release(10, 20));
        send(&view, key(Qt::Key_Down));
        // The scale is printed without fixed decimals in this test, so it reads x1 and not x1.00.
        QCOMPARE(log, (QStringList{u"tapped 10,20"_s, u"released"_s, u"started 300,200"_s,
                                   u"updated 300,80 x1"_s, u"ended"_s, u"released"_s}));
        // Dragging shows the closed hand; at rest the open one.
        QCOMPARE(view.cursor().shape(), Qt::OpenHandCursor);
        send(&view, press(10, 20));
        // 90 pixels are far beyond a wobble, so this is a drag and the cursor changes while the
        // button is still down.
        send(&view, move(100, 20));
        QCOMPARE(view.cursor().shape(), Qt::ClosedHandCursor);
        send(&view, release(100, 20));
        QCOMPARE(view.cursor().shape(), Qt::OpenHandCursor);
    }
};

LORVANS_TEST_MAIN(MapInputTest)
#include "tst_mapinput.moc"
