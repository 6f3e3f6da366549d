#pragma once

#include <QString>

namespace httplib {
struct Response;
}

// Small pages the emulator shows in a browser (the payment page, download errors): plain HTML with
// inline styles, no scripts, framed by no other site and kept by no cache.
namespace html {
// The text with &, <, >, " and ' written as entities, safe in element content and in quoted
// attribute values.
QString escape(const QString &text);
// A whole document around body (already HTML), titled with title (plain text).
QString page(const QString &language, const QString &title, const QString &body);
void send(httplib::Response &response, int status, const QString &document);
} // namespace html
