/*
 * Builds the JSON and image answers that tests script into a ScriptedServer, and brings up a whole
 * application root against it. A test calls pointAt() once the server listens, so that the URL
 * overrides are in place before an App starts sending requests. App then fills the settings,
 * installs them, and starts Main at the given location. The URL overrides and the Nominatim
 * instance are shared by the whole process and outlast an App, which is why App empties the
 * Nominatim cache each time it is built.
 */
#pragma once
// Shared set-up of the map screen tests: one scripted server standing in for the platform,
// the tile server and Nominatim; the application root on a recording store; tiles as
// small PNGs; and a clock for the Nominatim pace that never makes a test wait.

#include "ScriptedServer.h"
#include "TestSupport.h"

#include "api/Nominatim.h"
#include "api/Urls.h"
#include "main/LocaleProvider.h"
#include "main/Main.h"
#include "main/Router.h"
#include "theme/SnackBar.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <memory>

namespace MapTest {

using TestSupport::ScriptedAnswer;
using TestSupport::ScriptedServer;

// The PNG is drawn and encoded on the first call and kept in a static; later answers share the
// same bytes, so a map asking for many tiles costs one encoding.
inline ScriptedAnswer tile() {
    static const QByteArray bytes = [] {
        QImage image(256, 256, QImage::Format_RGB32);
        image.fill(QColor(0xdd, 0xe8, 0xcc));
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return out;
    }();
    ScriptedAnswer a;
    a.headers = {{"Content-Type", "image/png"}, {"Cache-Control", "max-age=600"}};
    a.body = bytes;
    return a;
}

// Takes latitude first but writes the coordinates as longitude, latitude, which is the order
// GeoJSON prescribes. Swapping them would put the marker elsewhere on the earth.
inline QJsonObject feature(const QString &id, double lat, double lng) {
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("type"), QStringLiteral("Feature")},
        {QStringLiteral("geometry"), QJsonObject{{QStringLiteral("type"), QStringLiteral("Point")},
                                                 {QStringLiteral("coordinates"), QJsonArray{lng, lat}}}},
        {QStringLiteral("properties"),
         QJsonObject{{QStringLiteral("poster"), QJsonObject{{QStringLiteral("poster_32"), QString()}}}}}};
}

inline QJsonObject markers(const QJsonArray &features) {
    return QJsonObject{
        {QStringLiteral("log"), QString()},
        {QStringLiteral("pages"), 1},
        {QStringLiteral("data"), QJsonObject{{QStringLiteral("type"), QStringLiteral("FeatureCollection")},
                                             {QStringLiteral("features"), features}}}};
}

// Nominatim sends coordinates as strings, so they are passed in and stored as text. The bounding
// box runs south, north, west, east; here it has no extent, since both corners are the place
// itself.
inline QJsonArray places(const QString &name, const QString &lat, const QString &lon) {
    return QJsonArray{
        QJsonObject{{QStringLiteral("place_id"), 1},
                    {QStringLiteral("licence"), QStringLiteral("ODbL")},
                    {QStringLiteral("osm_type"), QStringLiteral("relation")},
                    {QStringLiteral("osm_id"), 2},
                    {QStringLiteral("lat"), lat},
                    {QStringLiteral("lon"), lon},
                    {QStringLiteral("class"), QStringLiteral("boundary")},
                    {QStringLiteral("type"), QStringLiteral("administrative")},
                    {QStringLiteral("place_rank"), 8},
                    {QStringLiteral("importance"), 0.8},
                    {QStringLiteral("addresstype"), QStringLiteral("city")},
                    {QStringLiteral("name"), name},
                    {QStringLiteral("display_name"), QString(name + QStringLiteral(", Deutschland"))},
                    {QStringLiteral("boundingbox"), QJsonArray{lat, lat, lon, lon}}}};
}

// Points every host at server; the Nominatim pace runs on a clock a second ahead per look.
inline void pointAt(ScriptedServer &server) {
    Urls::overrideServerOrigin(server.origin());
    Urls::overrideTileHost(server.origin());
    Urls::overrideNominatimHost(server.origin());
    static qint64 now = 0;
    // Each look at the clock moves it on by the full minimum interval, so two looks are never
    // closer than the pace demands. The counter is static because the clock function is used after
    // this one has returned.
    Nominatim::shared().setClock([] { return now += Nominatim::kMinIntervalMs; });
}

class App {
public:
    App(QHash<QString, QString> store, const QString &location = QStringLiteral("/index"),
        const QString &language = QStringLiteral("en")) {
        // These two entries overwrite whatever the caller put under the same keys; the language is
        // chosen through the argument.
        store.insert(QStringLiteral("read_rules"), QStringLiteral("true"));
        store.insert(QStringLiteral("language_code"), language);
        this->store = TestSupport::installRecordingStore(store);
        // Answers cached by an earlier test would otherwise stand in for requests that this one
        // expects to see at the server.
        Nominatim::shared().clearCache();
        root = std::make_unique<Main>();
        root->resize(1280, 720);
        root->show();
        root->start(location);
        QVERIFY(TestSupport::waitUntil([&] { return root->started(); }));
        LocaleProvider::shared().loadLocale();
    }
    QString snack() const { return root->snackBarHost()->currentText(); }
    Router *router() const { return root->router(); }

    TestSupport::RecordingSettingsStore *store = nullptr;
    std::unique_ptr<Main> root;
};

} // namespace MapTest
