// The static page screen against a scripted server: what a page shows, what its links
// do, and that a hostile page runs nothing, opens nothing and fetches nothing.

#include "ApiFixture.h"
#include "ScreenTest.h"
#include "ScriptedServer.h"
#include "StaticTestSupport.h"
#include "TestMain.h"

#include "api/ApiGetBloc.h"
#include "api/HttpClient.h"
#include "api/Urls.h"
#include "generated/S.h"
#include "theme/AppBar.h"
#include "theme/Spinner.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QLabel>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextFrame>
#include <QTextTable>
#include <QToolButton>
#include <QUrlQuery>

#include <functional>

using namespace Qt::StringLiterals;
using StaticTest::App;
using TestSupport::ScriptedAnswer;
using TestSupport::ScriptedServer;
using TestSupport::waitUntil;

namespace {

// Builds the body the server sends for a page: the HTML travels in data.text, while title and dt
// take defaults that most tests keep. The default dt is the moment shownDate spells out, so
// changing one means changing the other. dt is a QJsonValue so that a test can hand over any JSON,
// such as the "yesterday" in failures_data().
QJsonObject pageAnswer(const QString &html, const QString &title = u"Terms of Service"_s,
                       const QJsonValue &dt = u"2024-05-01T08:30:00Z"_s) {
    return {
        {u"log"_s, u""_s},
        {u"info"_s, u"ok"_s},
        {u"data"_s,
         QJsonObject{
             {u"id"_s, 11}, {u"title"_s, title}, {u"text"_s, html}, {u"dt"_s, dt}, {u"type"_s, u"terms"_s}}}};
}

// The date of pageAnswer as an English reader in UTC reads it.
const QString shownDate = u"Wednesday, May 1, 2024 8:30 AM"_s;

} // namespace

// Qt Test runs each private slot as a test and calls init() and cleanup() around every row of a
// _data slot. A row therefore starts with an empty m_launched and without an App from the row
// before. Tests script the server first, then open the page and look at what it shows, at
// m_launched and at the requests received.
class StaticPageTest : public ScreenTest {
    Q_OBJECT

    QList<QUrl> m_launched;
    // Holds the address of m_launched, so it is declared after that list: members are destroyed in
    // reverse order and the list outlives the App. Page pointers obtained from open() are used in
    // the tests while this object lives; cleanup() drops it.
    std::unique_ptr<App> m_app;
    QTemporaryDir m_dir;

    // Common path to a shown page. The answer is queued before the App opens the page, so the
    // request finds it waiting. The result is null when the page did not open, was not shown in
    // time or has no browser, which is why callers check it with QVERIFY before use. A page that
    // is expected to fail has no browser, so failures() cannot come through here.
    StaticPage *openWith(const QJsonObject &answer, const QString &language = u"en"_s) {
        m_server.enqueue(u"/api/stpage/get"_s, ScriptedAnswer::json(200, answer));
        m_app = std::make_unique<App>(language, &m_launched);
        S::load(language);
        StaticPage *page = m_app->open(u"11"_s);
        if (!page || !m_app->waitShown(page) || !page->browser())
            return nullptr;
        return page;
    }
    // Requests that reached the server other than the page itself, the error log and the
    // feed of the main screen below the page.
    QStringList strayRequests() const {
        // Paths are collected rather than counted so that hostilePage() can print what was fetched
        // when its check fails.
        QStringList out;
        for (const auto &r : m_server.requests())
            if (r.path != u"/api/stpage/get" && r.path != u"/api/logs/data/" && r.path != u"/api/way/all")
                out << r.path;
        return out;
    }

public:
    // No language is fixed for the whole class: each test names its own when it creates the App,
    // and cleanup() sets the shared locale back to Russian.
    StaticPageTest()
        : ScreenTest({.server = Server::Scripted, .language = {}}) {}

private slots:
    void initTestCase() {
        // Dates with a zone are shown in the reader's time zone: the tests name theirs.
        qputenv("TZ", "UTC");
        ScreenTest::initTestCase();
        // A large image on disk, to show that a page cannot pull local files in.
        QImage big(1200, 1500, QImage::Format_RGB32);
        // A new QImage holds uninitialised pixels, hence the fill. The height of 1500 is tied to
        // the limit of 1200 at the end of hostilePage(): the picture has to be taller than that
        // limit, or an image that got in would pass unnoticed.
        big.fill(Qt::red);
        QVERIFY(big.save(m_dir.filePath(u"big.png"_s)));
    }
    void init() {
        ScreenTest::init();
        m_launched.clear();
    }
    void cleanup() {
        // The App goes first, so no open page is left to react to the locale change that follows.
        // The locale is shared by the whole process and would otherwise carry over from a test
        // that switched it into the next one.
        m_app.reset();
        QCoro::waitFor(LocaleProvider::shared().setLocale(u"ru"_s));
        ScreenTest::cleanup();
    }

    void showsTitleTextAndDate() {
        StaticPage *page = openWith(
            pageAnswer(u"<h2>1. Terms</h2><ul><li>first</li><li>second</li></ul>"
                       "<table border=1><tr><th>Data</th><th>Kept</th></tr><tr><td>Name</td><td>While the "
                       "account exists</td></tr></table>"
                       "<p>Text &amp; more</p>"_s));
        QVERIFY(page);
        const auto requests = m_server.requests(u"/api/stpage/get"_s);
        QCOMPARE(requests.size(), 1);
        // The raw query is parsed instead of compared as a string, so the check depends on the id
        // passed to open() and not on the order or presence of other parameters.
        QCOMPARE(QUrlQuery(QString::fromLatin1(requests.first().rawQuery)).queryItemValue(u"id"_s), u"11"_s);
        QCOMPARE(page->findChild<AppBar *>()->titleLabel()->text(), u"Terms of Service"_s);
        PageBrowser *browser = page->browser();
        QVERIFY(browser->isVisible());
        const QString text = StaticTest::pageText(browser);
        for (const QString &part :
             {u"1. Terms"_s, u"first"_s, u"second"_s, u"While the account exists"_s, u"Text & more"_s})
            QVERIFY2(text.contains(part), qPrintable(part));
        QCOMPARE(StaticTest::lastLine(browser), shownDate);
        QCOMPARE(browser->dateLine(), shownDate);
        // A reader's document: heading, list and table are structure, not flattened text.
        QTextDocument *doc = browser->document();
        // findBlock() takes a character position, and 0 is the start of the document, where the h2
        // stands. The two checks below rely on find() returning a null cursor for missing text:
        // such a cursor has no list or table, so they also prove that the text is there.
        QCOMPARE(doc->findBlock(0).blockFormat().headingLevel(), 2);
        QVERIFY(doc->find(u"first"_s).currentList());
        QVERIFY(doc->find(u"While the account exists"_s).currentTable());
        // Text can be selected and copied.
        QVERIFY(browser->textInteractionFlags() & Qt::TextSelectableByMouse);
        browser->selectAll();
        QVERIFY(browser->textCursor().selectedText().contains(u"second"_s));
        QVERIFY(strayRequests().isEmpty());
    }

    // The two windows cover both sides of the layout: at 1280 there is room to spare beside the
    // column, at 500 the text and the full-width table have to fit a small view without a
    // horizontal scroll bar.
    void columnIsCentredAndAtMostItsWidth_data() {
        QTest::addColumn<QSize>("window");
        QTest::newRow("wide") << QSize(1280, 720);
        QTest::newRow("narrow") << QSize(500, 900);
    }
    void columnIsCentredAndAtMostItsWidth() {
        QFETCH(QSize, window);
        // The 2000 words form one paragraph that must wrap many times, which gives the vertical
        // scroll bar its range. The table asks for 100% width and has a long cell, so it would
        // push the document wider than the view if it were not held to the column.
        StaticPage *page = openWith(
            pageAnswer(u"<p>%1</p><table border=1 width=100%><tr><td>%2</td><td>cell</td></tr></table>"_s.arg(
                u"word "_s.repeated(2000), u"long cell text "_s.repeated(40))));
        QVERIFY(page);
        m_app->root->resize(window);
        // The resize reaches the page through the event loop. Viewport width and block rectangles
        // are read after this wait, since earlier they could still describe the old window.
        QVERIFY(waitUntil([&] { return page->width() == window.width(); }));
        PageBrowser *browser = page->browser();
        QTextDocument *doc = browser->document();
        const int view = browser->viewport()->width();
        // Every block and the table lie within the column, and the column is centred.
        const QRectF text = doc->documentLayout()->blockBoundingRect(doc->firstBlock());
        QVERIFY2(text.width() <= PageBrowser::kMaxWidth, qPrintable(QString::number(text.width())));
        // Compares the free space on both sides. With a view of 1000 and a block from 150 to 850,
        // the left gap is 150 and the right gap is 1000 - 850 = 150. Two pixels of difference are
        // allowed for rounding.
        QVERIFY2(std::abs(text.left() - (view - text.right())) <= 2,
                 qPrintable(u"%1..%2 of %3"_s.arg(text.left()).arg(text.right()).arg(view)));
        // The upper bound alone would also accept a column that collapsed to a few pixels. In a
        // window clearly wider than the column, the text must therefore fill it, less the margin
        // on each side and two pixels of rounding.
        if (window.width() > PageBrowser::kMaxWidth + 100)
            QVERIFY(text.width() > PageBrowser::kMaxWidth - 2 * PageBrowser::kTextMargin - 2);
        QVERIFY(doc->documentLayout()->documentSize().width() <= view);
        QCOMPARE(browser->horizontalScrollBar()->maximum(), 0);
        // The long text wraps in the column and scrolls.
        QVERIFY(browser->verticalScrollBar()->maximum() > 0);
    }

    // The date in the reader's language and time zone, never the ISO form.
    void dateLine_data() {
        QTest::addColumn<QString>("dt");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("shown");
        QTest::newRow("utc") << u"2024-05-01T08:30:00Z"_s << u"en"_s << QByteArray("UTC") << shownDate;
        QTest::newRow("utc, russian")
            << u"2024-05-01T08:30:00Z"_s << u"ru"_s << QByteArray("UTC") << u"среда, 1 мая 2024 г. 08:30"_s;
        // The offset is applied before display: 08:30 at +03:00 is 05:30 UTC, and the reader of
        // this row is in UTC.
        QTest::newRow("offset") << u"2024-05-01T08:30:00+03:00"_s << u"en"_s << QByteArray("UTC")
                                << u"Wednesday, May 1, 2024 5:30 AM"_s;
        // A reader in Vladivostok (UTC+10) reads the next morning.
        QTest::newRow("utc in vladivostok")
            << u"2024-05-01T20:30:00Z"_s << u"en"_s << QByteArray("Asia/Vladivostok")
            << u"Thursday, May 2, 2024 6:30 AM"_s;
        // Without a zone the time is shown as it stands, wherever the reader is.
        QTest::newRow("no zone") << u"2024-05-01T08:30:00.25"_s << u"en"_s << QByteArray("Asia/Vladivostok")
                                 << shownDate;
        // A date without a time stays a date: no midnight is added to the line, in either
        // language.
        QTest::newRow("date only") << u"2024-05-01"_s << u"en"_s << QByteArray("UTC")
                                   << u"Wednesday, May 1, 2024"_s;
        QTest::newRow("date only, russian")
            << u"2024-05-01"_s << u"ru"_s << QByteArray("UTC") << u"среда, 1 мая 2024 г."_s;
    }
    void dateLine() {
        QFETCH(QString, dt);
        QFETCH(QString, language);
        QFETCH(QByteArray, zone);
        QFETCH(QString, shown);
        qputenv("TZ", zone);
        StaticPage *page = openWith(pageAnswer(u"<p>Body</p>"_s, u"T"_s, dt), language);
        // Restored before the first check, because a failing QVERIFY returns from the function at
        // once and would leave the row's zone set for the tests after it. The date line is already
        // in the document by then, as openWith() returns a shown page.
        qputenv("TZ", "UTC");
        QVERIFY(page);
        QCOMPARE(StaticTest::lastLine(page->browser()), shown);
    }

    void languageChangeRewritesTheDate() {
        // The 200 extra paragraphs make the page longer than the window, so that there is a scroll
        // position to lose when the date is rewritten.
        StaticPage *page = openWith(pageAnswer(u"<p>Body</p>"_s + u"<p>more</p>"_s.repeated(200)));
        QVERIFY(page);
        PageBrowser *browser = page->browser();
        browser->verticalScrollBar()->setValue(browser->verticalScrollBar()->maximum() / 2);
        const int scrolled = browser->verticalScrollBar()->value();
        // Guards the last comparison: on a page that could not scroll, both values would be 0 and
        // would match whatever the language change did.
        QVERIFY(scrolled > 0);
        QCoro::waitFor(LocaleProvider::shared().setLocale(u"ru"_s));
        // The date may be rewritten after setLocale() has finished, so the new text is waited for.
        // The checks that follow then show that the body still stands first and the reader's place
        // did not move.
        QVERIFY(waitUntil([&] { return StaticTest::lastLine(browser) == u"среда, 1 мая 2024 г. 08:30"_s; }));
        QCOMPARE(browser->dateLine(), u"среда, 1 мая 2024 г. 08:30"_s);
        QVERIFY(StaticTest::pageText(browser).startsWith(u"Body"_s));
        QCOMPARE(browser->verticalScrollBar()->value(), scrolled);
    }

    // A page to read, not to type into: selectable with the mouse and its links reachable by
    // Tab, but no keyboard selection, which would show a text caret.
    void noTextCaret() {
        // The page has to be longer than the window here, otherwise the Down key at the end could
        // not move the scroll bar and the test would fail for the wrong reason.
        StaticPage *page =
            openWith(pageAnswer(u"<p>Body with <a href=\"https://example.test\">a link</a></p>"_s +
                                u"<p>more</p>"_s.repeated(200)));
        QVERIFY(page);
        PageBrowser *browser = page->browser();
        QVERIFY(browser->isReadOnly());
        const Qt::TextInteractionFlags flags = browser->textInteractionFlags();
        QVERIFY(flags & Qt::TextSelectableByMouse);
        QVERIFY(flags & Qt::LinksAccessibleByKeyboard);
        QVERIFY(!(flags & Qt::TextSelectableByKeyboard));
        QVERIFY(!(flags & Qt::TextEditable));
        // The arrow scrolls the page at once rather than move a caret down through it.
        browser->setFocus();
        // Starting from 0 makes a single key press decisive: with a caret, the first Down would
        // move it one line within the visible part and leave the bar at 0.
        QCOMPARE(browser->verticalScrollBar()->value(), 0);
        QTest::keyClick(browser, Qt::Key_Down);
        QVERIFY(browser->verticalScrollBar()->value() > 0);
    }

    // Each row gives the page's HTML, texts that must appear, texts that must not, and the text of
    // a link to click. An empty link means that nothing is clicked; a named one must be refused
    // with a message on the page.
    void hostilePage_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("notShown");
        QTest::addColumn<QString>("link");
        // Remote addresses in the rows lead to the test's own server, so a fetch the page should
        // not make turns up in strayRequests() instead of going out to the network.
        const QString origin = m_server.origin();
        QTest::newRow("script")
            << u"<p>Before</p><script>alert(1); document.write('INJECTED')</script><p>After</p>"_s
            << QStringList{u"Before"_s, u"After"_s} << QStringList{u"alert"_s, u"INJECTED"_s} << QString();
        QTest::newRow("javascript link")
            << u"<p>Press <a href=\"javascript:alert(document.cookie)\">here</a> now</p>"_s
            << QStringList{u"Press here now"_s} << QStringList{u"alert"_s} << u"here"_s;
        QTest::newRow("file link") << u"<p><a href=\"file:///etc/passwd\">the file</a></p>"_s
                                   << QStringList{u"the file"_s} << QStringList{u"root:"_s} << u"the file"_s;
        QTest::newRow("data link") << u"<p><a href=\"data:text/html,<b>x</b>\">data</a></p>"_s
                                   << QStringList{u"data"_s} << QStringList{} << u"data"_s;
        QTest::newRow("custom scheme") << u"<p><a href=\"ms-settings:privacy\">settings</a></p>"_s
                                       << QStringList{u"settings"_s} << QStringList{} << u"settings"_s;
        QTest::newRow("relative link") << u"<p><a href=\"../../etc/passwd\">up</a></p>"_s
                                       << QStringList{u"up"_s} << QStringList{} << u"up"_s;
        // A single arg() call replaces every %1 in the string, so all the addresses here point at
        // the same server. Each has its own file name, which tells in a failure message which kind
        // of reference was followed.
        QTest::newRow("remote image and styles")
            << (u"<link rel=\"stylesheet\" href=\"%1/s.css\"><style>@import url(%1/i.css); p { "
                u"background-image: url(%1/bg.png) }</style>"
                "<p>Picture:</p><img src=\"%1/x.png\"><div style=\"background-image: "
                "url('%1/div.png')\">Below</div>"
                "<table background=\"%1/t.png\"><tr><td>Cell</td></tr></table>"_s)
                   .arg(origin)
            << QStringList{u"Picture:"_s, u"Below"_s, u"Cell"_s} << QStringList{} << QString();
        QTest::newRow("unclosed link tags")
            << u"<LINK rel=stylesheet href=\"%1/a.css\"><p>First</p><link rel=\"icon\" href=\"%1/i.png\"><p>Second</p>"_s
                   .arg(origin)
            << QStringList{u"First"_s, u"Second"_s} << QStringList{} << QString();
        // Dropping the inner tag joined the outer one's halves (the page fuzzer checks that
        // no <link> is left).
        QTest::newRow("link tag split by another")
            << u"<p>First</p><li<link rel=\"icon\">nk rel=stylesheet href=\"%1/b.css\"><p>Second</p>"_s.arg(
                   origin)
            << QStringList{u"First"_s, u"Second"_s} << QStringList{} << QString();
        QTest::newRow("frames and refresh")
            << (u"<meta http-equiv=\"refresh\" content=\"0; url=%1/away\"><iframe src=\"%1/frame\"></iframe>"
                "<object data=\"%1/obj\"></object><p>Still here</p>"_s)
                   .arg(origin)
            << QStringList{u"Still here"_s} << QStringList{} << QString();
        // Tries the picture saved by initTestCase() in two ways, by absolute file address and by
        // bare name. Neither would cause a request to the server, so the height check in
        // hostilePage() is what catches it.
        QTest::newRow("local image") << u"<p>Local</p><img src=\"file://%1\"><img src=\"big.png\">"_s.arg(
                                            m_dir.filePath(u"big.png"_s))
                                     << QStringList{u"Local"_s} << QStringList{} << QString();
        // The tags are closed in the wrong order or not at all, and the last link has no end. What
        // counts is that the readable text survives, including the tail after the stray closing
        // tags.
        QTest::newRow("malformed")
            << u"<p>Open <b>bold <i>both</p></b><table><tr><td>cell one<td>cell two"
               "<<>> &bogus; </tr></div></span><p>tail <a href=\"https://a.example\">link"_s
            << QStringList{u"Open bold both"_s, u"cell one"_s, u"cell two"_s, u"tail"_s} << QStringList{}
            << QString();
        // The body is harmless on purpose, which leaves the title that hostilePage() gives to all
        // rows as the one thing under test.
        QTest::newRow("markup in title only")
            << u"<p>Plain</p>"_s << QStringList{u"Plain"_s} << QStringList{} << QString();
    }
    void hostilePage() {
        QFETCH(QString, html);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, notShown);
        QFETCH(QString, link);
        // Every row also gets a title with markup and an image address on the server. If the title
        // were rendered as rich text, the bold tag would vanish from the label and /title.png
        // could show up among the stray requests.
        StaticPage *page =
            openWith(pageAnswer(html, u"<b>Bold</b> <img src=\"%1/title.png\">"_s.arg(m_server.origin())));
        QVERIFY(page);
        PageBrowser *browser = page->browser();
        const QString text = StaticTest::pageText(browser);
        for (const QString &part : shown)
            QVERIFY2(text.contains(part), qPrintable(part + u" not in: "_s + text));
        for (const QString &part : notShown)
            QVERIFY2(!text.contains(part), qPrintable(part + u" in: "_s + text));
        // The title is plain text.
        QVERIFY(page->findChild<AppBar *>()->titleLabel()->text().startsWith(u"<b>Bold</b>"_s));
        QCOMPARE(StaticTest::lastLine(browser), shownDate);
        // Everything laid out (images included) and painted before looking for requests.
        browser->document()->documentLayout()->documentSize();
        browser->viewport()->grab();
        if (!link.isEmpty()) {
            QVERIFY(StaticTest::clickLink(browser, link));
            // Waiting for the refusal message proves that the click reached the link. Without it,
            // an empty m_launched below could simply mean that the click missed.
            QVERIFY(waitUntil([&] { return m_app->snack() == S::of(page).link_not_opened(); }));
        }
        TestSupport::expectQuiet(100);
        // Checked after layout, painting and the click, since each of these could set off a fetch.
        // The launcher list must be empty for all rows, including those whose link was clicked.
        QVERIFY2(strayRequests().isEmpty(), qPrintable(strayRequests().join(u", "_s)));
        QCOMPARE(m_launched, QList<QUrl>{});
        // Still the page (nothing navigated away), and no image made it in: a 1500-high
        // picture would make the document far taller than the window.
        QCOMPARE(m_app->root->router()->currentScreen(), page);
        QVERIFY(browser->document()->documentLayout()->documentSize().height() < 1200);
    }

    void webAndMailLinksGoToTheLauncher_data() {
        QTest::addColumn<QString>("href");
        QTest::newRow("https") << u"https://lorvans.example/download/windows"_s;
        QTest::newRow("http") << u"http://lorvans.example/a?b=c&d=e"_s;
        QTest::newRow("mailto") << u"mailto:support@lorvans.example"_s;
    }
    void webAndMailLinksGoToTheLauncher() {
        QFETCH(QString, href);
        // The address is escaped because it stands in an attribute: a?b=c&d=e is written as
        // a?b=c&amp;d=e, and the parser turns it back. The launcher must receive the original
        // address, exactly once.
        StaticPage *page =
            openWith(pageAnswer(u"<p>Write: <a href=\"%1\">the link</a></p>"_s.arg(href.toHtmlEscaped())));
        QVERIFY(page);
        QVERIFY(StaticTest::clickLink(page->browser(), u"the link"_s));
        QVERIFY(waitUntil([&] { return !m_launched.isEmpty(); }));
        QCOMPARE(m_launched, QList<QUrl>{QUrl(href)});
        QCOMPARE(m_app->root->router()->currentScreen(), page);
        // The page must still hold its own text after the click, with the link in it once: the
        // browser neither loaded the target in place nor added to the document.
        QCOMPARE(StaticTest::pageText(page->browser()).count(u"the link"_s), 1);
    }

    // Qt's layout time doubles with each level of nested tables and grows with a span's
    // columns: a page of a few hundred bytes held the window for minutes (found with the page
    // fuzz target). Past the bounds the nesting goes, the text stays.
    void deepTablesAndWideSpansAreBounded() {
        // Six levels past the bound, so the innermost tables have to lose their nesting while
        // their text is still looked for below.
        const int levels = PageBrowser::kMaxTableDepth + 6;
        QString html;
        for (int i = 0; i < levels; ++i)
            html += u"<table><tr><td>level %1 "_s.arg(i);
        html += u"innermost"_s;
        for (int i = 0; i < levels; ++i)
            html += u"</td></tr></table>"_s;
        // The second cell writes its attribute in capitals and without quotes, so the limits must
        // hold for that spelling too. The list items on the next line are left unclosed and go 20
        // levels past the block bound.
        html += u"<table><tr><td colspan=\"65535\">wide</td><td ROWSPAN=99999>tall</td></tr></table>"_s;
        html += u"<ul><li>"_s.repeated(PageBrowser::kMaxBlockDepth + 20) + u"deep item"_s;
        StaticPage *page = openWith(pageAnswer(html));
        QVERIFY(page);
        const QString text = StaticTest::pageText(page->browser());
        for (const QString &part : {u"level 0"_s, u"level %1"_s.arg(levels - 1), u"innermost"_s, u"wide"_s,
                                    u"tall"_s, u"deep item"_s})
            QVERIFY2(text.contains(part), qPrintable(part + u" not in: "_s + text));
        int deepest = 0;
        int widest = 0;
        // Walks the frame tree and records the deepest table nesting and the largest column count.
        // depth is passed by value, so the increment counts for the table's own children and not
        // for its siblings: a table within a table gives 1 and 2, two tables side by side give 1
        // and 1. It is a std::function because the lambda calls itself by name.
        const std::function<void(QTextFrame *, int)> walk = [&](QTextFrame *frame, int depth) {
            if (auto *table = qobject_cast<QTextTable *>(frame)) {
                deepest = std::max(deepest, ++depth);
                widest = std::max(widest, table->columns());
            }
            for (QTextFrame *child : frame->childFrames())
                walk(child, depth);
        };
        walk(page->browser()->document()->rootFrame(), 0);
        QVERIFY2(deepest <= PageBrowser::kMaxTableDepth, qPrintable(QString::number(deepest)));
        // The last table has two cells in its row; with each held to kMaxSpan columns, the row can
        // reach twice that and no more.
        QVERIFY2(widest <= 2 * PageBrowser::kMaxSpan, qPrintable(QString::number(widest)));
    }

    // Many cells of the largest span in one row (found with the page fuzz target): each cut
    // to the span bound still made hundreds of columns, laid out for seconds. A row's spans
    // together stay within kMaxRowColumns; every cell and its text stays.
    void aRowOfWideCellsIsBounded() {
        constexpr int kCells = 30;
        QString row;
        for (int i = 0; i < kCells; ++i)
            row += u"<td colspan=65535>c%1</td>"_s.arg(i);
        StaticPage *page =
            openWith(pageAnswer(u"<table><tr>"_s + row + u"</tr><tr><td>next row</td></tr></table>"_s));
        QVERIFY(page);
        const QString text = StaticTest::pageText(page->browser());
        for (const QString &part : {u"c0"_s, u"c%1"_s.arg(kCells - 1), u"next row"_s})
            QVERIFY2(text.contains(part), qPrintable(part + u" not in: "_s + text));
        QTextTable *table = nullptr;
        // Keeps the first table among the top-level frames and skips frames of other kinds, for
        // which the cast gives null.
        for (QTextFrame *child : page->browser()->document()->rootFrame()->childFrames())
            table = table ? table : qobject_cast<QTextTable *>(child);
        QVERIFY(table);
        // The extra kCells allows for one column per cell: a cell cannot take less than one, and
        // none may be dropped, even after the row's allowance is used up.
        QVERIFY2(table->columns() <= PageBrowser::kMaxRowColumns + kCells,
                 qPrintable(QString::number(table->columns())));
        QCOMPARE(table->rows(), 2);
    }

    void linkWithinThePageScrolls() {
        // The 300 paragraphs put the target far below the first screen. Arrival is judged by the
        // bar passing its middle, which does not depend on fonts or on the exact line the anchor
        // lands on.
        StaticPage *page = openWith(pageAnswer(
            u"<p><a href=\"#end\">to the end</a></p>%1<h2><a name=\"end\"></a>End</h2><p>last</p>"_s.arg(
                u"<p>filler</p>"_s.repeated(300))));
        QVERIFY(page);
        QScrollBar *bar = page->browser()->verticalScrollBar();
        QCOMPARE(bar->value(), 0);
        QVERIFY(StaticTest::clickLink(page->browser(), u"to the end"_s));
        QVERIFY(waitUntil([&] { return bar->value() > bar->maximum() / 2; }));
        QVERIFY(m_launched.isEmpty());
    }

    void launcherFailureIsSaid() {
        m_server.enqueue(u"/api/stpage/get"_s,
                         ScriptedAnswer::json(200, pageAnswer(u"<a href=\"https://a.example\">site</a>"_s)));
        // Built here and not through openWith(), because the App needs its third argument set to
        // false. The address is still recorded in m_launched, so the final check shows that one
        // launch was tried before the error was said.
        m_app = std::make_unique<App>(u"en"_s, &m_launched, false);
        S::load(u"en"_s);
        StaticPage *page = m_app->open(u"11"_s);
        QVERIFY(page && m_app->waitShown(page));
        QVERIFY(StaticTest::clickLink(page->browser(), u"site"_s));
        // The feed below (no server here) says its failure first, for 4 s; this one comes after.
        QVERIFY(waitUntil([&] { return m_app->snack() == u"Error"_s; }, 20000));
        QCOMPARE(m_launched.size(), 1);
    }

    void hugePageIsCutWithANote() {
        const QString paragraph = u"<p>Paragraph with <b>some</b> text of a long page, line %1.</p>\n"_s;
        QString html;
        for (int i = 0; html.size() < 5'000'000; ++i)
            html += paragraph.arg(i);
        StaticPage *page = openWith(pageAnswer(html));
        QVERIFY(page);
        PageBrowser *browser = page->browser();
        QVERIFY(browser->wasCut());
        const QString text = StaticTest::pageText(browser);
        QVERIFY(text.contains(u"line 0."_s));
        QCOMPARE(StaticTest::lastLine(browser), shownDate);
        // The note and the date are matched as one string, which fixes their order: the note comes
        // directly above the date, and the date stays the last line even when the text was cut.
        QVERIFY(text.contains(u"The page is too long; only its beginning is shown.\n"_s + shownDate));
        // Cut at a tag: no half tag shows as text.
        QVERIFY(!text.contains(u"<p"_s) && !text.contains(u"</"_s));
        QVERIFY(browser->verticalScrollBar()->maximum() > 0);
    }

    void cutIsAtATag_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("kept");
        QTest::newRow("short") << u"<p>a</p>"_s << 100 << u"<p>a</p>"_s;
        // The limit of 12 falls after the "<p" of the second paragraph. The cut moves back to the
        // end of the first one, which is 10 characters long, so the result may be shorter than the
        // limit.
        QTest::newRow("inside a tag") << u"<p>abc</p><p>def</p>"_s << 12 << u"<p>abc</p>"_s;
        // With no tag to move back to, the text is cut at the limit itself: 3 of 6 characters
        // remain.
        QTest::newRow("no tag") << u"abcdef"_s << 3 << u"abc"_s;
    }
    void cutIsAtATag() {
        QFETCH(QString, html);
        QFETCH(int, limit);
        QFETCH(QString, kept);
        bool cut = false;
        QCOMPARE(PageBrowser::cutHtml(html, limit, &cut), kept);
        // The flag reports whether the input was longer than the limit: 8 against 100 is not cut,
        // 20 against 12 and 6 against 3 are.
        QCOMPARE(cut, html.size() > limit);
    }

    void failures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonValue>("body");
        QTest::addColumn<QString>("shown");
        // For an error status the page shows the server's own detail text. The other two rows
        // answer 200 but with data the page cannot use, an unreadable date and a missing text, and
        // get the general error.
        QTest::newRow("unknown id") << 404 << QJsonValue(QJsonObject{{u"detail"_s, u"Not found."_s}})
                                    << u"Not found."_s;
        QTest::newRow("bad date") << 200 << QJsonValue(pageAnswer(u"<p>x</p>"_s, u"T"_s, u"yesterday"_s))
                                  << u"Error"_s;
        QTest::newRow("no text")
            << 200
            << QJsonValue(QJsonObject{
                   {u"log"_s, u""_s},
                   {u"data"_s, QJsonObject{{u"id"_s, 1}, {u"title"_s, u"T"_s}, {u"dt"_s, u"2024-05-01"_s}}}})
            << u"Error"_s;
    }
    void failures() {
        QFETCH(int, status);
        QFETCH(QJsonValue, body);
        QFETCH(QString, shown);
        m_server.enqueue(u"/api/stpage/get"_s, ScriptedAnswer::json(status, body));
        m_app = std::make_unique<App>(u"en"_s, &m_launched);
        S::load(u"en"_s);
        StaticPage *page = m_app->open(u"999"_s);
        // waitShown() also ends for a page that failed, so the phase is checked next to tell the
        // two outcomes apart.
        QVERIFY(page && m_app->waitShown(page));
        QCOMPARE(page->state()->phase(), StaticPageState::Phase::Failed);
        QVERIFY2(page->errorText().contains(shown), qPrintable(page->errorText()));
        auto *label = page->findChild<QLabel *>(u"pageError"_s);
        QVERIFY(label->isVisible());
        QCOMPARE(label->text(), page->errorText());
        QVERIFY(!page->browser());
        // The back arrow and Escape still lead out.
        QTest::keyClick(page, Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return m_app->root->router()->depth() == 1; }));
    }

    void spinnerUntilALateAnswer() {
        ScriptedAnswer held = ScriptedAnswer::json(200, pageAnswer(u"<p>Late</p>"_s));
        held.held = true;
        m_server.enqueue(u"/api/stpage/get"_s, held);
        m_app = std::make_unique<App>(u"en"_s, &m_launched);
        StaticPage *page = m_app->open(u"11"_s);
        QVERIFY(page);
        // The request must have arrived before the spinner is checked and the answer released.
        // From here until releaseHeld() the page is certain to be waiting, so the loading state is
        // tested without relying on timing.
        QVERIFY(waitUntil([&] { return m_server.requests(u"/api/stpage/get"_s).size() == 1; }));
        QVERIFY(page->findChild<Spinner *>()->isVisible());
        QCOMPARE(page->state()->phase(), StaticPageState::Phase::Loading);
        m_server.releaseHeld();
        QVERIFY(m_app->waitShown(page));
        QVERIFY(page->browser()->isVisible());
        QVERIFY(!page->findChild<Spinner *>()->isVisible());
        QVERIFY(StaticTest::pageText(page->browser()).contains(u"Late"_s));
    }

    void closedBeforeTheAnswerArrives() {
        ScriptedAnswer held = ScriptedAnswer::json(200, pageAnswer(u"<p>Late</p>"_s));
        held.held = true;
        m_server.enqueue(u"/api/stpage/get"_s, held);
        m_app = std::make_unique<App>(u"en"_s, &m_launched);
        // QPointer turns null when the object is deleted, which lets the test ask below whether
        // the screen is gone; a plain pointer would dangle.
        QPointer<StaticPage> page = m_app->open(u"11"_s);
        QVERIFY(page);
        QVERIFY(waitUntil([&] { return m_server.requests(u"/api/stpage/get"_s).size() == 1; }));
        page->findChild<QToolButton *>(u"backButton"_s)->click();
        QVERIFY(waitUntil([&] { return m_app->root->router()->depth() == 1; }));
        // Released after the screen left the router but before its deferred deletion is forced
        // below, so the answer comes while the closed page may still exist.
        m_server.releaseHeld();
        TestSupport::expectQuiet(50);
        // The screen is deleted later; its request machine goes with it, the answer lands nowhere.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(page.isNull());
        TestSupport::expectQuiet(50);
        QCOMPARE(m_app->root->router()->depth(), 1);
    }

    void languageChangeKeepsThePage() {
        StaticPage *page = openWith(pageAnswer(u"<p>Body</p>%1"_s.arg(u"<p>filler</p>"_s.repeated(200))));
        QVERIFY(page);
        QScrollBar *bar = page->browser()->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        const int at = bar->value();
        QCoro::waitFor(LocaleProvider::shared().setLocale(u"ru"_s));
        // Waits until the page's texts are really Russian; checked earlier, the scroll position
        // would prove nothing. The title comes from the server and stays English, and the request
        // count of 1 shows that the page was not fetched again.
        QVERIFY(waitUntil([&] { return S::of(page).error() == u"Ошибка"_s; }));
        QCOMPARE(bar->value(), at);
        QCOMPARE(page->findChild<AppBar *>()->titleLabel()->text(), u"Terms of Service"_s);
        QCOMPARE(m_server.requests(u"/api/stpage/get"_s).size(), 1);
    }
};

LORVANS_TEST_MAIN(StaticPageTest)
#include "tst_static_page.moc"
