/*
 * Keeps the last map camera in the settings store as three separate decimal texts and puts it back
 * together only when all three are there and read as numbers.
 */
#include "SavedPosition.h"

#include "common/Log.h"
#include "facilities/Facilities.h"
#include "facilities/SettingsStore.h"
#include "records/DecimalText.h"

namespace SavedPosition {

QCoro::Task<std::optional<MapCamera>> read() {
    SettingsStore &store = Facilities::settingsStore();
    const std::optional<QString> lat = co_await store.read(QStringLiteral("add_lat"));
    const std::optional<QString> lng = co_await store.read(QStringLiteral("add_lng"));
    const std::optional<QString> zoom = co_await store.read(QStringLiteral("add_zoom"));
    // A partly saved position counts as none: a latitude without its longitude would open the map
    // at a place nobody chose.
    if (!lat || !lng || !zoom)
        co_return std::nullopt;
    const auto la = readDecimal(*lat);
    const auto ln = readDecimal(*lng);
    const auto z = readDecimal(*zoom);
    if (!la || !ln || !z) {
        qCInfo(lcMap, "saved map position does not read as numbers; the default stays");
        co_return std::nullopt;
    }
    MapCamera camera(LatLng(*la, *ln), 0);
    camera.setZoom(*z);
    co_return camera;
}

// The camera comes by value because the coroutine still reads it between its waits for the store.
QCoro::Task<> write(MapCamera camera) {
    SettingsStore &store = Facilities::settingsStore();
    co_await store.write(QStringLiteral("add_lat"), decimalText(camera.center().latitude()));
    co_await store.write(QStringLiteral("add_lng"), decimalText(camera.center().longitude()));
    co_await store.write(QStringLiteral("add_zoom"), decimalText(camera.zoom()));
}

} // namespace SavedPosition
