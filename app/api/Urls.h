#pragma once
// Configuration of where the client talks to: build-time defaults, overridable
// for development by LORVANS_SERVER, LORVANS_TILES, LORVANS_NOMINATIM and
// LORVANS_CONTACT. Read once per run.

#include <QString>

namespace Urls {

QString serverOrigin();   // "https://host[:port]" without a trailing slash
QString URL();            // serverOrigin() + "/api": base of every request path
QString SHARE_URL();      // serverOrigin(): base of share links
QString getUrl();         // URL() + "/logs/data/": the error log
QString contactAddress(); // placed in the User-Agent
QString tileHost();       // OpenStreetMap tiles, sub-domain "a"
QString nominatimHost();
// Client download links of the sign-in screen.
QString downloadArchive();
QString downloadWindows();
QString downloadWebSite();
QString downloadAndroid();
QString downloadIos();

// Tests point the client at a local server without touching the environment.
void overrideServerOrigin(const QString &origin);
void overrideTileHost(const QString &host);
void overrideNominatimHost(const QString &host);

} // namespace Urls
