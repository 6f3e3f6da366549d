#pragma once
// The process-wide HTTP client every request goes through: one
// QNetworkAccessManager on the UI thread, certificates verified normally.

class QNetworkAccessManager;

namespace HttpClient {

// Installs the shared client (start-up); later calls return the same one.
QNetworkAccessManager &install();
QNetworkAccessManager &manager();

} // namespace HttpClient
