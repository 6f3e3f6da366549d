#pragma once
// The process-wide HTTP client every request goes through: one
// QNetworkAccessManager on the UI thread, certificates verified normally.

class QNetworkAccessManager;

namespace HttpClient {

// Installs the shared client (start-up); later calls return the same one.
QNetworkAccessManager &install();
QNetworkAccessManager &manager();
// A second client for public resources that say how long they keep (map tiles): answers
// kept in a disk cache in the per-user cache folder, read from there while fresh.
QNetworkAccessManager &cachingManager();
// Ends the shared clients' connections and its HTTP thread; does nothing when none was
// installed. Called while the application object still exists: that thread closes its
// TLS sockets as it ends, and Qt's TLS layer needs the application object to do so.
void closeConnections();

} // namespace HttpClient
