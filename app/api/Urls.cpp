/*
 * Builds the addresses of the server, the map tiles and the place search from three base hosts.
 * Each base is its override when that is not empty, else an environment variable, else a built-in
 * default. Bases lose their trailing slashes, so paths starting with "/" can be appended directly.
 * Environment values are read once, on first use, while an override applies from the next call.
 */
#include "Urls.h"

#include <QtGlobal>

namespace {

QString fromEnv(const char *name, const char *fallback) {
    QString v = qEnvironmentVariable(name);
    // A variable that is set but empty counts as not set.
    if (v.isEmpty())
        v = QString::fromUtf8(fallback);
    while (v.endsWith(u'/'))
        v.chop(1);
    return v;
}

// Returned by reference so that the setter writes the same string the getter reads.
QString &originOverride() {
    static QString o;
    return o;
}
QString &tileOverride() {
    static QString o;
    return o;
}
QString &nominatimOverride() {
    static QString o;
    return o;
}

QString withoutTrailingSlash(QString text) {
    while (text.endsWith(u'/'))
        text.chop(1);
    return text;
}

} // namespace

namespace Urls {

QString serverOrigin() {
    if (!originOverride().isEmpty())
        return originOverride();
    static const QString origin = fromEnv("LORVANS_SERVER", LORVANS_DEFAULT_SERVER);
    return origin;
}

// An empty text, or one of slashes only, removes the override and brings back the environment
// value or default.
void overrideServerOrigin(const QString &origin) {
    originOverride() = withoutTrailingSlash(origin);
}

void overrideTileHost(const QString &host) {
    tileOverride() = withoutTrailingSlash(host);
}

void overrideNominatimHost(const QString &host) {
    nominatimOverride() = withoutTrailingSlash(host);
}

QString URL() {
    return serverOrigin() + QStringLiteral("/api");
}
QString SHARE_URL() {
    return serverOrigin();
}
// Unlike the bases, this address keeps its trailing slash.
QString getUrl() {
    return URL() + QStringLiteral("/logs/data/");
}

QString contactAddress() {
    static const QString contact = fromEnv("LORVANS_CONTACT", LORVANS_DEFAULT_CONTACT);
    return contact;
}

QString tileHost() {
    if (!tileOverride().isEmpty())
        return tileOverride();
    static const QString host = fromEnv("LORVANS_TILES", "https://a.tile.openstreetmap.org");
    return host;
}

QString nominatimHost() {
    if (!nominatimOverride().isEmpty())
        return nominatimOverride();
    static const QString host = fromEnv("LORVANS_NOMINATIM", "https://nominatim.openstreetmap.org");
    return host;
}

// The download addresses are built from serverOrigin() on each call, so an override of the server
// moves them too.
QString downloadArchive() {
    return serverOrigin() + QStringLiteral("/download/lorvans-macos.zip");
}
QString downloadWindows() {
    return serverOrigin() + QStringLiteral("/download/lorvans-setup.exe");
}
QString downloadWebSite() {
    return serverOrigin();
}
QString downloadAndroid() {
    return serverOrigin() + QStringLiteral("/download/android");
}
QString downloadIos() {
    return serverOrigin() + QStringLiteral("/download/ios");
}

} // namespace Urls
