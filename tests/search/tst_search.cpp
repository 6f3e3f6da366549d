// The search against a scripted server for exact bodies and answers (the first
// request, the typing delay (fired by the test instead of waited for), paging, late answers,
// failures, the tiles' badges) and against the emulator for the flows: a new
// user searching and opening a result, a tag chip of a way page opening a search.

#include "ApiFixture.h"
#include "Emulator.h"
#include "ScreenTest.h"
#include "ScriptedServer.h"
#include "TestMain.h"
#include "TestSupport.h"

#include "api/HttpClient.h"
#include "api/Urls.h"
#include "common/Debounce.h"
#include "generated/S.h"
#include "main/LocaleProvider.h"
#include "main/Main.h"
#include "main/Router.h"
#include "pages/common/LorvanListModel.h"
#include "pages/common/PostButton.h"
#include "pages/common/PostGridView.h"
#include "pages/index/Index.h"
#include "pages/search/SearchModule.h"
#include "pages/search/SearchModuleState.h"
#include "pages/way/WayPage.h"
#include "pages/way/widgets/TagActionChip.h"
#include "theme/SnackBar.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <memory>

using namespace Qt::StringLiterals;
using TestSupport::Emulator;
using TestSupport::ScriptedAnswer;
using TestSupport::ScriptedServer;
using TestSupport::waitUntil;

namespace {

// Used both to script the answers and to look up the recorded requests, on the scripted server and
// on the emulator.
const QString kSearchPath = u"/api/way/search/"_s;
// Enough tiles for a list that scrolls in a 1280x720 window (and so asks for no page to fill it).
constexpr int kFull = 24;

// Extra fields go in after the defaults, so a key given in extra replaces the default of the same
// name. Without extra, "p-3" becomes uuid "p-3" and street "Street p-3".
QJsonObject tile(const QString &uuid, QJsonObject extra = {}) {
    QJsonObject t{{u"uuid"_s, uuid}, {u"street"_s, QString(u"Street "_s + uuid)}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        t.insert(it.key(), it.value());
    return t;
}

// A page of count tiles named prefix-first.. prefix-(first+count-1).
QJsonObject resultPage(const QString &prefix, int first, int count, int pages) {
    // First 25 and count 24 give prefix-25 to prefix-48, so consecutive pages carry on without a
    // gap or a repeat. A count of 0 gives an empty array, as for the feed or a search that finds
    // nothing.
    QJsonArray data;
    for (int i = 0; i < count; ++i)
        data.append(tile(u"%1-%2"_s.arg(prefix).arg(first + i)));
    // The number of pages is whatever the caller states and is not worked out from count, so two
    // tiles may still announce further pages.
    return {{u"log"_s, u""_s}, {u"info"_s, u"ok"_s}, {u"data"_s, data}, {u"pages"_s, pages}};
}

// The tests compare the whole object, so an extra or missing field in a request fails them too.
// The first page goes out with maxPage 1; a further page carries the count of pages the server
// last announced, as in body(2, 3, ...) after an answer with pages 3.
QJsonObject body(int page, int maxPage, const QString &search) {
    return {{u"page"_s, page}, {u"maxPage"_s, maxPage}, {u"search"_s, search}};
}

// Keeps the order in which the server recorded the requests. A body that is not a JSON object
// becomes an empty one, which equals no expected body.
QList<QJsonObject> bodies(const QList<TestSupport::RecordedRequest> &requests) {
    QList<QJsonObject> out;
    for (const auto &r : requests)
        out << r.json().toObject();
    return out;
}

// In row order, so comparing the list also catches swapped, repeated or left-over tiles.
QStringList uuids(const LorvanListModel *model) {
    QStringList out;
    for (int i = 0; i < model->rowCount(); ++i)
        out << model->at(i).uuid();
    return out;
}

// Types text into the box key by key, as a keyboard layout would (Cyrillic included).
void typeInto(QWidget *field, const QString &text) {
    // sendEvent delivers straight to the field, focused or not, and returns once it is handled, so
    // the caller can check the state on the next line. The character travels as the event's text,
    // with an unknown key code. The loop goes by QChar, so a character outside the basic plane
    // would arrive as two halves; the texts typed in these tests have none.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &release);
    }
}

// Paints one tile off screen for a pixel comparison. Size, background and the remaining paint
// arguments are the same in each call, so two images can differ only through the delegate or the
// way.
QImage renderTile(const PostButton &delegate, const ShortLorvanModel &way) {
    QImage image(400, 250, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory; without the fill, pixels the delegate leaves alone
    // could differ between two equal tiles.
    image.fill(Qt::black);
    QPainter p(&image);
    delegate.paintTile(&p, QRectF(0, 0, 400, 250), way, {}, {}, false, false);
    return image;
}

} // namespace

// A test first picks its server with useScripted or useEmulator and scripts the answers, then
// opens the module, because creating the module already sends a search. Afterwards it drives the
// widgets directly and waits on the state, on the recorded requests, or on both.
class SearchTest : public ScreenTest {
    Q_OBJECT

    ScriptedServer &m_scripted = m_server;
    // Owns the window under test. The Index and SearchModule pointers the helpers return belong to
    // its screens, so they must not be used after cleanup resets it.
    std::unique_ptr<Main> m_root;

    // Returns null if the app does not start, the window does not become active or the first
    // screen is not an Index; the callers check for that. The two settings below replace entries
    // of the same key in stored.
    Index *openIndex(QHash<QString, QString> stored = {}) {
        stored.insert(u"read_rules"_s, u"true"_s);
        stored.insert(u"language_code"_s, u"en"_s);
        // Installed before Main is built, so that the start already sees these values.
        TestSupport::installRecordingStore(stored);
        m_root = std::make_unique<Main>();
        m_root->resize(1280, 720);
        m_root->show();
        m_root->start(u"/index"_s);
        if (!waitUntil([&] { return m_root->started(); }))
            return nullptr;
        // Qt gives keyboard focus only within the active window, so without this the hasFocus
        // checks of the tests would fail whatever the module does.
        m_root->activateWindow();
        if (!QTest::qWaitForWindowActive(m_root.get()))
            return nullptr;
        return qobject_cast<Index *>(m_root->router()->currentScreen());
    }

    // The main screen's search module.
    SearchModule *openModule(QHash<QString, QString> stored = {}) {
        Index *index = openIndex(std::move(stored));
        if (!index)
            return nullptr;
        // The search is the entry at index 3. If another module stood there, the cast below would
        // give null and the test would stop at its first check.
        index->select(3);
        return qobject_cast<SearchModule *>(index->currentModule());
    }

    // The search a tag chip opens, on top of the main screen.
    SearchModule *openPushed(const QString &text) {
        if (!openIndex())
            return nullptr;
        // The module is built here, so its first request belongs to this line and its answer must
        // be scripted before. Depth 2 is the main screen plus the pushed search.
        m_root->router()->pushScreen(new SearchModule(text), u"search"_s);
        if (!waitUntil([&] { return m_root->router()->depth() == 2; }))
            return nullptr;
        return qobject_cast<SearchModule *>(m_root->router()->currentScreen());
    }

    // Goes first in a test: the reset comes before the feed's answer and before the answers the
    // test adds itself.
    void useScripted() {
        ApiFixture::resetServer(m_scripted);
        // The feed behind the search module asks too; it gets an empty page.
        m_scripted.always(u"/api/way/all"_s, ScriptedAnswer::json(200, resultPage(u"f"_s, 1, 0, 1)));
    }

    // Points the app at the emulator and drops faults and recorded requests left by earlier tests,
    // so that request counts start from zero.
    void useEmulator() {
        Urls::overrideServerOrigin(m_emulator.origin());
        m_emulator.clearFaults();
        m_emulator.clearRequests();
    }

    // Counts by path, so the feed's requests to /api/way/all do not disturb it. The cast lets
    // QCOMPARE take it next to a plain int.
    int searches() const { return int(m_scripted.requests(kSearchPath).size()); }

    // Lets the event loop run for 50 ms before looking, so that an answer just received is handled
    // and a follow-up page has the chance to start. In the waits it stands last, behind the cheap
    // condition, so the pause is spent only once that one holds.
    static bool settled(SearchModule *search) {
        QTest::qWait(50);
        return !search->state()->loading() && !search->state()->pageLoading();
    }

public:
    // Both servers are requested for the whole class; which of them the app talks to is chosen in
    // each test.
    SearchTest()
        : ScreenTest({.server = Server::EmulatorAndScripted}) {}

private slots:
    void cleanup() {
        // The window goes first, so that its widgets are gone before the language changes. The
        // language is shared by the whole process, and the test that switches to Russian would
        // otherwise leave it to the next one.
        m_root.reset();
        QCoro::waitFor(LocaleProvider::shared().setLocale(u"en"_s));
        ScreenTest::cleanup();
    }

    // Creation posts page 1 of the initial text at once, whatever its length, with the text
    // exactly as given; the box takes the focus only for a text under two characters.
    void creationSendsTheInitialText_data() {
        // The pushed column chooses between the module inside the main screen, which starts with
        // an empty text, and a search pushed with a text of its own.
        QTest::addColumn<bool>("pushed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("boxFocused");
        QTest::newRow("module, empty") << false << u""_s << true;
        // One character lies below the limit for the focus, so the box takes it; "4K" with two
        // characters is the first length that leaves the box alone.
        QTest::newRow("tag of one character") << true << u"A"_s << true;
        QTest::newRow("two-character tag") << true << u"4K"_s << false;
        QTest::newRow("marks a query would split")
            << true << u"rain & snow #1 ?a=b \"quoted\" 'single' 100%"_s << false;
        QTest::newRow("non-ASCII") << true << u"Мост через реку — ёлка 🚗"_s << false;
        // In the string these are two real backslashes, the letter n and one real tab; there is no
        // line break in it. Both the box and the request must keep them.
        QTest::newRow("backslash and control") << true << u"C:\\path\\n\ttab"_s << false;
    }
    void creationSendsTheInitialText() {
        QFETCH(bool, pushed);
        QFETCH(QString, text);
        QFETCH(bool, boxFocused);
        useScripted();
        m_scripted.always(kSearchPath, ScriptedAnswer::json(200, resultPage(u"r"_s, 1, 3, 1)));
        SearchModule *search = pushed ? openPushed(text) : openModule();
        QVERIFY(search);
        // The request is counted as well as the state, because a module that has sent nothing yet
        // could also look settled.
        QVERIFY(waitUntil([&] { return searches() == 1 && settled(search); }));
        const auto request = m_scripted.requests(kSearchPath).first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.json().toObject(), body(1, 1, text));
        QCOMPARE(search->searchField()->text(), text);
        QCOMPARE(search->state()->ways()->rowCount(), 3);
        QCOMPARE(search->body(), SearchModule::Body::Grid);
        QCOMPARE(search->searchField()->hasFocus(), boxFocused);
        // Pushed on top of another screen the module offers a way back; inside the main screen it
        // has no such button.
        QCOMPARE(bool(search->findChild<QWidget *>(u"backButton"_s)), pushed);
        // Three tiles do not fill the view, yet the answer announces one page, so no request for a
        // second may follow.
        TestSupport::expectQuiet(200);
        QCOMPARE(searches(), 1);
    }

    // A burst of typing sends at most one request, 400 ms after the last change, with
    // the last text; texts under three characters send nothing and keep the results.
    void typingWaitsForAPause_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent"); // empty: nothing
        QTest::newRow("three characters") << u"sun"_s << u"sun"_s;
        QTest::newRow("a word") << u"winter"_s << u"winter"_s;
        // The same two characters are sent when a tag opens the search, as in the test above, but
        // not when they are typed.
        QTest::newRow("two characters") << u"4K"_s << u""_s;
        QTest::newRow("one character") << u"w"_s << u""_s;
        QTest::newRow("Cyrillic") << u"зима"_s << u"зима"_s;
    }
    void typingWaitsForAPause() {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        useScripted();
        // The first answer is for the request of creation, the second for the typed text. Their
        // different prefixes show which list is on screen. In the rows that send nothing the
        // second one stays in the queue.
        m_scripted.enqueue(kSearchPath, ScriptedAnswer::json(200, resultPage(u"all"_s, 1, 4, 1)));
        m_scripted.enqueue(kSearchPath, ScriptedAnswer::json(200, resultPage(u"typed"_s, 1, 2, 1)));
        SearchModule *search = openModule();
        QVERIFY(search);
        QVERIFY(waitUntil([&] { return searches() == 1 && settled(search); }));
        Debounce *delay = search->state()->typingTimer();
        // Key by key: the delay is pending and nothing goes out until it passes.
        QCOMPARE(delay->interval(), 400);
        // The delay is pending after the very first key, also for texts that are too short. The
        // length therefore decides only when the delay passes, not when it starts.
        for (const QChar c : typed) {
            typeInto(search->searchField(), QString(c));
            QVERIFY(delay->pending());
            QVERIFY(!search->state()->loading());
        }
        QCOMPARE(search->state()->search(), typed);
        // No event loop runs between this call and the checks right after it, so the loading
        // state, the emptied list and the spinner must be in place by the time fire returns.
        delay->fire();
        if (sent.isEmpty()) {
            QVERIFY(!search->state()->loading());
            TestSupport::expectQuiet(200);
            QCOMPARE(searches(), 1);
            // The results of before stay.
            QCOMPARE(uuids(search->state()->ways()),
                     (QStringList{u"all-1"_s, u"all-2"_s, u"all-3"_s, u"all-4"_s}));
            QCOMPARE(search->body(), SearchModule::Body::Grid);
            return;
        }
        // The old results go at once; the new ones replace them.
        QCOMPARE(search->state()->ways()->rowCount(), 0);
        QCOMPARE(search->body(), SearchModule::Body::Spinner);
        QVERIFY(waitUntil([&] { return searches() == 2 && settled(search); }));
        QCOMPARE(m_scripted.requests(kSearchPath).last().json().toObject(), body(1, 1, sent));
        QCOMPARE(uuids(search->state()->ways()), (QStringList{u"typed-1"_s, u"typed-2"_s}));
        // One burst, one request.
        QVERIFY(!delay->pending());
        // Longer than the 400 ms of the delay, so a timer still running after fire would show up
        // as a third request.
        TestSupport::expectQuiet(500);
        QCOMPARE(searches(), 2);
    }

    void clearingTheBoxKeepsTheResults() {
        useScripted();
        m_scripted.always(kSearchPath, ScriptedAnswer::json(200, resultPage(u"r"_s, 1, 5, 1)));
        SearchModule *search = openPushed(u"winter"_s);
        QVERIFY(search);
        QVERIFY(waitUntil([&] { return search->state()->ways()->rowCount() == 5 && settled(search); }));
        Debounce *delay = search->state()->typingTimer();
        search->searchField()->setFocus();
        // With everything selected, a single Backspace empties the box in one change, from
        // "winter" straight to an empty text.
        search->searchField()->selectAll();
        QTest::keyClick(search->searchField(), Qt::Key_Backspace);
        QCOMPARE(search->searchField()->text(), QString());
        // The empty text is taken over as the current search but is under three characters, so the
        // five results found for "winter" stay on screen.
        delay->fire();
        TestSupport::expectQuiet(200);
        QCOMPARE(searches(), 1);
        QCOMPARE(search->state()->search(), QString());
        QCOMPARE(search->state()->ways()->rowCount(), 5);
        QCOMPARE(search->body(), SearchModule::Body::Grid);
    }

    // With pages 3, scrolling to the end asks for pages 2 and 3, each with maxPage 3 in the
    // body, and nothing after.
    void pagingStopsAtTheLastPage() {
        useScripted();
        // Page 2 starts at (2 - 1) * 24 + 1 = 25 and page 3 at 49, so the tiles run from p-1 to
        // p-72 without a break.
        for (int page = 1; page <= 3; ++page)
            m_scripted.enqueue(
                kSearchPath, ScriptedAnswer::json(200, resultPage(u"p"_s, (page - 1) * kFull + 1, kFull, 3)));
        // A fourth request would be answered too and add tiles named extra, so asking past the
        // last page shows up in the row count, in the last uuid and in the bodies.
        m_scripted.setFallback(ScriptedAnswer::json(200, resultPage(u"extra"_s, 1, kFull, 3)));
        SearchModule *search = openPushed(u"winter"_s);
        QVERIFY(search);
        QVERIFY(waitUntil([&] { return search->state()->ways()->rowCount() == kFull && settled(search); }));
        // The 24 tiles of page 1 already scroll, so nothing is asked until the user nears the end.
        TestSupport::expectQuiet(100);
        QCOMPARE(searches(), 1);
        PostGridView *grid = search->grid();
        // 400 before the end asks for nothing, while 250 before it does: the two positions hold
        // the paging distance between them.
        grid->verticalScrollBar()->setValue(grid->maxScrollExtent() - 400);
        TestSupport::expectQuiet(100);
        QCOMPARE(searches(), 1);
        grid->verticalScrollBar()->setValue(grid->maxScrollExtent() - 250);
        QVERIFY(search->moreSpinnerVisible());
        QVERIFY(
            waitUntil([&] { return search->state()->ways()->rowCount() == 2 * kFull && settled(search); }));
        QVERIFY(!search->moreSpinnerVisible());
        // The extent is read afresh, because page 2 has made the list longer and the old end is no
        // longer the end.
        grid->verticalScrollBar()->setValue(grid->maxScrollExtent());
        QVERIFY(
            waitUntil([&] { return search->state()->ways()->rowCount() == 3 * kFull && settled(search); }));
        // A scroll bar reports a change only when its value differs, so the positions are the end,
        // then 10 and 20 before it. All three are near enough to ask for a page if one were left.
        for (int i = 0; i < 3; ++i) {
            grid->verticalScrollBar()->setValue(grid->maxScrollExtent() - 10 * i);
            QTest::qWait(100);
        }
        // The first request does not know the number of pages and says 1; the later ones carry the
        // 3 from the answer.
        QCOMPARE(
            bodies(m_scripted.requests(kSearchPath)),
            (QList<QJsonObject>{body(1, 1, u"winter"_s), body(2, 3, u"winter"_s), body(3, 3, u"winter"_s)}));
        QCOMPARE(search->state()->ways()->rowCount(), 3 * kFull);
        QCOMPARE(uuids(search->state()->ways()).last(), u"p-%1"_s.arg(3 * kFull));
    }

    // A list too short to scroll asks for its further pages without a scroll.
    void aShortListFillsTheView() {
        useScripted();
        // Two tiles leave most of the window empty and cannot be scrolled, so page 2 arrives only
        // if the module asks for it by itself. The 2 announced pages then end the filling,
        // although four tiles are still too few to scroll.
        m_scripted.enqueue(kSearchPath, ScriptedAnswer::json(200, resultPage(u"p"_s, 1, 2, 2)));
        m_scripted.enqueue(kSearchPath, ScriptedAnswer::json(200, resultPage(u"p"_s, 3, 2, 2)));
        SearchModule *search = openPushed(u"fog"_s);
        QVERIFY(search);
        QVERIFY(waitUntil([&] { return search->state()->ways()->rowCount() == 4 && settled(search); }));
        QCOMPARE(bodies(m_scripted.requests(kSearchPath)),
                 (QList<QJsonObject>{body(1, 1, u"fog"_s), body(2, 2, u"fog"_s)}));
    }

    // An answer for a list the user has left behind (another text typed, a reload) never
    // lands in the list shown now.
    void lateAnswersOfAnOldListAreDropped_data() {
        QTest::addColumn<bool>("byTyping");
        QTest::newRow("a new text typed") << true;
        QTest::newRow("a reload") << false;
    }
    void lateAnswersOfAnOldListAreDropped() {
        QFETCH(bool, byTyping);
        useScripted();
        // Differs from the new answer in names, in row count and in pages (5 against 1), so a
        // trace of it would show in the list or in maxPage.
        ScriptedAnswer late = ScriptedAnswer::json(200, resultPage(u"old"_s, 1, 4, 5));
        // The server keeps this answer back until releaseHeld, while the second request is
        // answered normally. That makes the older answer arrive last.
        late.held = true;
        m_scripted.enqueue(kSearchPath, late);
        m_scripted.enqueue(kSearchPath, ScriptedAnswer::json(200, resultPage(u"new"_s, 1, 2, 1)));
        SearchModule *search = openModule();
        QVERIFY(search);
        QVERIFY(waitUntil([&] { return searches() == 1; }));
        QCOMPARE(search->body(), SearchModule::Body::Spinner);
        if (byTyping) {
            Debounce *delay = search->state()->typingTimer();
            // The module was opened with an empty box, so the typed word is the whole text.
            typeInto(search->searchField(), u"rain"_s);
            delay->fire();
        } else {
            QTest::mouseClick(search->reloadButton(), Qt::LeftButton);
        }
        QVERIFY(waitUntil([&] { return search->state()->ways()->rowCount() == 2 && settled(search); }));
        // Released only after the new list is shown; released earlier, the old answer could simply
        // be overwritten and the test would prove nothing.
        m_scripted.releaseHeld();
        TestSupport::expectQuiet(300);
        QCOMPARE(uuids(search->state()->ways()), (QStringList{u"new-1"_s, u"new-2"_s}));
        QCOMPARE(search->state()->maxPage(), 1);
        // The typed case searches for the new word, while the reload repeats the empty text the
        // module was opened with.
        QCOMPARE(m_scripted.requests(kSearchPath).last().json().toObject(),
                 body(1, 1, byTyping ? u"rain"_s : u""_s));
    }

    // A further page on its way when the user types a short text: the page belongs to
    // the old text and is dropped, and the results shown stay without further paging.
    void typingDropsAPageOnItsWay() {
        useScripted();
        m_scripted.enqueue(kSearchPath, ScriptedAnswer::json(200, resultPage(u"a"_s, 1, kFull, 3)));
        ScriptedAnswer late = ScriptedAnswer::json(200, resultPage(u"a"_s, kFull + 1, kFull, 3));
        late.held = true;
        m_scripted.enqueue(kSearchPath, late);
        // Any further request would get a full page and be counted, so unwanted paging cannot hide
        // behind a failure.
        m_scripted.setFallback(ScriptedAnswer::json(200, resultPage(u"x"_s, 1, kFull, 3)));
        SearchModule *search = openPushed(u"city"_s);
        QVERIFY(search);
        QVERIFY(waitUntil([&] { return search->state()->ways()->rowCount() == kFull && settled(search); }));
        Debounce *delay = search->state()->typingTimer();
        search->grid()->verticalScrollBar()->setValue(search->grid()->maxScrollExtent());
        // Waits for the request to reach the server, not for its answer, which is held: the page
        // is now truly on its way.
        QVERIFY(waitUntil([&] { return searches() == 2; }));
        search->searchField()->setFocus();
        // Without the selection the keys would be added to "city", giving "cityci", which is long
        // enough to be searched for.
        search->searchField()->selectAll();
        typeInto(search->searchField(), u"ci"_s);
        // The spinner for further pages goes with the keystroke itself, before the delay has
        // passed.
        QVERIFY(!search->moreSpinnerVisible());
        delay->fire();
        m_scripted.releaseHeld();
        TestSupport::expectQuiet(300);
        QCOMPARE(search->state()->ways()->rowCount(), kFull);
        // The bar still stands at or near the end, and setting an unchanged value reports nothing.
        // Moving to the top first makes the next line a real scroll to the end, which must still
        // ask for nothing: two requests before, two after.
        search->grid()->verticalScrollBar()->setValue(0);
        search->grid()->verticalScrollBar()->setValue(search->grid()->maxScrollExtent());
        TestSupport::expectQuiet(200);
        QCOMPARE(searches(), 2);
    }

    void failuresKeepTheResults_data() {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<QString>("message");
        // The snack bar shows the answer's JSON body as text, here without its quotation marks.
        QTest::newRow("server error")
            << ScriptedAnswer::json(500, QJsonObject{{u"detail"_s, u"boom"_s}}) << u"{detail: boom}"_s;
        // The status is 200, so this failure comes from reading the answer: data is a number where
        // a list is expected.
        QTest::newRow("wrong shape") << ScriptedAnswer::json(200,
                                                             QJsonObject{{u"data"_s, 5}, {u"pages"_s, 2}})
                                     << u"The server sent an answer that could not be read."_s;
    }
    void failuresKeepTheResults() {
        QFETCH(ScriptedAnswer, answer);
        QFETCH(QString, message);
        useScripted();
        // Page 1, then the failure, then page 2 for the second try; the last one is numbered from
        // 25 so that it continues the first.
        m_scripted.enqueue(kSearchPath, ScriptedAnswer::json(200, resultPage(u"r"_s, 1, kFull, 3)));
        m_scripted.enqueue(kSearchPath, answer);
        m_scripted.enqueue(kSearchPath, ScriptedAnswer::json(200, resultPage(u"r"_s, kFull + 1, kFull, 3)));
        SearchModule *search = openPushed(u"snow"_s);
        QVERIFY(search);
        QVERIFY(waitUntil([&] { return search->state()->ways()->rowCount() == kFull && settled(search); }));
        // Set up after page 1 has loaded and before the scroll, so the first message it records is
        // the one about the failed page.
        QSignalSpy queued(m_root->snackBarHost(), &SnackBarHost::queued);
        search->grid()->verticalScrollBar()->setValue(search->grid()->maxScrollExtent());
        QVERIFY(waitUntil([&] { return !queued.isEmpty(); }));
        QCOMPARE(queued.first().at(0).toString(), message);
        QCOMPARE(queued.first().at(1).toInt(), 4);
        QCOMPARE(search->state()->ways()->rowCount(), kFull);
        QCOMPARE(search->body(), SearchModule::Body::Grid);
        // The loading flag must be down again after a failure, or the scroll below could not start
        // another request.
        QVERIFY(!search->state()->pageLoading());
        // The next scroll asks again.
        search->grid()->verticalScrollBar()->setValue(0);
        search->grid()->verticalScrollBar()->setValue(search->grid()->maxScrollExtent());
        QVERIFY(waitUntil([&] { return search->state()->ways()->rowCount() == 2 * kFull; }));
    }

    // F5 with the server down keeps the results and says the reload failed.
    void failedReloadKeepsTheResults() {
        useScripted();
        m_scripted.enqueue(kSearchPath, ScriptedAnswer::json(200, resultPage(u"r"_s, 1, kFull, 1)));
        m_scripted.enqueue(kSearchPath, ScriptedAnswer::json(500, QJsonObject{{u"detail"_s, u"boom"_s}}));
        // Two tiles instead of 24, with another prefix, so that a list which was replaced can be
        // told from one that was added to.
        m_scripted.enqueue(kSearchPath, ScriptedAnswer::json(200, resultPage(u"s"_s, 1, 2, 1)));
        SearchModule *search = openPushed(u"snow"_s);
        QVERIFY(search);
        QVERIFY(waitUntil([&] { return search->state()->ways()->rowCount() == kFull && settled(search); }));
        QSignalSpy queued(m_root->snackBarHost(), &SnackBarHost::queued);
        // The key goes to the grid here; the reload test further down sends it to the search box,
        // and it has to work from both.
        QTest::keyClick(search->grid(), Qt::Key_F5);
        QVERIFY(waitUntil([&] { return !queued.isEmpty(); }));
        // A failed reload puts its own words before the error, while a failed further page shows
        // the error alone.
        QCOMPARE(queued.first().at(0).toString(), S::of(nullptr).reload_failed() + u": {detail: boom}"_s);
        QCOMPARE(queued.first().at(1).toInt(), 4);
        QCOMPARE(search->state()->ways()->rowCount(), kFull);
        QCOMPARE(search->body(), SearchModule::Body::Grid);
        // Once the server answers, the reload's page takes their place.
        QTest::keyClick(search->grid(), Qt::Key_F5);
        QVERIFY(waitUntil([&] { return search->state()->ways()->rowCount() == 2 && settled(search); }));
        QCOMPARE(uuids(search->state()->ways()), (QStringList{u"s-1"_s, u"s-2"_s}));
    }

    void nothingFoundSaysNoData() {
        useScripted();
        // An answer with no tiles and one page is a success, so the body must change to the notice
        // instead of staying on the spinner.
        m_scripted.always(kSearchPath, ScriptedAnswer::json(200, resultPage(u"r"_s, 1, 0, 1)));
        SearchModule *search = openPushed(u"zzzz"_s);
        QVERIFY(search);
        QVERIFY(waitUntil([&] { return search->body() == SearchModule::Body::NoData; }));
        QCOMPARE(search->findChild<QLabel *>(u"noData"_s)->text(), u"No data"_s);
    }

    // F5 and a pull past the top start again from page 1 of the text in the box.
    void reloadStartsFromPageOne() {
        useScripted();
        // Each search gets the same 24 tiles and pages 2, so the requests are told apart by their
        // bodies and by their number, not by the uuids.
        m_scripted.setFallback(ScriptedAnswer::json(200, resultPage(u"r"_s, 1, kFull, 2)));
        SearchModule *search = openModule();
        QVERIFY(search);
        QVERIFY(waitUntil([&] { return searches() == 1 && settled(search); }));
        Debounce *delay = search->state()->typingTimer();
        typeInto(search->searchField(), u"night"_s);
        delay->fire();
        QVERIFY(waitUntil([&] { return searches() == 2 && settled(search); }));
        // This is request 3, page 2 of "night", after the empty text of creation and page 1 of
        // "night".
        search->grid()->verticalScrollBar()->setValue(search->grid()->maxScrollExtent());
        QVERIFY(
            waitUntil([&] { return search->state()->ways()->rowCount() == 2 * kFull && settled(search); }));
        // A key typed just before F5: the reload asks for its text and the delay sends nothing more.
        typeInto(search->searchField(), u"s"_s);
        // Request 4. The box now holds "nights" and its delay is still pending; the reload has to
        // take over the new text and cancel the delay, or the same search would go out twice.
        QTest::keyClick(search->searchField(), Qt::Key_F5);
        // The results stay until the reload's page replaces them.
        QCOMPARE(search->state()->ways()->rowCount(), 2 * kFull);
        QCOMPARE(search->body(), SearchModule::Body::Grid);
        QVERIFY(waitUntil([&] { return searches() == 4 && settled(search); }));
        QVERIFY(!delay->pending());
        // Back from 48 rows to 24: the reload's page replaces both pages that were loaded.
        QCOMPARE(search->state()->ways()->rowCount(), kFull);
        // Pulled past the top by more than 100: once per gesture.
        PostGridView *grid = search->grid();
        // A pull counts only past the top, so the list has to stand there before the wheel events
        // begin.
        grid->verticalScrollBar()->setValue(0);
        // Each event pulls by 60, together 60, 120, 180 and 240. The second one passes 100 and
        // starts request 5; the other two belong to the same gesture and must not start another.
        for (int i = 0; i < 4; ++i) {
            QWheelEvent pull(QPointF(100, 100), grid->mapToGlobal(QPointF(100, 100)), QPoint(0, 60),
                             QPoint(0, 60), Qt::NoButton, Qt::NoModifier, Qt::ScrollUpdate, false);
            QApplication::sendEvent(grid->viewport(), &pull);
        }
        QVERIFY(waitUntil([&] { return searches() == 5 && settled(search); }));
        TestSupport::expectQuiet(400);
        const QList<QJsonObject> sent = bodies(m_scripted.requests(kSearchPath));
        QCOMPARE(sent.size(), 5);
        // Leaves out the request of creation, which had the empty text. Both the F5 and the pull
        // ask for page 1 with maxPage 1 again, although the answers before announced 2 pages.
        QCOMPARE(sent.mid(1), (QList<QJsonObject>{body(1, 1, u"night"_s), body(2, 2, u"night"_s),
                                                  body(1, 1, u"nights"_s), body(1, 1, u"nights"_s)}));
    }

    // The search's tiles never show the rouble badge; the library badge shows as in the feed.
    void tilesWithoutTheSaleBadge() {
        useScripted();
        m_scripted.always(kSearchPath, ScriptedAnswer::json(200, resultPage(u"r"_s, 1, 1, 1)));
        SearchModule *search = openModule();
        QVERIFY(search);
        // The module's own delegate against a PostButton with nothing set on it, which paints the
        // way the feed does.
        const PostButton &inSearch = *search->tileDelegate();
        PostButton inFeed(search->grid());
        // Builds a way with the two fields that decide the badges; uuid and street are the same in
        // all of them and cannot cause a difference.
        const auto way = [](int paymentStatus, bool bought) {
            return *ShortLorvanModel::fromJson(
                tile(u"w"_s, {{u"paymentStatus"_s, paymentStatus}, {u"is_purchased"_s, bought}}));
        };
        const QImage forSale = renderTile(inSearch, way(1, false));
        QCOMPARE(forSale, renderTile(inSearch, way(0, false)));
        // The counterpart to the line above: the feed's delegate does paint the two ways
        // differently, so their equality in the search is not just because neither ever shows a
        // badge.
        QVERIFY(renderTile(inFeed, way(1, false)) != renderTile(inFeed, way(0, false)));
        // Without the sale badge both delegates paint the same pixels, so that badge is the one
        // thing that sets them apart here.
        QCOMPARE(renderTile(inFeed, way(0, false)), forSale);
        // Bought: "В библиотеке" in both.
        QVERIFY(renderTile(inSearch, way(1, true)) != forSale);
        QCOMPARE(renderTile(inSearch, way(1, true)), renderTile(inFeed, way(1, true)));
    }

    void languageChangeRelabelsTheBox() {
        useScripted();
        m_scripted.always(kSearchPath, ScriptedAnswer::json(200, resultPage(u"r"_s, 1, 1, 1)));
        SearchModule *search = openModule();
        QVERIFY(search);
        // The window was started with the language code "en", so the English text is the starting
        // point.
        QCOMPARE(search->searchField()->accessibleName(), u"For Example: Sun, Rain, night, summer"_s);
        QCoro::waitFor(LocaleProvider::shared().setLocale(u"ru"_s));
        // Polled instead of checked at once, since the box may be relabelled a little after the
        // call that sets the language has finished.
        QVERIFY(waitUntil([&] {
            return search->searchField()->accessibleName() == u"Например: Солнце, Дождь, ночь, лето"_s;
        }));
    }

    // A new user finds the winter ways and opens one.
    void newUserSearchesWinterAndOpensAResult() {
        useEmulator();
        // The last six digits of the time in milliseconds repeat only after 1000 seconds, which
        // keeps the names of runs close together apart.
        const QString name = u"searcher%1"_s.arg(QDateTime::currentMSecsSinceEpoch() % 1000000);
        const QString token = m_emulator.createUser({{u"username"_s, name},
                                                     {u"password"_s, u"pass12345"_s},
                                                     {u"email"_s, QString(name + u"@example.com"_s)},
                                                     {u"verify_email"_s, true}});
        QVERIFY(!token.isEmpty());
        SearchModule *search = openModule({{u"token"_s, token}});
        QVERIFY(search);
        // The module starts with an empty text, so the user can type without clicking into the box
        // first.
        QVERIFY(search->searchField()->hasFocus());
        QVERIFY(waitUntil([&] { return search->state()->ways()->rowCount() > 0 && settled(search); }));
        Debounce *delay = search->state()->typingTimer();
        // Drops the request of creation, so that the count of 1 below stands for the typed search
        // alone.
        m_emulator.clearRequests();
        typeInto(search->searchField(), u"winter"_s);
        delay->fire();
        QVERIFY(waitUntil([&] { return m_emulator.requests(kSearchPath).size() == 1 && settled(search); }));
        // What the emulator finds for the same text, page by page.
        const auto expected = m_emulator.call("POST", kSearchPath, body(1, 1, u"winter"_s), token);
        QCOMPARE(expected.status, 200);
        const QJsonArray firstPage = expected.body.toObject().value(u"data"_s).toArray();
        QVERIFY(!firstPage.isEmpty());
        QStringList firstUuids;
        for (const QJsonValue &t : firstPage)
            firstUuids << t.toObject().value(u"uuid"_s).toString();
        // Compares just the first page's rows, because the module may load further pages by itself
        // when the list is too short to scroll.
        QCOMPARE(uuids(search->state()->ways()).mid(0, firstUuids.size()), firstUuids);
        const QString chosen = search->state()->ways()->at(0).uuid();
        // Down to the results and open the first with Enter.
        QTest::keyClick(search->searchField(), Qt::Key_Return);
        QVERIFY(search->grid()->hasFocus());
        // Picks row 0 explicitly, the row whose uuid was remembered above, so that Enter opens a
        // known way.
        search->grid()->setCurrentIndex(search->grid()->model()->index(0, 0));
        QTest::keyClick(search->grid(), Qt::Key_Return);
        QVERIFY(waitUntil([&] { return m_root->router()->depth() == 2; }));
        QCOMPARE(m_root->router()->currentLocation(), u"/way/get?id="_s + chosen);
        // The location changes with the push alone; the request shows that the way page really
        // asks for its data.
        QVERIFY(waitUntil([&] { return !m_emulator.requests(u"/api/way/get"_s).isEmpty(); }));
    }

    // A way page's tag chip opens the search with the tag's name, sent at once and intact.
    void aTagChipOfAWayPageOpensTheSearch() {
        useEmulator();
        // Takes the first way the emulator lists, so the test does not depend on a fixed id.
        const auto list = m_emulator.call("GET", u"/api/way/all?page=1&type=-1"_s);
        const QString wayId =
            list.body.toObject().value(u"data"_s).toArray().first().toObject().value(u"uuid"_s).toString();
        QVERIFY(!wayId.isEmpty());
        QVERIFY(openIndex());
        m_root->router()->push(u"/way/get?id="_s + wayId);
        QList<TagActionChip *> chips;
        // The chips are looked up anew on each round, because the page comes on screen before its
        // data and the chips may not exist yet.
        QVERIFY(waitUntil([&] {
            auto *page = qobject_cast<WayPage *>(m_root->router()->currentScreen());
            chips = page ? page->findChildren<TagActionChip *>() : QList<TagActionChip *>();
            return !chips.isEmpty() && chips.first()->isVisible();
        }));
        TagActionChip *chip = chips.first();
        // Prefers a season tag, the last one if there are several, and falls back to the first
        // chip when the way has none.
        for (TagActionChip *c : chips) {
            if (c->kind() == Tag::Season)
                chip = c;
        }
        // Read before the click, to be compared with the request and with the text in the box
        // afterwards.
        const QString name = chip->name();
        m_emulator.clearRequests();
        QTest::mouseClick(chip, Qt::LeftButton);
        // The main screen, the way page and now the search on top of them.
        QVERIFY(waitUntil([&] { return m_root->router()->depth() == 3; }));
        auto *search = qobject_cast<SearchModule *>(m_root->router()->currentScreen());
        QVERIFY(search);
        QVERIFY(waitUntil([&] { return search->state()->ways()->rowCount() > 0 && settled(search); }));
        const auto sent = m_emulator.requests(kSearchPath);
        // Looks at the first request only, because a short result may be followed by requests for
        // further pages.
        QCOMPARE(sent.first().json.toObject(), body(1, 1, name));
        QCOMPARE(search->searchField()->text(), name);
        // The tag's name counts as a finished search, so the box leaves the focus alone, as for
        // the longer texts in the creation test.
        QVERIFY(!search->searchField()->hasFocus());
        // Back to the way page with Escape.
        QTest::keyClick(search->grid(), Qt::Key_Escape);
        // Depth 2 again: Escape closes the search and uncovers the way page below it.
        QVERIFY(waitUntil([&] { return m_root->router()->depth() == 2; }));
        QVERIFY(qobject_cast<WayPage *>(m_root->router()->currentScreen()));
    }
};

// The .moc file is included after this because a Q_OBJECT class defined in a .cpp file needs moc's
// code compiled in the same unit.
LORVANS_TEST_MAIN(SearchTest)
#include "tst_search.moc"
