// On a real X server: a map dragged about with markers on it shows exactly what a fresh
// drawing of the same position shows. A drag moves the window's picture and draws only the
// uncovered strip, so a wrong strip, a smeared corner or attribution, or a marker left
// behind would show here as pixels that differ.

#include "Emulator.h"
#include "TestMain.h"
#include "TestSupport.h"

#include "classes/ImageCache.h"
#include "main/LocaleProvider.h"
#include "main/Main.h"
#include "main/Router.h"
#include "map/TileLoader.h"
#include "map/TileMapView.h"
#include "pages/index/Index.h"
#include "pages/map/MapModule.h"
#include "pages/map/widgets/MarkerLayer.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

using namespace Qt::StringLiterals;
using TestSupport::waitUntil;

namespace {

bool settled(TileMapView *view, MarkerLayer *markers) {
    const QList<TileId> tiles = view->visibleTiles();
    const bool tilesIn = std::all_of(
        tiles.begin(), tiles.end(), [](const TileId &t) { return !TileLoader::shared().cached(t).isNull(); });
    const auto &list = markers->markers();
    // Posters of the markers in view; the others are not asked for.
    const QRectF area = QRectF(view->rect()).adjusted(-40, -40, 40, 40);
    const bool postersIn = std::all_of(list.begin(), list.end(), [&](const MarkerModel &m) {
        return m.img.isEmpty() || !area.contains(view->toScreen(m.geo)) ||
               !ImageCache::shared().cached(QUrl(m.img)).isNull();
    });
    return tilesIn && postersIn && TileLoader::shared().inFlight() == 0;
}

// Pixels that differ by more than a rounding step.
int differing(const QImage &a, const QImage &b) {
    if (a.size() != b.size())
        return a.width() * a.height();
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 2 || std::abs(qGreen(p) - qGreen(q)) > 2 ||
                std::abs(qBlue(p) - qBlue(q)) > 2)
                ++count;
        }
    return count;
}

} // namespace

class MapPanTest : public QObject {
    Q_OBJECT

    TestSupport::Emulator m_emulator;

private slots:
    void initTestCase() {
        QString error;
        QVERIFY2(m_emulator.start(&error), qPrintable(error));
    }

    void draggedMapShowsWhatAFreshDrawingShows() {
        TestSupport::installRecordingStore({{u"read_rules"_s, u"true"_s}, {u"language_code"_s, u"en"_s}});
        Main root;
        root.resize(1100, 700);
        root.show();
        root.start(u"/index"_s);
        QVERIFY(waitUntil([&] { return root.started(); }));
        LocaleProvider::shared().loadLocale();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        auto *index = qobject_cast<Index *>(root.router()->currentScreen());
        QVERIFY(index);
        index->select(2);
        auto *module = qobject_cast<MapModule *>(index->currentModule());
        QVERIFY(module);
        TileMapView *view = module->map();
        QVERIFY(waitUntil([&] { return !module->markerLayer()->markers().isEmpty(); }, 10000));
        if (!waitUntil([&] { return settled(view, module->markerLayer()); }, 15000)) {
            int tilesMissing = 0, postersMissing = 0;
            for (const TileId &t : view->visibleTiles())
                tilesMissing += TileLoader::shared().cached(t).isNull();
            for (const MarkerModel &m : module->markerLayer()->markers())
                postersMissing += !m.img.isEmpty() &&
                                  view->rect().contains(view->toScreen(m.geo).toPoint()) &&
                                  ImageCache::shared().cached(QUrl(m.img)).isNull();
            QFAIL(qPrintable(
                u"not settled: %1 tiles, %2 posters missing, %3 in flight, %4 visible"_s.arg(tilesMissing)
                    .arg(postersMissing)
                    .arg(TileLoader::shared().inFlight())
                    .arg(view->visibleTiles().size())));
        }

        // Drags in every direction, each a run of small mouse moves as a hand makes them; the
        // path ends 22 to the left of and 27 above where it started.
        const QPoint middle = view->rect().center();
        const QList<QPoint> ends = {{90, 0}, {0, 70}, {-130, -40}, {25, -60}, {-7, 3}};
        const auto dragAll = [&] {
            for (const QPoint &end : ends) {
                QTest::mousePress(view, Qt::LeftButton, {}, middle);
                for (int i = 1; i <= 10; ++i) {
                    const QPoint at = middle + end * i / 10;
                    QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton,
                                     Qt::LeftButton, Qt::NoModifier);
                    QCoreApplication::sendEvent(view, &move);
                    // Each move reaches the screen before the next, as on a real desktop.
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
                    QCoreApplication::processEvents();
                }
                QTest::mouseRelease(view, Qt::LeftButton, {}, middle + end);
            }
        };
        // Once to have every tile and poster of the path, then again with nothing arriving
        // meanwhile, so no whole repaint hides what the moves drew.
        const MapCamera start = view->camera();
        dragAll();
        QVERIFY(waitUntil([&] { return settled(view, module->markerLayer()); }, 15000));
        view->setCamera(start);
        QVERIFY(waitUntil([&] { return settled(view, module->markerLayer()); }, 15000));
        QTest::qWait(200);
        const int requestsBefore = TileLoader::shared().requestCount();
        dragAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QCoreApplication::processEvents();
        TestSupport::expectQuiet(100);
        QCOMPARE(TileLoader::shared().requestCount(), requestsBefore);

        const QPoint topLeft = view->mapToGlobal(QPoint(0, 0));
        const auto grabMap = [&] {
            return QGuiApplication::primaryScreen()
                ->grabWindow(0, topLeft.x(), topLeft.y(), view->width(), view->height())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        };
        const QImage shown = grabMap();
        // The same position drawn whole, with what stands over the map (search box, filter).
        view->repaint();
        QCoreApplication::processEvents();
        QTest::qWait(100);
        const QImage fresh = grabMap();
        const int bad = differing(shown, fresh);
        if (bad > 0) {
            shown.save(u"mappan-shown.png"_s);
            fresh.save(u"mappan-fresh.png"_s);
        }
        QVERIFY2(bad == 0, qPrintable(u"%1 pixels differ (mappan-shown.png, mappan-fresh.png)"_s.arg(bad)));
        // And the view really moved: the position differs from where it opened.
        QVERIFY(std::abs(view->center().longitude() - 37.621564) > 1e-4);
    }
};

LORVANS_TEST_MAIN(MapPanTest)
#include "tst_mappan.moc"
