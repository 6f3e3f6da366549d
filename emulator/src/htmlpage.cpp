/*
 * Builds small HTML documents and sends them with headers that restrict what a browser may do with
 * them. A caller escapes its own texts with escape(), assembles the body from them, wraps it with
 * page() and passes the result to send(). The inline style sheet in page() and the content policy
 * in send() depend on each other.
 */
#include "htmlpage.h"

#include <httplib.h>

using namespace Qt::StringLiterals;

namespace html {

// Works in a single pass over the input, so the ampersands it writes are not escaped again: "<b>"
// gives "&lt;b&gt;", and text that is already escaped would be escaped twice.
QString escape(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += u"&amp;"_s;
            break;
        case u'<':
            out += u"&lt;"_s;
            break;
        case u'>':
            out += u"&gt;"_s;
            break;
        case u'"':
            out += u"&quot;"_s;
            break;
        case u'\'':
            out += u"&#39;"_s;
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Only language and title are escaped here. The body goes in unchanged, so the caller must have
// escaped any outside text in it.
QString page(const QString &language, const QString &title, const QString &body) {
    static const QString style = uR"(
body{margin:0;min-height:100vh;display:flex;align-items:center;justify-content:center;
background:linear-gradient(135deg,#1d2b4f,#3b5998 60%,#6a8fd8);color:#1f2430;
font:16px/1.45 "Segoe UI",system-ui,-apple-system,Roboto,"Noto Sans",Arial,sans-serif}
main{background:#fff;border-radius:18px;box-shadow:0 18px 50px rgba(0,0,0,.28);width:min(440px,92vw);
padding:28px 32px 24px}
.brand{display:flex;align-items:center;gap:10px;font-weight:600;color:#3b5998;letter-spacing:.02em}
.brand b{display:inline-block;width:30px;height:30px;border-radius:8px;background:#3b5998;color:#fff;
text-align:center;line-height:30px}
h1{font-size:22px;margin:18px 0 6px}
.muted{color:#6b7280;font-size:14px}
.order{font-family:ui-monospace,Consolas,monospace;font-size:13px;word-break:break-all;background:#f3f5f9;
border-radius:8px;padding:6px 10px;margin:4px 0 14px}
ul{list-style:none;padding:0;margin:0 0 10px}
li{display:flex;justify-content:space-between;gap:16px;padding:8px 0;border-bottom:1px solid #eceff4}
li span:last-child{white-space:nowrap}
.total{display:flex;justify-content:space-between;font-size:20px;font-weight:700;margin:12px 0 20px}
.actions{display:flex;gap:12px}
.actions form{flex:1;margin:0}
button{width:100%;border:0;border-radius:22px;padding:12px 14px;font:inherit;font-weight:600;cursor:pointer;
white-space:nowrap}
.pay{background:#2e7d32;color:#fff}
.pay:hover{background:#276b2b}
.cancel{background:#eceff4;color:#1f2430}
.cancel:hover{background:#dde2ea}
.state{font-size:54px;line-height:1;margin-top:14px}
.state.done{color:#2e7d32}
.state.off{color:#b23b3b}
.note{margin-top:18px;font-size:12px;color:#9aa0aa;text-align:center}
)"_s;
    return u"<!DOCTYPE html>\n<html lang=\""_s + escape(language) +
           u"\">\n<head>\n<meta charset=\"utf-8\">\n<meta name=\"viewport\" "
           "content=\"width=device-width, initial-scale=1\">\n<title>"_s +
           escape(title) + u"</title>\n<style>"_s + style + u"</style>\n</head>\n<body>\n<main>\n"_s + body +
           u"\n</main>\n</body>\n</html>\n"_s;
}

void send(httplib::Response &response, int status, const QString &document) {
    response.status = status;
    // 'unsafe-inline' is needed for the style element page() writes; scripts, images and other
    // loads fall under default-src 'none'. The last three directives do not inherit from
    // default-src, so each must be spelled out. Forms may submit only to the page's own origin, so
    // a form aimed at another host would be blocked.
    response.set_header("Content-Security-Policy",
                        "default-src 'none'; style-src 'unsafe-inline'; "
                        "form-action 'self'; frame-ancestors 'none'; base-uri 'none'");
    // Repeats frame-ancestors for browsers that do not know that directive.
    response.set_header("X-Frame-Options", "DENY");
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_header("Referrer-Policy", "no-referrer");
    response.set_header("Cache-Control", "no-store");
    response.set_content(document.toStdString(), "text/html; charset=utf-8");
}

} // namespace html
