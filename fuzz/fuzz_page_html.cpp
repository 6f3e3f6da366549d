// Feeds hostile HTML to the static page's view as the screen shows a page: cut to its
// limit, <link> tags dropped, read by Qt's HTML reader into a document that loads
// nothing, laid out at a phone's and a desktop's width. Whatever the server sends must
// show in bounded time, and nothing may be fetched.

#include "pages/static/widgets/PageBrowser.h"

#include <QApplication>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <cstddef>
#include <cstdint>

namespace {

void require(bool condition) {
    if (!condition)
        __builtin_trap();
}

void silence(QtMsgType, const QMessageLogContext &, const QString &) {}

// Kept to the end of the process: destroyed at exit, after Qt's own statics, it crashes.
QApplication *application = nullptr;

// The cut is a prefix within the limit that ends before a tag when there is one.
void checkCut(const QString &html, qsizetype limit) {
    bool cut = false;
    const QString shown = PageBrowser::cutHtml(html, limit, &cut);
    require(cut == (html.size() > limit));
    require(shown.size() <= limit || !cut);
    require(html.startsWith(shown));
}

// No <link> tag is left for the reader, however the page nests or splits them.
void checkLinks(const QString &html) {
    static const QRegularExpression linkTag(QStringLiteral("<link\\b[^>]*>"),
                                            QRegularExpression::CaseInsensitiveOption);
    require(!PageBrowser::withoutLinkTags(html).contains(linkTag));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(silence);
    application = new QApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QString html = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    checkCut(html, html.size() / 2);
    checkLinks(html);
    // A view of its own, as each page's screen has.
    PageBrowser view;
    PageBrowser *browser = &view;
    browser->resize(390, 700);
    browser->showPage(html, QStringLiteral("date line"), QStringLiteral("cut"));
    // Laying the page out is what takes time on a hostile page: both widths, as a resize does.
    browser->document()->setTextWidth(358);
    browser->document()->size();
    browser->document()->setTextWidth(1000);
    browser->document()->size();
    require(browser->dateLine() == u"date line");
    require(browser->document()->lastBlock().text() == u"date line");
    return 0;
}
