// The place picker against a scripted server: where it opens, the address of the point
// under the pin on every rest, its zoom limits, its search, and what Save and the close
// button hand back.

#include "ApiFixture.h"
#include "MapTestSupport.h"
#include "TestMain.h"
#include "common/FilePrivate.h"

#include "common/Debounce.h"
#include "controls/SimpleButton.h"
#include "main/Routes.h"
#include "map/TileMapView.h"
#include "pages/map/PlaceSearch.h"
#include "pages/map/widgets/PlaceSearchBar.h"
#include "pages/place/AddMap.h"
#include "pages/place/AddMapState.h"

#include <QCoro/QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QUrlQuery>
#include <memory>

using namespace Qt::StringLiterals;
using namespace MapTest;
using TestSupport::waitUntil;

namespace {

namespace LORVANS_UNITY_ID {
// Coordinates are compared to a millionth of a degree, about 0.1 m of latitude, so rounding on the
// way through the map does not matter while a real move still shows.
bool near(double a, double b) {
    return std::abs(a - b) < 1e-6;
}
} // namespace LORVANS_UNITY_ID

// An invalid value alone is ambiguous: it is there before the picker answers and also after a
// close without a result. Tests therefore wait for done first and only then look at value.
struct Picked {
    bool done = false;
    QVariant value;
};

// Shared with the pusher: a test may end (and its app go) before the picker answers, and the
// pusher then resumes on a later turn with no answer.
QCoro::Task<> pick(Router *router, std::shared_ptr<Picked> out) {
    QCoro::Task<QVariant> pushing = router->push(Locations::placePicker());
    // The value is stored before done is set, so whoever sees done also sees the final answer.
    out->value = co_await pushing;
    out->done = true;
}

// The label is expected to read "Russia, <road>", which can only come from the address parts,
// since display_name holds the road alone.
QJsonObject reverseAnswer(const QString &road) {
    return QJsonObject{{u"display_name"_s, road},
                       {u"address"_s, QJsonObject{{u"country"_s, u"Russia"_s}, {u"road"_s, road}}}};
}

} // namespace

// Each test opens the picker through the router, drives its widgets with Qt events and checks both
// ends: the requests the server recorded and the value the pushed route gave back. One server
// listens for the whole run, its script is set anew before each test, and the app lives only as
// long as the test.
class AddMapTest : public QObject {
    Q_OBJECT

    ScriptedServer m_server;
    std::unique_ptr<App> m_app;

    // Starts the picker without waiting for its answer, which arrives later in picked. The app is
    // built on the first call of a test and kept for the next one, so a second opening sees what
    // the first left behind; store counts only when the app is built.
    AddMap *open(const std::shared_ptr<Picked> &picked, QHash<QString, QString> store = {}) {
        if (!m_app)
            m_app = std::make_unique<App>(store);
        pick(m_app->router(), picked);
        AddMap *page = nullptr;
        waitUntil([&] {
            return (page = qobject_cast<AddMap *>(m_app->router()->currentScreen())) && page->isVisible();
        });
        if (page)
            waitUntil([&] { return page->state()->started(); });
        return page;
    }
    // The queries of the address requests in the order they came, counted since the server was
    // last cleared.
    QList<QUrlQuery> reverses() const {
        QList<QUrlQuery> out;
        for (const auto &r : m_server.requests(u"/reverse"_s))
            out.append(QUrlQuery(QString::fromLatin1(r.rawQuery)));
        return out;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_server.listen());
        pointAt(m_server);
    }
    void init() {
        m_server.clear();
        m_server.setFallback(tile());
        m_server.always(u"/reverse"_s, ScriptedAnswer::json(200, reverseAnswer(u"Nevsky Prospekt"_s)));
        ApiFixture::quietFeed(m_server);
    }
    // QtTest runs this after a failed test too, so a position remembered by one test cannot become
    // the starting place of the next.
    void cleanup() { m_app.reset(); }

    void firstOpenAsksTheAddressOfTheDefaultPlace() {
        const auto picked = std::make_shared<Picked>();
        AddMap *page = open(picked);
        QVERIFY(page);
        QVERIFY(LORVANS_UNITY_ID::near(page->map()->center().latitude(), 59.93));
        QVERIFY(LORVANS_UNITY_ID::near(page->map()->center().longitude(), 30.31));
        QCOMPARE(page->map()->zoom(), 14.0);
        QVERIFY(waitUntil([&] { return page->addressLabel()->text() == u"Russia, Nevsky Prospekt"_s; }));
        // Exactly one request: opening must not ask once for the initial position and again when
        // the map settles.
        QCOMPARE(reverses().size(), 1);
        QCOMPARE(reverses().first().queryItemValue(u"lat"_s), u"59.93"_s);
        QCOMPARE(reverses().first().queryItemValue(u"lon"_s), u"30.31"_s);
        QVERIFY(!m_server.requests(u"/reverse"_s).first().hasHeader("Authorization"));
        // The pin stands 20 above the middle of the map.
        const QPointF pin = QRectF(page->pin()->geometry()).center();
        // Both geometries are in parent coordinates, and y grows downwards, hence minus 20 for
        // above. QRectF keeps half pixels, so the tolerance of 1 covers odd sizes.
        const QPointF middle = QRectF(page->map()->geometry()).center();
        QVERIFY(std::abs(pin.x() - middle.x()) <= 1);
        QVERIFY(std::abs(pin.y() - (middle.y() - 20)) <= 1);
    }

    void movingAndClosingIsRememberedForTheNextOpening() {
        const auto first = std::make_shared<Picked>();
        AddMap *page = open(first);
        QVERIFY(waitUntil([&] { return reverses().size() == 1; }));
        TileMapView *view = page->map();
        const QPoint middle = view->rect().center();
        QTest::mousePress(view, Qt::LeftButton, {}, middle);
        for (int i = 1; i <= 4; ++i) {
            const QPoint at = middle + QPoint(-60 * i, 40 * i);
            // A move event names no button of its own; the held left button in the buttons
            // argument is what makes it a drag. The four steps end at (-240, 160) from the middle,
            // just where the release follows.
            QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(view, &move);
        }
        QTest::mouseRelease(view, Qt::LeftButton, {}, middle + QPoint(-240, 160));
        const LatLng left = view->center();
        QVERIFY(!LORVANS_UNITY_ID::near(left.longitude(), 30.31));
        // Letting go asked the address of the new point.
        QVERIFY(waitUntil([&] { return reverses().size() == 2; }));
        // The centre was read right after the release, so the map must not glide on afterwards,
        // and the query must carry enough digits to survive QCOMPARE's narrow tolerance for
        // doubles.
        QCOMPARE(reverses().last().queryItemValue(u"lon"_s).toDouble(), left.longitude());
        page->closeButton()->click();
        QVERIFY(waitUntil([&] { return first->done; }));
        QVERIFY(!first->value.isValid());

        const auto second = std::make_shared<Picked>();
        AddMap *again = open(second);
        QVERIFY(waitUntil(
            [&] { return LORVANS_UNITY_ID::near(again->map()->center().longitude(), left.longitude()); }));
        QVERIFY(LORVANS_UNITY_ID::near(again->map()->center().latitude(), left.latitude()));
    }

    void zoomStaysWithinItsLimits() {
        const auto picked = std::make_shared<Picked>();
        AddMap *page = open(picked);
        TileMapView *view = page->map();
        const QPoint at(50, 60);
        view->setZoom(17.8);
        // From 17.8 the zoom must land on 18 exactly, neither refusing the step nor passing the
        // limit; the second double click then changes nothing.
        QTest::mouseDClick(view, Qt::LeftButton, {}, at);
        QCOMPARE(view->zoom(), 18.0);
        QTest::mouseDClick(view, Qt::LeftButton, {}, at);
        QCOMPARE(view->zoom(), 18.0);
        view->setZoom(2.1);
        // An angle of -1200 is ten ordinary wheel notches of 120 outwards, far more than the 0.1
        // left above the lower limit.
        QWheelEvent out(at, view->mapToGlobal(at), QPoint(), QPoint(0, -1200), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view, &out);
        QCOMPARE(view->zoom(), 2.0);
    }

    void saveHandsBackThePointTheAddressAndTheSearch() {
        m_server.always(u"/search"_s,
                        ScriptedAnswer::json(200, places(u"Kazan"_s, u"55.7823547"_s, u"49.1242266"_s)));
        const auto picked = std::make_shared<Picked>();
        AddMap *page = open(picked);
        QVERIFY(waitUntil([&] { return page->state()->address() == AddMapState::Address::Shown; }));
        PlaceSearch *search = page->state()->search();
        QLineEdit *edit = page->searchBar()->lineEdit();
        edit->setFocus();
        QTest::keyClicks(edit, u"Kaz"_s);
        QVERIFY(search->timer()->pending());
        QCOMPARE(m_server.requests(u"/search"_s).size(), 0);
        // Firing the debounce by hand sends the search now, without waiting out its delay; the
        // checks above show that typing alone sent nothing.
        search->timer()->fire();
        QVERIFY(waitUntil([&] { return page->searchBar()->resultButtons().size() == 1; }));
        QCOMPARE(m_server.requests(u"/search"_s).size(), 1);
        // Clearing drops the recorded requests as well as the script, so the first reverse seen
        // below belongs to the chosen place. The new road name tells its answer from the one shown
        // at opening.
        m_server.clear();
        m_server.setFallback(tile());
        m_server.always(u"/reverse"_s, ScriptedAnswer::json(200, reverseAnswer(u"Kremlin Street"_s)));
        qobject_cast<QAbstractButton *>(page->searchBar()->resultButtons().first())->click();
        // Choosing a place moves the map there, saves it and asks its address.
        QVERIFY(LORVANS_UNITY_ID::near(page->map()->center().latitude(), 55.7823547));
        QVERIFY(waitUntil([&] { return page->addressLabel()->text() == u"Russia, Kremlin Street"_s; }));
        QCOMPARE(reverses().first().queryItemValue(u"lat"_s), u"55.7823547"_s);
        QCOMPARE(m_app->store->values.value(u"add_lat"_s), u"55.7823547"_s);
        page->saveButton()->click();
        QVERIFY(waitUntil([&] { return picked->done; }));
        const QVariantMap result = picked->value.toMap();
        QCOMPARE(result.value(u"street"_s).toString(), u"Russia, Kremlin Street"_s);
        // The search handed back is the text as typed, "Kaz", not the name of the chosen result,
        // "Kazan".
        QCOMPARE(result.value(u"search"_s).toString(), u"Kaz"_s);
        const LatLng geo = result.value(u"geo"_s).value<LatLng>();
        QVERIFY(LORVANS_UNITY_ID::near(geo.latitude(), 55.7823547));
        QVERIFY(LORVANS_UNITY_ID::near(geo.longitude(), 49.1242266));
    }

    void aFailedReverseShowsItsMessageAndKeepsTheAddress() {
        const auto picked = std::make_shared<Picked>();
        AddMap *page = open(picked);
        // An address must have been shown first, or there would be nothing for the failure to
        // keep.
        QVERIFY(waitUntil([&] { return page->state()->address() == AddMapState::Address::Shown; }));
        m_server.clear();
        m_server.setFallback(tile());
        m_server.enqueue(u"/reverse"_s, ScriptedAnswer::text(502, "<html>Bad gateway</html>"));
        QTest::keyClick(page->map(), Qt::Key_Left);
        QVERIFY(waitUntil([&] { return page->state()->address() == AddMapState::Address::Failed; }));
        QVERIFY(!page->addressLabel()->text().isEmpty());
        QVERIFY(!page->addressLabel()->text().contains(u"<html>"_s));
        // The label now carries the failure message, while the state still holds the last good
        // address separately.
        QCOMPARE(page->state()->addressStr(), u"Russia, Nevsky Prospekt"_s);
        // Escape closes without a result.
        QTest::keyClick(page->map(), Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return picked->done; }));
        QVERIFY(!picked->value.isValid());
    }

    void restsInQuickSuccessionShowTheLastAddress() {
        const auto picked = std::make_shared<Picked>();
        AddMap *page = open(picked);
        QVERIFY(waitUntil([&] { return reverses().size() == 1; }));
        m_server.clear();
        m_server.setFallback(tile());
        ScriptedAnswer slow = ScriptedAnswer::json(200, reverseAnswer(u"Old Road"_s));
        slow.delayMs = 300;
        // Queued answers go out in order of arrival: the first rest gets the slow "Old Road", the
        // second the immediate "New Road".
        m_server.enqueue(u"/reverse"_s, slow);
        m_server.enqueue(u"/reverse"_s, ScriptedAnswer::json(200, reverseAnswer(u"New Road"_s)));
        QTest::keyClick(page->map(), Qt::Key_Left);
        // The first request must have reached the server before the next key press, otherwise the
        // slow answer might not belong to the older rest.
        QVERIFY(waitUntil([&] { return reverses().size() == 1; }));
        // The map rests again before the first answer is back.
        QTest::keyClick(page->map(), Qt::Key_Up);
        QVERIFY(waitUntil([&] { return reverses().size() == 2; }));
        // The result is ignored on purpose: after a timeout the QCOMPARE below reports the text
        // actually shown.
        waitUntil([&] { return page->addressLabel()->text() == u"Russia, New Road"_s; });
        QCOMPARE(page->addressLabel()->text(), u"Russia, New Road"_s);
        // The old answer is held for 300 ms, so 400 ms of quiet gives it time to arrive, and it
        // must not replace the newer address.
        TestSupport::expectQuiet(400);
        QCOMPARE(page->addressLabel()->text(), u"Russia, New Road"_s);
    }
};

LORVANS_TEST_MAIN(AddMapTest)
#include "tst_addmap.moc"
