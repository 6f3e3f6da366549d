// A new user's way through the map against the emulator: the demo ways as markers, a place
// found by name with the emulator's Nominatim stand-in, a way opened from its marker and
// the map found where it was left on the way back.

#include "Emulator.h"
#include "TestMain.h"
#include "TestSupport.h"

#include "api/Nominatim.h"
#include "common/Debounce.h"
#include "main/LocaleProvider.h"
#include "main/Main.h"
#include "main/Router.h"
#include "map/TileMapView.h"
#include "pages/index/Index.h"
#include "pages/map/MapModule.h"
#include "pages/map/MapModuleState.h"
#include "pages/map/PlaceSearch.h"
#include "pages/map/widgets/MarkerLayer.h"
#include "pages/map/widgets/PlaceSearchBar.h"
#include "pages/way/WayPage.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;
using TestSupport::waitUntil;

// A single test walks through the whole journey against one running emulator; each step starts
// from the state the previous one left.
class MapEmulatorTest : public QObject {
    Q_OBJECT

    TestSupport::Emulator m_emulator;

private slots:
    void initTestCase() {
        QString error;
        QVERIFY2(m_emulator.start(&error), qPrintable(error));
        // Every look at the clock moves it on by the minimum interval, so place searches do not
        // wait for the Nominatim pace.
        static qint64 now = 0;
        Nominatim::shared().setClock([] { return now += Nominatim::kMinIntervalMs; });
    }

    void findAPlaceOpenAWayComeBack() {
        // The settings have to be installed before Main is built and started, so that the start
        // finds the rules read and the language chosen.
        TestSupport::installRecordingStore({{u"read_rules"_s, u"true"_s}, {u"language_code"_s, u"en"_s}});
        Main root;
        root.resize(1280, 720);
        root.show();
        root.start(u"/index"_s);
        QVERIFY(waitUntil([&] { return root.started(); }));
        LocaleProvider::shared().loadLocale();
        auto *index = qobject_cast<Index *>(root.router()->currentScreen());
        QVERIFY(index);
        index->select(2);
        auto *module = qobject_cast<MapModule *>(index->currentModule());
        QVERIFY(module);
        // The demo ways around Moscow come as markers.
        QVERIFY(waitUntil([&] { return module->markerLayer()->markers().size() > 3; }, 10000));

        // Find Kazan by name.
        QLineEdit *edit = module->searchBar()->lineEdit();
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClicks(edit, u"Kazan"_s);
        // Fires the debounce timer at once instead of waiting for it to run out after the last
        // key.
        module->state()->search()->timer()->fire();
        QVERIFY(waitUntil([&] { return !module->searchBar()->resultButtons().isEmpty(); }));
        auto *first = qobject_cast<QAbstractButton *>(module->searchBar()->resultButtons().first());
        QVERIFY(first->text().contains(u"Kazan"_s));
        first->click();
        TileMapView *view = module->map();
        // The tolerance of 0.05 degrees is about 5.5 km north to south and 3 km east to west at
        // this latitude, enough to say that the map went to Kazan.
        QVERIFY(std::abs(view->center().latitude() - 55.7964) < 0.05);
        QVERIFY(std::abs(view->center().longitude() - 49.1089) < 0.05);

        // A drag ends the gesture: the markers around Kazan are asked 400 ms later.
        const QPoint middle = view->rect().center();
        QTest::mousePress(view, Qt::LeftButton, {}, middle);
        // Five pixels each way count as a drag and not as a click, yet hardly move the map away
        // from Kazan.
        QMouseEvent move(QEvent::MouseMove, middle + QPoint(5, 5), view->mapToGlobal(middle + QPoint(5, 5)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &move);
        QTest::mouseRelease(view, Qt::LeftButton, {}, middle + QPoint(5, 5));
        module->state()->markerTimer()->fire();
        // Markers of the earlier area may still be listed when the timer fires, so the wait looks
        // for one near Kazan's longitude and not for a number of markers.
        QVERIFY(waitUntil([&] {
            const auto &markers = module->markerLayer()->markers();
            return std::any_of(markers.begin(), markers.end(), [](const MarkerModel &m) {
                return std::abs(m.geo.longitude() - 49.11) < 0.05;
            });
        }));

        // Open the Kazan way under its marker.
        MarkerModel kazan;
        // The wait above has proved that a match exists; with several, the last one is used.
        for (const MarkerModel &m : module->markerLayer()->markers())
            if (std::abs(m.geo.longitude() - 49.11) < 0.05)
                kazan = m;
        // Brings the marker to the middle of the view, where it can be clicked. The camera is
        // copied afterwards because this is the position expected on return.
        view->setCenter(kazan.geo);
        const MapCamera left = view->camera();
        // Lets the event loop run, so that work posted by the camera change is done before the
        // click.
        QTest::qWait(50);
        QTest::mouseClick(view, Qt::LeftButton, {}, view->toScreen(kazan.geo).toPoint());
        QVERIFY(waitUntil([&] { return qobject_cast<WayPage *>(root.router()->currentScreen()); }));
        QCOMPARE(root.router()->currentLocation(), u"/way/get?id="_s + kazan.uuid);
        root.router()->pop();
        // Compares pointers: the index screen stayed alive beneath the way page and was not built
        // anew. The same goes for the module below, which is why module and view can still be used
        // here.
        QVERIFY(waitUntil([&] { return root.router()->currentScreen() == index; }));
        QCOMPARE(index->currentModule(), module);
        QCOMPARE(view->camera(), left);
    }
};

LORVANS_TEST_MAIN(MapEmulatorTest)
#include "tst_map_emulator.moc"
