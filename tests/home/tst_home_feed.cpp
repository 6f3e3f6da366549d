// The home feed against the emulator (paging, fill check, filter, badges,
// opening a tile) and against a scripted server for exact answers (one page,
// errors, verify_email).

#include "ApiFixture.h"
#include "Emulator.h"
#include "ScreenTest.h"
#include "ScriptedServer.h"
#include "TestMain.h"
#include "TestSupport.h"

#include "api/ApiGetBloc.h"
#include "api/HttpClient.h"
#include "api/Urls.h"
#include "classes/ImageCache.h"
#include "controls/PullGesture.h"
#include "generated/S.h"
#include "main/LocaleProvider.h"
#include "main/Main.h"
#include "main/Router.h"
#include "pages/common/LorvanListModel.h"
#include "pages/common/PostButton.h"
#include "pages/common/PostGridView.h"
#include "pages/home/HomeFilterDialog.h"
#include "pages/home/HomeModule.h"
#include "pages/home/HomeModuleState.h"
#include "pages/index/Index.h"
#include "theme/SnackBar.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QJsonArray>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>
#include <QUuid>
#include <QWheelEvent>
#include <memory>

using namespace Qt::StringLiterals;
using TestSupport::Emulator;
using TestSupport::ScriptedAnswer;
using TestSupport::ScriptedServer;
using TestSupport::waitUntil;

namespace {

// Builds the smallest tile the tests use, a uuid and a street, both derived from n: tile(3) gives
// "w-3" and "Street 3". Keys in extra are inserted last, so an entry with the same key replaces
// the default instead of standing beside it.
QJsonObject tile(int n, QJsonObject extra = {}) {
    QJsonObject t{{u"uuid"_s, u"w-%1"_s.arg(n)}, {u"street"_s, u"Street %1"_s.arg(n)}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        t.insert(it.key(), it.value());
    return t;
}

// Numbers its tiles from first on, so feedPage(13, 12, 3) holds w-13 to w-24 and says there are 3
// pages. A count of 0 gives an empty data array. With verify left at Undefined the verify_email
// key is absent, which the tests treat as a case of its own, apart from true and false.
QJsonObject feedPage(int first, int count, int pages, QJsonValue verify = QJsonValue::Undefined) {
    QJsonArray data;
    for (int i = 0; i < count; ++i)
        data.append(tile(first + i));
    QJsonObject page{{u"log"_s, u""_s}, {u"info"_s, u"ok"_s}, {u"data"_s, data}, {u"pages"_s, pages}};
    if (!verify.isUndefined())
        page.insert(u"verify_email"_s, verify);
    return page;
}

// The page and type of every feed request, as "page/type".
QStringList feedQueries(const QList<TestSupport::JournalEntry> &entries) {
    // The entries keep the order of the journal, so a comparison with an expected list checks the
    // order of the requests as well as their number.
    QStringList out;
    for (const auto &e : entries) {
        // The target holds just path and query, such as "/api/way/all?page=1&type=-1". A made-up
        // scheme and host turn it into a full address that QUrl can split; the example ends up as
        // "1/-1". A parameter that is missing reads as an empty string.
        const QUrlQuery q(QUrl(u"http://x"_s + e.target).query());
        out << q.queryItemValue(u"page"_s) + u'/' + q.queryItemValue(u"type"_s);
    }
    return out;
}

// The same "page/type" form for the scripted server, whose records keep the query apart from the
// path, so it is parsed directly. As both overloads give the same strings, tests on either server
// write their expectations alike.
QStringList feedQueries(const QList<TestSupport::RecordedRequest> &requests) {
    QStringList out;
    for (const auto &r : requests) {
        const QUrlQuery q(QString::fromLatin1(r.rawQuery));
        out << q.queryItemValue(u"page"_s) + u'/' + q.queryItemValue(u"type"_s);
    }
    return out;
}

// A notch of a mouse wheel turned upwards, as X delivers it: angle 120, no pixels, no phase.
void wheelNotch(QWidget *viewport) {
    QWheelEvent event(QPointF(100, 100), viewport->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent delivers before it returns, so the pull has already been handled when the next
    // notch is sent or the next check runs.
    QApplication::sendEvent(viewport, &event);
}

// Tiles w-<first>... as one page of `pages`, each uuid with a prefix naming its list.
QJsonObject namedPage(const QString &prefix, int first, int count, int pages) {
    // Reuses feedPage and then renames: prefix "a-" turns "w-13" into "a-w-13". Two lists that
    // both count from 1 can so be told apart by their uuids, which the tests on reloads and
    // filters depend on.
    QJsonObject page = feedPage(first, count, pages);
    QJsonArray tiles = page.value(u"data"_s).toArray();
    for (qsizetype i = 0; i < tiles.size(); ++i) {
        // Reading from a QJsonArray gives a copy, so the changed object has to be written back
        // into the array, and the array back into the page after the loop. Without either step the
        // prefix would be lost.
        QJsonObject t = tiles[i].toObject();
        t.insert(u"uuid"_s, QString(prefix + t.value(u"uuid"_s).toString()));
        tiles[i] = t;
    }
    page.insert(u"data"_s, tiles);
    return page;
}

} // namespace

// Each test first picks its server with useEmulator or useScripted, sets up delays or answers, and
// then mostly calls openFeed, which starts the whole application at the feed. Checks follow
// through the module, its state and grid, and the server's record of requests. Since loading runs
// through the event loop, tests wait with waitUntil and use a quiet interval to show that nothing
// more was asked. Tests of the model, the badges and the grid's geometry need no main window.
class HomeFeedTest : public ScreenTest {
    Q_OBJECT

    ScriptedServer &m_scripted = m_server;
    // Owns the whole window, with the router, the screens and the feed in it. Pointers a test got
    // from openFeed belong to this tree, so they must not be used after it is reset.
    std::unique_ptr<Main> m_root;
    // Set by openFeed alone, and replaced on each call. It lets a test look at what the
    // application left in its settings, such as whether the token is still there.
    TestSupport::RecordingSettingsStore *m_store = nullptr;

    // The main screen at /index in a window of the given size, on the current server.
    HomeModule *openFeed(int width = 1280, int height = 720, QHash<QString, QString> stored = {}) {
        // stored is the method's own copy, and these two entries go over whatever the caller
        // passed under the same keys. A caller therefore gives just what matters to its test, such
        // as a token.
        stored.insert(u"read_rules"_s, u"true"_s);
        stored.insert(u"language_code"_s, u"en"_s);
        // The store goes in before Main is built and started, so that start-up already finds the
        // token and the language in it.
        m_store = TestSupport::installRecordingStore(stored);
        m_root = std::make_unique<Main>();
        m_root->resize(width, height);
        m_root->show();
        m_root->start(u"/index"_s);
        if (!waitUntil([&] { return m_root->started(); }))
            return nullptr;
        // A null result means that start-up did not finish in time, or that the screen or its
        // module is of another type. Callers check it with QVERIFY before they touch the feed.
        auto *index = qobject_cast<Index *>(m_root->router()->currentScreen());
        return index ? qobject_cast<HomeModule *>(index->currentModule()) : nullptr;
    }

    // Call this before openFeed: it points the application at the emulator and empties the request
    // journal, so the counts in a test begin with its own first request. Delays are set after it,
    // since it also clears the faults.
    void useEmulator() {
        Urls::overrideServerOrigin(m_emulator.origin());
        m_emulator.clearFaults();
        m_emulator.clearRequests();
    }

    void useScripted() { ApiFixture::resetServer(m_scripted); }

    // Each call costs at least 50 ms, during which events are processed and a fill check can start
    // its request. Conditions therefore test the cheap row count first, as in "rowCount() == 12 &&
    // settled(feed)", and come here once that holds.
    static bool settled(HomeModule *feed) {
        // No request under way and the fill check has had its turn.
        QTest::qWait(50);
        return !feed->state()->loading() && !feed->state()->pageLoading();
    }

    // Every request the scripted server gets from now on answers with a PNG of that size;
    // returns the picture.
    QImage servePosters(QSize size) {
        // A new QImage has undefined pixels, hence the fill. The picture is returned along with
        // being served, because its size in bytes serves as the measure for a cache's memory
        // bound.
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        TestSupport::ScriptedAnswer poster;
        poster.headers = {{"Content-Type", "image/png"}};
        poster.body = png;
        m_scripted.setFallback(poster);
        return image;
    }

public:
    // Asks the base class for both servers. Which of them the application talks to is decided test
    // by test.
    HomeFeedTest()
        : ScreenTest({.server = Server::EmulatorAndScripted}) {}

private slots:
    // Runs after each test function and each data row. The window goes first, so no widget is left
    // to react while the language is set back and the base class cleans up. The locale provider is
    // shared by the whole process, so a language left over would reach the next test; waitFor
    // blocks until the change is done.
    void cleanup() {
        m_root.reset();
        QCoro::waitFor(LocaleProvider::shared().setLocale(u"en"_s));
        ScreenTest::cleanup();
    }

    void firstStartAsksOnceForPageOne() {
        useEmulator();
        // The 400 ms keep the answer away long enough for the spinner to be seen; with an
        // immediate answer the check on Spinner could come too late.
        m_emulator.delay(u"/api/way/all"_s, 400);
        HomeModule *feed = openFeed();
        QVERIFY(feed);
        // A spinner until the answer.
        QCOMPARE(feed->body(), HomeModule::Body::Spinner);
        QVERIFY(waitUntil([&] { return feed->state()->ways()->rowCount() == 12; }));
        QCOMPARE(feed->body(), HomeModule::Body::Grid);
        // A page asked for by the fill check would show up here. At this window size the first 12
        // tiles are enough, so the count of requests must stay at 1 although the server has 3
        // pages.
        QVERIFY(waitUntil([&] { return settled(feed); }));
        TestSupport::expectQuiet(300);
        const auto requests = m_emulator.requests(u"/api/way/all"_s);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().target, u"/api/way/all?page=1&type=-1"_s);
        QCOMPARE(feed->state()->maxPage(), 3);
    }

    void scrollingNearTheEndLoadsTheNextPage() {
        useEmulator();
        HomeModule *feed = openFeed();
        QVERIFY(feed);
        QVERIFY(waitUntil([&] { return feed->state()->ways()->rowCount() == 12 && settled(feed); }));
        PostGridView *grid = feed->grid();
        // Not yet within 300 of the end: nothing more.
        grid->verticalScrollBar()->setValue(grid->maxScrollExtent() - 400);
        TestSupport::expectQuiet(200);
        QCOMPARE(m_emulator.requests(u"/api/way/all"_s).size(), 1);
        // Now 250 are left to the end, inside the limit of 300, where the step before left 400.
        // The spinner is checked without a wait: the scroll bar's signal starts the request within
        // setValue.
        grid->verticalScrollBar()->setValue(grid->maxScrollExtent() - 250);
        QVERIFY(feed->moreSpinnerVisible());
        QVERIFY(waitUntil([&] { return feed->state()->ways()->rowCount() == 24; }));
        QVERIFY(!feed->moreSpinnerVisible());
        // The extent is read again because the 12 new tiles made the content longer; the value
        // from before the load would no longer be the end.
        grid->verticalScrollBar()->setValue(grid->maxScrollExtent());
        QVERIFY(waitUntil([&] { return feed->state()->ways()->rowCount() == 36; }));
        // The last page: no further request however far the user scrolls.
        grid->verticalScrollBar()->setValue(grid->maxScrollExtent());
        // A scroll bar signals a change of value and nothing else, so the position is moved by 10
        // to produce another scroll near the end.
        grid->verticalScrollBar()->setValue(grid->maxScrollExtent() - 10);
        TestSupport::expectQuiet(300);
        QCOMPARE(feedQueries(m_emulator.requests(u"/api/way/all"_s)),
                 (QStringList{u"1/-1"_s, u"2/-1"_s, u"3/-1"_s}));
        // Tiles stay in the order received.
        const LorvanListModel *model = feed->state()->ways();
        // A set drops duplicates, so 36 entries from 36 rows mean that no page was added twice.
        QSet<QString> uuids;
        for (int i = 0; i < model->rowCount(); ++i)
            uuids.insert(model->at(i).uuid());
        QCOMPARE(uuids.size(), 36);
    }

    void aShortFirstPageFillsTheView() {
        useEmulator();
        // Tall and wide: the first page's tiles are less than twice the visible height.
        HomeModule *feed = openFeed(1700, 1400);
        QVERIFY(feed);
        QVERIFY(waitUntil([&] { return feed->state()->ways()->rowCount() >= 24 && settled(feed); }));
        TestSupport::expectQuiet(300);
        const PostGridView *grid = feed->grid();
        // The extent is the content height less the view height. Asking that it be at least the
        // view height is asking that the content be at least twice as high as the view. The other
        // way to be finished is having loaded the last page.
        QVERIFY(grid->viewport()->height() <= grid->maxScrollExtent() ||
                feed->state()->page() == feed->state()->maxPage());
        const QStringList asked = feedQueries(m_emulator.requests(u"/api/way/all"_s));
        QCOMPARE(asked.first(), u"1/-1"_s);
        // mid(1, 1) gives an empty list when there was just one request, so the test fails with a
        // readable comparison instead of reading past the end.
        QCOMPARE(asked.mid(1, 1), QStringList{u"2/-1"_s});
        // Each page asked once.
        QCOMPARE(QSet<QString>(asked.begin(), asked.end()).size(), asked.size());
    }

    // The dialog counts positions from 0 while the server's type starts at -1, so type is position
    // - 1: position 2, "on sale", asks for type 1.
    void filterPositions_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("type");
        QTest::newRow("all") << 0 << u"-1"_s;
        QTest::newRow("preview") << 1 << u"0"_s;
        QTest::newRow("on sale") << 2 << u"1"_s;
    }
    void filterPositions() {
        QFETCH(int, position);
        QFETCH(QString, type);
        useEmulator();
        HomeModule *feed = openFeed();
        QVERIFY(feed);
        QVERIFY(waitUntil([&] { return feed->state()->ways()->rowCount() == 12 && settled(feed); }));
        // Forgets the request made on opening, so that first() below is the one the filter caused.
        m_emulator.clearRequests();
        HomeFilterDialog *dialog = feed->openFilter();
        QVERIFY(waitUntil([&] { return dialog->isVisible(); }));
        QCOMPARE(dialog->selectedPosition(), 0);
        QCOMPARE(dialog->position(0)->text(), S::of(nullptr).all());
        QCOMPARE(dialog->position(1)->text(), u"Preview"_s);
        QCOMPARE(dialog->position(2)->text(), S::of(nullptr).on_sale());
        m_emulator.delay(u"/api/way/all"_s, 300);
        // In the row "all" this clicks the position that is already selected; the list is emptied
        // and asked for again all the same.
        QTest::mouseClick(dialog->position(position), Qt::LeftButton);
        // The grid empties at once (a spinner while the page comes); the dialog stays open.
        QCOMPARE(feed->state()->ways()->rowCount(), 0);
        QCOMPARE(feed->body(), HomeModule::Body::Spinner);
        QCOMPARE(feed->state()->filterType(), position - 1);
        QVERIFY(dialog->isVisible());
        QVERIFY(waitUntil([&] { return feed->state()->ways()->rowCount() > 0 && settled(feed); }));
        // The first request is compared, not the number of them, as a filtered page may be short
        // and let the fill check ask for another.
        QCOMPARE(m_emulator.requests(u"/api/way/all"_s).first().target,
                 u"/api/way/all?page=1&type="_s + type);
        // What the server selected by the filter shows on the tiles.
        const LorvanListModel *model = feed->state()->ways();
        for (int i = 0; i < model->rowCount(); ++i) {
            // Position 0 selects nothing, so its tiles are not checked. The other two are checked
            // against what the server returned, which shows that the type was understood there and
            // not merely sent.
            if (position == 1)
                QVERIFY(!PostButton::showsSaleBadge(model->at(i)));
            if (position == 2)
                QCOMPARE(model->at(i).paymentStatus(), 1);
        }
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        // Closing may take a few turns of the event loop; the feed's pointer to the dialog turns
        // null when it is gone.
        QVERIFY(waitUntil([&] { return !feed->filterDialog(); }));
    }

    void boughtTilesShowTheLibraryBadge() {
        useEmulator();
        const QString token = m_emulator.signIn(u"demo"_s, u"demo123"_s);
        QVERIFY(!token.isEmpty());
        // The token enters through the settings store, as after an earlier sign-in, so the first
        // request is already made for the demo user.
        HomeModule *feed = openFeed(1280, 720, {{u"token"_s, token}});
        QVERIFY(feed);
        QVERIFY(waitUntil([&] { return feed->state()->ways()->rowCount() == 12 && settled(feed); }));
        // Sale filter: the demo user's bought way is among the ways for sale.
        feed->state()->chooseFilter(2);
        QVERIFY(waitUntil([&] { return feed->state()->ways()->rowCount() > 0 && settled(feed); }));
        int bought = 0, forSale = 0;
        // The bought way can be on a later page, so pages are loaded until one shows up or the
        // last page is reached. The guard ends the loop after five passes even if neither happens.
        for (int guard = 0; guard < 5; ++guard) {
            const LorvanListModel *model = feed->state()->ways();
            for (int i = 0; i < model->rowCount(); ++i) {
                const ShortLorvanModel &way = model->at(i);
                QCOMPARE(PostButton::showsLibraryBadge(way), way.isPurchased());
                // Bought: the library badge and never the rouble badge, though it is for sale.
                QCOMPARE(PostButton::showsSaleBadge(way), !way.isPurchased());
            }
            // The model keeps the earlier pages, and each pass counts it from row 0. Without the
            // reset the tiles of page 1 would be counted again on every pass.
            bought = 0;
            forSale = 0;
            // The conditional picks one of the two variables itself, not a copy of its value, so
            // the increment changes that counter.
            for (int i = 0; i < model->rowCount(); ++i)
                (model->at(i).isPurchased() ? bought : forSale)++;
            if (bought > 0 || feed->state()->page() >= feed->state()->maxPage())
                break;
            feed->state()->loadNextPage();
            QVERIFY(waitUntil([&] { return settled(feed); }));
        }
        // Both kinds must have been met, otherwise the badge checks in the loop would have covered
        // one case and proved nothing about the other.
        QVERIFY(bought >= 1);
        QVERIFY(forSale >= 1);
    }

    // The four tags have fixed places: content type, framerate, resolution, height. A missing one
    // leaves "-" in its place, so "height only" still has its text fourth. The height gets its
    // unit added, from "150" to "150cm", and a missing time reads "-- : --".
    void tileTexts_data() {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QString>("time");
        QTest::newRow("bare") << QJsonObject{{u"uuid"_s, u"a"_s}, {u"street"_s, u"s"_s}}
                              << QStringList{u"-"_s, u"-"_s, u"-"_s, u"-"_s} << u"-- : --"_s;
        QTest::newRow("full")
            << QJsonObject{{u"uuid"_s, u"a"_s},
                           {u"street"_s, u"s"_s},
                           {u"time"_s, u"12:30"_s},
                           {u"typeContent"_s, QJsonObject{{u"name"_s, u"AI Video"_s}, {u"type"_s, 0}}},
                           {u"framerate"_s, QJsonObject{{u"name"_s, u"60"_s}, {u"type"_s, 5}}},
                           {u"resolution"_s, QJsonObject{{u"name"_s, u"4K"_s}, {u"type"_s, 8}}},
                           {u"height"_s, QJsonObject{{u"name"_s, u"150"_s}, {u"type"_s, 7}}}}
            << QStringList{u"AI Video"_s, u"60"_s, u"4K"_s, u"150cm"_s} << u"12:30"_s;
        QTest::newRow("height only") << QJsonObject{{u"uuid"_s, u"a"_s},
                                                    {u"street"_s, u"s"_s},
                                                    {u"height"_s,
                                                     QJsonObject{{u"name"_s, u"90"_s}, {u"type"_s, 7}}}}
                                     << QStringList{u"-"_s, u"-"_s, u"-"_s, u"90cm"_s} << u"-- : --"_s;
    }
    void tileTexts() {
        QFETCH(QJsonObject, json);
        QFETCH(QStringList, tags);
        QFETCH(QString, time);
        const auto way = ShortLorvanModel::fromJson(json);
        // error() is asked for just when parsing failed, as a successful result has no error to
        // read.
        QVERIFY2(way, way ? "" : qPrintable(way.error().message()));
        QCOMPARE(PostButton::tagTexts(*way), tags);
        QCOMPARE(way->time(), time);
    }

    // The sale badge needs payment status 1 and a way not yet bought; the library badge goes with
    // being bought. "bought" has status 1 too and shows the library badge alone, and status 2
    // shows neither.
    void badges_data() {
        QTest::addColumn<int>("paymentStatus");
        QTest::addColumn<bool>("purchased");
        QTest::addColumn<bool>("sale");
        QTest::addColumn<bool>("library");
        QTest::newRow("free") << 0 << false << false << false;
        QTest::newRow("for sale") << 1 << false << true << false;
        QTest::newRow("bought") << 1 << true << false << true;
        QTest::newRow("status 2") << 2 << false << false << false;
    }
    void badges() {
        QFETCH(int, paymentStatus);
        QFETCH(bool, purchased);
        QFETCH(bool, sale);
        QFETCH(bool, library);
        const auto way = ShortLorvanModel::fromJson(
            tile(1, {{u"paymentStatus"_s, paymentStatus}, {u"is_purchased"_s, purchased}}));
        QVERIFY(way);
        QCOMPARE(PostButton::showsSaleBadge(*way), sale);
        QCOMPARE(PostButton::showsLibraryBadge(*way), library);
    }

    void clickAndEnterOpenTheWay() {
        useEmulator();
        HomeModule *feed = openFeed();
        QVERIFY(feed);
        QVERIFY(waitUntil([&] { return feed->state()->ways()->rowCount() == 12 && settled(feed); }));
        PostGridView *grid = feed->grid();
        const QString second = feed->state()->ways()->at(1).uuid();
        // visualRect is in the viewport's coordinates, which is why the click goes to the viewport
        // and not to the grid around it.
        const QRect rect = grid->visualRect(grid->model()->index(1, 0));
        QVERIFY(rect.isValid());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
        QVERIFY(waitUntil([&] { return m_root->router()->depth() == 2; }));
        QCOMPARE(m_root->router()->currentLocation(), u"/way/get?id="_s + second);
        // Back to depth 1 first, so the later wait for depth 2 can be met by the Enter key and not
        // by the screen the click opened.
        m_root->router()->pop();
        QVERIFY(waitUntil([&] { return m_root->router()->depth() == 1; }));
        // Keyboard: the arrow moves to the next tile, Enter opens it.
        grid->setFocus();
        // Starts on row 2, so the right arrow leads to row 3, and the uuid expected below is that
        // of at(3).
        grid->setCurrentIndex(grid->model()->index(2, 0));
        QTest::keyClick(grid, Qt::Key_Right);
        QTest::keyClick(grid, Qt::Key_Return);
        QVERIFY(waitUntil([&] { return m_root->router()->depth() == 2; }));
        QCOMPARE(m_root->router()->currentLocation(),
                 u"/way/get?id="_s + feed->state()->ways()->at(3).uuid());
    }

    void pullPastTheTopAndF5Reload() {
        useEmulator();
        HomeModule *feed = openFeed();
        QVERIFY(feed);
        QVERIFY(waitUntil([&] { return feed->state()->ways()->rowCount() == 12 && settled(feed); }));
        PostGridView *grid = feed->grid();
        // A small pull does nothing.
        QWheelEvent small(QPointF(100, 100), grid->mapToGlobal(QPointF(100, 100)), QPoint(0, 60),
                          QPoint(0, 60), Qt::NoButton, Qt::NoModifier, Qt::ScrollUpdate, false);
        QApplication::sendEvent(grid->viewport(), &small);
        // The position is negative above the top: a pull of 60 pixels reads as -60. That is short
        // of 100, so no request may follow.
        QCOMPARE(grid->position(), -60.0);
        // The pull shows: a green disc at the top centre (pulled 60: its centre 16 down),
        // gone once the pull springs back.
        const QPoint inDisc(grid->viewport()->width() / 2 - 15, 16);
        // The pixel lies 15 to the left of the middle, at the height of the disc's centre.
        // Demanding that green lead red and blue by more than 30 leaves room for shades, while a
        // grey or white background would fail.
        const QColor pulled = grid->viewport()->grab().toImage().pixelColor(inDisc);
        QVERIFY2(pulled.green() > pulled.red() + 30 && pulled.green() > pulled.blue() + 30,
                 qPrintable(pulled.name()));
        // The way back is gradual, so the position is polled for up to 5 seconds. The next pull
        // then starts from 0 and not from what is left of this one.
        QTRY_COMPARE_WITH_TIMEOUT(grid->position(), 0.0, 5000);
        QVERIFY(grid->viewport()->grab().toImage().pixelColor(inDisc) != pulled);
        QCOMPARE(m_emulator.requests(u"/api/way/all"_s).size(), 1);
        // Past 100: one reload from page 1, however long the pull lasts.
        for (int i = 0; i < 4; ++i) {
            QWheelEvent pull(QPointF(100, 100), grid->mapToGlobal(QPointF(100, 100)), QPoint(0, 60),
                             QPoint(0, 60), Qt::NoButton, Qt::NoModifier, Qt::ScrollUpdate, false);
            QApplication::sendEvent(grid->viewport(), &pull);
        }
        // The four events add up to 240 pixels, more than twice the limit. Two requests in all,
        // the one on opening and one reload, show that going further past 100 does not ask again.
        QVERIFY(waitUntil([&] { return m_emulator.requests(u"/api/way/all"_s).size() == 2; }));
        QVERIFY(waitUntil([&] { return feed->state()->ways()->rowCount() == 12 && settled(feed); }));
        TestSupport::expectQuiet(400);
        QCOMPARE(feedQueries(m_emulator.requests(u"/api/way/all"_s)), (QStringList{u"1/-1"_s, u"1/-1"_s}));
        // F5 does the same from the keyboard.
        feed->grid()->setFocus();
        QTest::keyClick(feed->grid(), Qt::Key_F5);
        QVERIFY(waitUntil([&] { return m_emulator.requests(u"/api/way/all"_s).size() == 3; }));
        QVERIFY(waitUntil([&] { return feed->state()->ways()->rowCount() == 12 && settled(feed); }));
    }

    // A wheel turned notch after notch past the top is one pull: 20 notches reload once, also
    // when the reload's answer arrives in the middle of the turning.
    void oneReloadPerPull() {
        useScripted();
        // One and the same answer for each request, so that a surplus reload would succeed and
        // show up in the count.
        m_scripted.always(u"/api/way/all"_s, ScriptedAnswer::json(200, feedPage(1, 12, 1)));
        HomeModule *feed = openFeed();
        QVERIFY(feed);
        QVERIFY(waitUntil([&] { return feed->state()->ways()->rowCount() == 12 && settled(feed); }));
        PostGridView *grid = feed->grid();
        grid->pullGesture()->setRestInterval(60000); // the gesture ends only as the test says
        for (int i = 0; i < 3; ++i)
            wheelNotch(grid->viewport());
        // Waits until the reload has been answered while the gesture is still open. This is the
        // moment at which a second reload could start by mistake, as none is running any more.
        QVERIFY(
            waitUntil([&] { return m_scripted.requests(u"/api/way/all"_s).size() == 2 && settled(feed); }));
        for (int i = 0; i < 17; ++i) {
            wheelNotch(grid->viewport());
            // Lets queued work run between notches; a reload that was merely posted to the event
            // loop would otherwise not be seen in the middle of the turning.
            QCoreApplication::processEvents();
        }
        TestSupport::expectQuiet(300);
        QCOMPARE(m_scripted.requests(u"/api/way/all"_s).size(), 2);
        QCOMPARE(feed->state()->ways()->rowCount(), 12);
        // Once the wheel has rested, the next pull reloads again.
        grid->pullGesture()->setRestInterval(10);
        // This notch still belongs to the long pull, so it may not reload. It lets the shortened
        // interval of 10 ms run out, after which the distance falls back to 0 and the two notches
        // that follow count as a new pull.
        wheelNotch(grid->viewport());
        QTRY_COMPARE_WITH_TIMEOUT(grid->pullGesture()->distance(), 0.0, 5000);
        wheelNotch(grid->viewport());
        wheelNotch(grid->viewport());
        QVERIFY(waitUntil([&] { return m_scripted.requests(u"/api/way/all"_s).size() == 3; }));
    }

    // A reload under way is not started again, whether by F5, the button or a pull.
    void aRunningReloadIsNotRepeated() {
        useScripted();
        // Queued answers go out in the order of the requests: the first opens the feed, the held
        // one keeps the reload running until releaseHeld, and the third is for the reload at the
        // end.
        m_scripted.enqueue(u"/api/way/all"_s, ScriptedAnswer::json(200, feedPage(1, 12, 1)));
        ScriptedAnswer held = ScriptedAnswer::json(200, feedPage(1, 12, 1));
        held.held = true;
        m_scripted.enqueue(u"/api/way/all"_s, held);
        m_scripted.enqueue(u"/api/way/all"_s, ScriptedAnswer::json(200, feedPage(1, 12, 1)));
        HomeModule *feed = openFeed();
        QVERIFY(feed);
        QVERIFY(waitUntil([&] { return feed->state()->ways()->rowCount() == 12 && settled(feed); }));
        QTest::mouseClick(feed->reloadButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return m_scripted.requests(u"/api/way/all"_s).size() == 2; }));
        QTest::mouseClick(feed->reloadButton(), Qt::LeftButton);
        QTest::keyClick(feed->grid(), Qt::Key_F5);
        // Asks the state directly as well, which shows that the refusal does not depend on the
        // button or the key being blocked.
        feed->state()->reload();
        for (int i = 0; i < 3; ++i)
            wheelNotch(feed->grid()->viewport());
        TestSupport::expectQuiet(300);
        QCOMPARE(m_scripted.requests(u"/api/way/all"_s).size(), 2);
        // The tiles stay while it runs.
        QCOMPARE(feed->state()->ways()->rowCount(), 12);
        QCOMPARE(feed->body(), HomeModule::Body::Grid);
        m_scripted.releaseHeld();
        QVERIFY(waitUntil([&] { return settled(feed); }));
        // With the running reload answered the same button works again, so the block was tied to
        // that request and did not stay behind.
        QTest::mouseClick(feed->reloadButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return m_scripted.requests(u"/api/way/all"_s).size() == 3; }));
    }

    // With no tiles shown, a reload that hangs can be asked for again: nothing to disturb.
    void aHangingReloadOfNothingCanStartAgain() {
        useScripted();
        // The failure on opening leaves the list empty, and that is what sets this case apart:
        // with tiles on show a second reload would be refused while the first runs.
        m_scripted.enqueue(u"/api/way/all"_s,
                           ScriptedAnswer::json(500, QJsonObject{{u"detail"_s, u"down"_s}}));
        ScriptedAnswer hanging = ScriptedAnswer::json(200, feedPage(1, 12, 1));
        hanging.held = true;
        m_scripted.enqueue(u"/api/way/all"_s, hanging);
        m_scripted.enqueue(u"/api/way/all"_s, ScriptedAnswer::json(200, feedPage(1, 12, 1)));
        HomeModule *feed = openFeed();
        QVERIFY(feed);
        QVERIFY(waitUntil([&] { return feed->body() == HomeModule::Body::NoData; }));
        feed->state()->reload();
        QVERIFY(waitUntil([&] { return m_scripted.requests(u"/api/way/all"_s).size() == 2; }));
        QCOMPARE(feed->body(), HomeModule::Body::Spinner);
        // The first reload is still held at this point. The list fills from the third answer, so
        // this call must have sent a request of its own.
        feed->state()->reload();
        QVERIFY(waitUntil([&] { return feed->state()->ways()->rowCount() == 12 && settled(feed); }));
        QCOMPARE(m_scripted.requests(u"/api/way/all"_s).size(), 3);
        // The hanging answer comes at last, to the request the list has left: nothing changes.
        m_scripted.releaseHeld();
        TestSupport::expectQuiet(200);
        QCOMPARE(feed->state()->ways()->rowCount(), 12);
        QCOMPARE(m_scripted.requests(u"/api/way/all"_s).size(), 3);
    }

    // F5 with the server down: what was shown stays, and the user hears that the reload
    // failed; a reload that works replaces the tiles rather than adding to them.
    void failedReloadKeepsTheTiles() {
        useScripted();
        // The names tell where a tile came from: "a-" with 1 to 24 for the two pages first shown,
        // and "b-" later for the list that replaces them. The third answer, a 502, meets the
        // reload.
        m_scripted.enqueue(u"/api/way/all"_s, ScriptedAnswer::json(200, namedPage(u"a-"_s, 1, 12, 3)));
        m_scripted.enqueue(u"/api/way/all"_s, ScriptedAnswer::json(200, namedPage(u"a-"_s, 13, 12, 3)));
        m_scripted.enqueue(u"/api/way/all"_s,
                           ScriptedAnswer::json(502, QJsonObject{{u"detail"_s, u"Bad gateway"_s}}));
        // A low window, so the first 12 tiles suffice for the fill check and page 2 is asked for
        // by the scroll below.
        HomeModule *feed = openFeed(1280, 500);
        QVERIFY(feed);
        QVERIFY(waitUntil([&] { return feed->state()->ways()->rowCount() == 12 && settled(feed); }));
        PostGridView *grid = feed->grid();
        grid->verticalScrollBar()->setValue(grid->maxScrollExtent());
        QVERIFY(waitUntil([&] { return feed->state()->ways()->rowCount() == 24 && settled(feed); }));
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_F5);
        // The request count is tested before settled, as the feed is also settled in the moment
        // before the key takes effect.
        QVERIFY(
            waitUntil([&] { return m_scripted.requests(u"/api/way/all"_s).size() == 3 && settled(feed); }));
        QCOMPARE(feed->state()->ways()->rowCount(), 24);
        QCOMPARE(feed->body(), HomeModule::Body::Grid);
        // Row 23 is the last of the 24, so finding a-w-24 there shows that the second page
        // survived the failed reload too, not just the first.
        QCOMPARE(feed->state()->ways()->at(23).uuid(), u"a-w-24"_s);
        QVERIFY(waitUntil([&] {
            return m_root->snackBarHost()->currentText() ==
                   u"The list was not reloaded: The server is not available right now. Please try again later."_s;
        }));
        // Paging goes on from what is shown: page 3 next, not page 2 again.
        m_scripted.enqueue(u"/api/way/all"_s, ScriptedAnswer::json(200, namedPage(u"a-"_s, 25, 12, 3)));
        grid->verticalScrollBar()->setValue(0);
        grid->verticalScrollBar()->setValue(grid->maxScrollExtent());
        QVERIFY(waitUntil([&] { return feed->state()->ways()->rowCount() == 36 && settled(feed); }));
        // The third entry is the reload that failed. If it had set the page back to 1, the scroll
        // after it would have asked for "2/-1" here.
        QCOMPARE(feedQueries(m_scripted.requests(u"/api/way/all"_s)),
                 (QStringList{u"1/-1"_s, u"2/-1"_s, u"1/-1"_s, u"3/-1"_s}));
        // The server is back: the reload's page replaces the list, shown from its top.
        m_scripted.enqueue(u"/api/way/all"_s, ScriptedAnswer::json(200, namedPage(u"b-"_s, 1, 12, 3)));
        QTest::keyClick(grid, Qt::Key_F5);
        // Waits on the uuid and not on the row count, for the old tiles stay until the answer is
        // there. Row 0 therefore exists all the while. The new count of 12, and not 36 + 12 = 48,
        // shows a replacement.
        QVERIFY(waitUntil([&] { return feed->state()->ways()->at(0).uuid() == u"b-w-1"_s; }));
        QCOMPARE(feed->state()->ways()->rowCount(), 12);
        QCOMPARE(grid->verticalScrollBar()->value(), 0);
    }

    // A filter chosen while a page of the old list is on its way: the new list starts on a
    // fresh request, asks for nothing more before its page 1 answered, and the old page,
    // answering late, never joins it.
    void filterChangeDropsTheOldList() {
        useScripted();
        // The order of the queue is the story of the test: old page 1, old page 2 held back, new
        // page 1 after 300 ms, new page 2. The old list claims 5 pages and the new one 3.
        m_scripted.enqueue(u"/api/way/all"_s, ScriptedAnswer::json(200, namedPage(u"old-"_s, 1, 12, 5)));
        ScriptedAnswer late = ScriptedAnswer::json(200, namedPage(u"old-"_s, 13, 12, 5));
        late.held = true;
        m_scripted.enqueue(u"/api/way/all"_s, late);
        ScriptedAnswer fresh = ScriptedAnswer::json(200, namedPage(u"new-"_s, 1, 12, 3));
        // The delay leaves a span in which the new list is empty and unanswered; a request for its
        // page 2 sent too early would be on record when page 1 comes.
        fresh.delayMs = 300;
        m_scripted.enqueue(u"/api/way/all"_s, fresh);
        m_scripted.enqueue(u"/api/way/all"_s, ScriptedAnswer::json(200, namedPage(u"new-"_s, 13, 12, 3)));
        HomeModule *feed = openFeed(1280, 500);
        QVERIFY(feed);
        QVERIFY(waitUntil([&] { return feed->state()->ways()->rowCount() == 12 && settled(feed); }));
        PostGridView *grid = feed->grid();
        grid->verticalScrollBar()->setValue(grid->maxScrollExtent());
        QVERIFY(waitUntil([&] { return m_scripted.requests(u"/api/way/all"_s).size() == 2; }));
        // Takes down the requests made up to the first page that arrives after the filter was
        // chosen. The isEmpty check keeps later pages from overwriting that record.
        QStringList askedWhenPageOneCame;
        connect(feed->state(), &HomeModuleState::pageArrived, this, [&] {
            if (askedWhenPageOneCame.isEmpty())
                askedWhenPageOneCame = feedQueries(m_scripted.requests(u"/api/way/all"_s));
        });
        feed->state()->chooseFilter(1);
        QVERIFY(waitUntil([&] { return !askedWhenPageOneCame.isEmpty(); }));
        // Position 1 asks for type 0, hence "1/0" in third place. A "2/0" here would mean that the
        // empty list had asked for more before it knew its first page.
        QCOMPARE(askedWhenPageOneCame, (QStringList{u"1/-1"_s, u"2/-1"_s, u"1/0"_s}));
        // The old page 2 is let go after the new list stands, the hardest order for the feed: its
        // tiles are well formed, and just the request they belong to is out of date.
        m_scripted.releaseHeld();
        QVERIFY(waitUntil([&] { return settled(feed); }));
        TestSupport::expectQuiet(300);
        const LorvanListModel *model = feed->state()->ways();
        // At least 12, since the fill check may have added the new page 2. The prefix is what
        // counts: one "old-" tile would mean the late answer was taken in.
        QVERIFY(model->rowCount() >= 12);
        for (int i = 0; i < model->rowCount(); ++i)
            QVERIFY2(model->at(i).uuid().startsWith(u"new-"_s), qPrintable(model->at(i).uuid()));
        QCOMPARE(model->at(0).uuid(), u"new-w-1"_s);
    }

    // A list replaced by one of the same height starts at its top, so scrolling to its end
    // asks for its next page.
    void aReplacedListStartsAtItsTop() {
        useScripted();
        // The old list has a single page, so scrolling to its end asks for nothing and leaves the
        // queued "b-" answers to the new list.
        m_scripted.enqueue(u"/api/way/all"_s, ScriptedAnswer::json(200, namedPage(u"a-"_s, 1, 12, 1)));
        m_scripted.enqueue(u"/api/way/all"_s, ScriptedAnswer::json(200, namedPage(u"b-"_s, 1, 12, 2)));
        m_scripted.enqueue(u"/api/way/all"_s, ScriptedAnswer::json(200, namedPage(u"b-"_s, 13, 12, 2)));
        HomeModule *feed = openFeed(1280, 500);
        QVERIFY(feed);
        QVERIFY(waitUntil([&] { return feed->state()->ways()->rowCount() == 12 && settled(feed); }));
        PostGridView *grid = feed->grid();
        grid->verticalScrollBar()->setValue(grid->maxScrollExtent());
        // Makes sure the bar really moved, as the later check for 0 would otherwise hold without
        // anything having been reset.
        QVERIFY(grid->verticalScrollBar()->value() > 0);
        feed->state()->chooseFilter(2);
        // Choosing a filter empties the list at once, so 12 rows here are those of the new list
        // although the old one had as many.
        QVERIFY(waitUntil([&] { return feed->state()->ways()->rowCount() == 12 && settled(feed); }));
        QCOMPARE(feed->state()->ways()->at(0).uuid(), u"b-w-1"_s);
        // An empty list has no extent, so this waits for the new tiles to be laid out; scrolling
        // before that would go nowhere and ask for nothing.
        QVERIFY(waitUntil([&] { return grid->maxScrollExtent() > 0; }));
        QCOMPARE(grid->verticalScrollBar()->value(), 0);
        grid->verticalScrollBar()->setValue(grid->maxScrollExtent());
        QVERIFY(waitUntil([&] { return feed->state()->ways()->rowCount() == 24; }));
        QCOMPARE(feedQueries(m_scripted.requests(u"/api/way/all"_s)),
                 (QStringList{u"1/-1"_s, u"1/1"_s, u"2/1"_s}));
    }

    void leavingTheModuleKeepsTheFeed() {
        useEmulator();
        HomeModule *feed = openFeed();
        QVERIFY(feed);
        QVERIFY(waitUntil([&] { return feed->state()->ways()->rowCount() == 12 && settled(feed); }));
        auto *index = qobject_cast<Index *>(m_root->router()->currentScreen());
        // The state belongs to the index screen and not to the module, which is why it can outlive
        // the module that showed it.
        HomeModuleState *state = index->homeState();
        index->select(3);
        index->select(0);
        auto *again = qobject_cast<HomeModule *>(index->currentModule());
        // Coming back makes a new module. The old one serves just for this comparison of addresses
        // and is not used again.
        QVERIFY(again && again != feed);
        QCOMPARE(again->state(), state);
        QCOMPARE(again->body(), HomeModule::Body::Grid);
        QCOMPARE(again->grid()->model()->rowCount(), 12);
        TestSupport::expectQuiet(200);
        // The new module took over the filled state, so the request from the first opening remains
        // the single one.
        QCOMPARE(m_emulator.requests(u"/api/way/all"_s).size(), 1);
    }

    void onePageNeverAsksAgain() {
        useScripted();
        m_scripted.always(u"/api/way/all"_s, ScriptedAnswer::json(200, feedPage(1, 12, 1)));
        HomeModule *feed = openFeed(1280, 720);
        QVERIFY(feed);
        QVERIFY(waitUntil([&] { return feed->state()->ways()->rowCount() == 12 && settled(feed); }));
        PostGridView *grid = feed->grid();
        // Down, up and down again, so that the end is reached twice by a real change of value.
        // With pages at 1 neither arrival may ask for page 2.
        for (int value : {grid->maxScrollExtent(), 0, grid->maxScrollExtent()})
            grid->verticalScrollBar()->setValue(value);
        TestSupport::expectQuiet(300);
        QCOMPARE(feedQueries(m_scripted.requests(u"/api/way/all"_s)), QStringList{u"1/-1"_s});
    }

    // An explicit false is what leads to verification. A server that leaves the key out is treated
    // like one that answers true, and the user stays on the feed.
    void verifyEmail_data() {
        QTest::addColumn<QJsonValue>("verify");
        QTest::addColumn<QString>("location");
        QTest::newRow("false") << QJsonValue(false) << u"/user/verify"_s;
        QTest::newRow("true") << QJsonValue(true) << u"/index"_s;
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << u"/index"_s;
    }
    void verifyEmail() {
        QFETCH(QJsonValue, verify);
        QFETCH(QString, location);
        useScripted();
        m_scripted.always(u"/api/way/all"_s, ScriptedAnswer::json(200, feedPage(1, 12, 1, verify)));
        HomeModule *feed = openFeed();
        QVERIFY(feed);
        // The rows that stay on /index would meet the next condition before any answer came, so
        // the request is awaited first. The quiet interval and the second comparison then catch a
        // redirect that comes late.
        QVERIFY(waitUntil([&] { return !m_scripted.requests(u"/api/way/all"_s).isEmpty(); }));
        QVERIFY(waitUntil([&] { return m_root->router()->currentLocation() == location; }, 2000));
        TestSupport::expectQuiet(200);
        QCOMPARE(m_root->router()->currentLocation(), location);
    }

    void verifyEmailFromTheEmulator() {
        // An account that has not confirmed its address is sent to verification.
        useEmulator();
        const QString token = m_emulator.signIn(u"ivan"_s, u"ivan123"_s);
        QVERIFY(!token.isEmpty());
        HomeModule *feed = openFeed(1280, 720, {{u"token"_s, token}});
        QVERIFY(feed);
        QVERIFY(waitUntil([&] { return m_root->router()->currentLocation() == u"/user/verify"; }));
    }

    void errorsKeepTheTiles() {
        useScripted();
        m_scripted.enqueue(u"/api/way/all"_s, ScriptedAnswer::json(200, feedPage(1, 12, 3)));
        m_scripted.enqueue(u"/api/way/all"_s,
                           ScriptedAnswer::json(500, QJsonObject{{u"detail"_s, u"boom"_s}}));
        // Page 2 stands twice in the queue, first as an error and then as a real page. This lets
        // the test see that the failed page is asked for again.
        m_scripted.enqueue(u"/api/way/all"_s, ScriptedAnswer::json(200, feedPage(13, 12, 3)));
        HomeModule *feed = openFeed();
        QVERIFY(feed);
        QVERIFY(waitUntil([&] { return feed->state()->ways()->rowCount() == 12 && settled(feed); }));
        PostGridView *grid = feed->grid();
        grid->verticalScrollBar()->setValue(grid->maxScrollExtent());
        QVERIFY(waitUntil([&] { return m_root->snackBarHost()->currentText() == u"{detail: boom}"; }));
        QCOMPARE(feed->state()->ways()->rowCount(), 12);
        QCOMPARE(feed->body(), HomeModule::Body::Grid);
        // The flag must be cleared by the failure as well. If it stayed set, the feed would think
        // page 2 still on its way and the next scroll would be ignored.
        QVERIFY(!feed->state()->pageLoading());
        // The message goes after 4 seconds.
        TestSupport::expectQuiet(3500);
        // Still there after 3.5 seconds, then gone within another 1.5: together the two checks
        // hold the display time between a lower and an upper bound without needing an exact
        // moment.
        QCOMPARE(m_root->snackBarHost()->currentText(), u"{detail: boom}"_s);
        QVERIFY(waitUntil([&] { return m_root->snackBarHost()->currentText().isEmpty(); }, 1500));
        // The next scroll asks for the page that failed again, not the one after it.
        grid->verticalScrollBar()->setValue(0);
        grid->verticalScrollBar()->setValue(grid->maxScrollExtent());
        QVERIFY(waitUntil([&] { return feed->state()->ways()->rowCount() == 24; }));
        QCOMPARE(feedQueries(m_scripted.requests(u"/api/way/all"_s)),
                 (QStringList{u"1/-1"_s, u"2/-1"_s, u"2/-1"_s}));
    }

    // The server forgot the token (a restart, the account deleted elsewhere): the public
    // feed shows all the same, and the user hears they were signed out.
    void forgottenTokenStillShowsThePublicFeed() {
        useEmulator();
        // The answer comes once the screen stands, so the notice is seen to arrive.
        m_emulator.delay(u"/api/way/all"_s, 400);
        HomeModule *feed = openFeed(1280, 720, {{u"token"_s, u"0123456789abcdef0123456789abcdef01234567"_s}});
        QVERIFY(feed);
        // The spy records from here on and cannot see earlier signals, so it must be in place
        // before the delayed answer arrives.
        QSignalSpy queued(m_root->snackBarHost(), &SnackBarHost::queued);
        QVERIFY(waitUntil([&] { return feed->state()->ways()->rowCount() == 12; }));
        QCOMPARE(feed->body(), HomeModule::Body::Grid);
        QVERIFY(waitUntil([&] { return !queued.isEmpty(); }));
        QCOMPARE(queued.first().at(0).toString(), u"You were signed out. Please sign in again."_s);
        const auto requests = m_emulator.requests(u"/api/way/all"_s);
        // The same page is asked for twice, and the token is gone from the store afterwards, so a
        // later start will not present it again.
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests.at(1).target, requests.at(0).target);
        QVERIFY(!m_store->values.contains(u"token"_s));
    }

    void emptyOrFailedFirstPageSaysNoData() {
        useScripted();
        m_scripted.enqueue(u"/api/way/all"_s,
                           ScriptedAnswer::json(500, QJsonObject{{u"detail"_s, u"down"_s}}));
        m_scripted.enqueue(u"/api/way/all"_s, ScriptedAnswer::json(200, feedPage(1, 0, 1)));
        HomeModule *feed = openFeed();
        QVERIFY(feed);
        QVERIFY(waitUntil([&] { return feed->body() == HomeModule::Body::NoData; }));
        // With no tiles on show the spinner takes the place of the message at once, and the check
        // follows without a wait. The second answer is a success with no tiles in it, which ends
        // at NoData just like the error.
        QTest::mouseClick(feed->reloadButton(), Qt::LeftButton);
        QCOMPARE(feed->body(), HomeModule::Body::Spinner);
        QVERIFY(
            waitUntil([&] { return m_scripted.requests(u"/api/way/all"_s).size() == 2 && settled(feed); }));
        QCOMPARE(feed->body(), HomeModule::Body::NoData);
    }

    void wrongShapeIsNotShown() {
        useScripted();
        // The status is 200 and the JSON is valid, but data is a string where an array belongs.
        // The failure thus arises in reading the answer, not in the transfer.
        m_scripted.always(u"/api/way/all"_s,
                          ScriptedAnswer::json(200, QJsonObject{{u"data"_s, u"nope"_s}, {u"pages"_s, 2}}));
        HomeModule *feed = openFeed();
        QVERIFY(feed);
        QVERIFY(waitUntil([&] { return feed->body() == HomeModule::Body::NoData; }));
        QCOMPARE(feed->state()->ways()->rowCount(), 0);
        // The user hears why, as for any other failure.
        QVERIFY(waitUntil([&] {
            return m_root->snackBarHost()->currentText() ==
                   u"The server sent an answer that could not be read."_s;
        }));
    }

    // The first page may arrive before the window is on screen (a server on the same machine
    // answers within milliseconds) or long after it: either way the tiles are shown, the
    // posters asked for, and scrolling pages on.
    void firstPageBeforeOrAfterTheWindowShows_data() {
        // The two rows differ in when page 1 is answered: at once, while the window is still
        // hidden, or held until it has been on screen for a while.
        QTest::addColumn<bool>("answerFirst");
        QTest::newRow("answer before the window") << true;
        QTest::newRow("answer after the window") << false;
    }
    void firstPageBeforeOrAfterTheWindowShows() {
        QFETCH(bool, answerFirst);
        useScripted();
        // Tiles with posters on this server, under a name no earlier run has cached.
        const QString posterPath =
            u"/media/%1/poster.png"_s.arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
        QJsonObject page1 = feedPage(1, 12, 2);
        QJsonArray tiles = page1.value(u"data"_s).toArray();
        for (qsizetype i = 0; i < tiles.size(); ++i) {
            QJsonObject t = tiles[i].toObject();
            // The number goes into the query, so the twelve addresses differ while their path
            // stays the same. One lookup by posterPath then finds a request for any of them.
            t.insert(u"poster"_s, QJsonObject{{u"poster_500"_s, QString(m_scripted.origin() + posterPath +
                                                                        u"?n=%1"_s.arg(i))}});
            tiles[i] = t;
        }
        page1.insert(u"data"_s, tiles);
        ScriptedAnswer first = ScriptedAnswer::json(200, page1);
        first.held = !answerFirst;
        m_scripted.enqueue(u"/api/way/all"_s, first);
        m_scripted.enqueue(u"/api/way/all"_s, ScriptedAnswer::json(200, feedPage(13, 12, 2)));
        // Posters get a 404, as the test needs to know that they were asked for and not what they
        // look like.
        m_scripted.setFallback(ScriptedAnswer::text(404, {}));
        TestSupport::installRecordingStore({{u"read_rules"_s, u"true"_s}, {u"language_code"_s, u"en"_s}});
        // The steps of openFeed are written out here because it shows the window before starting.
        // This test has to start the application while the window is still hidden.
        m_root = std::make_unique<Main>();
        m_root->resize(1280, 720);
        m_root->start(u"/index"_s);
        QVERIFY(waitUntil([&] { return m_root->started(); }));
        auto *index = qobject_cast<Index *>(m_root->router()->currentScreen());
        QVERIFY(index);
        HomeModuleState *state = index->homeState();
        if (answerFirst) {
            QVERIFY(waitUntil([&] { return state->ways()->rowCount() == 12 && !state->loading(); }));
            // Gives work queued by the arrival of the page, such as the fill check, its turn while
            // there is still no visible view to measure.
            QTest::qWait(50);
        }
        m_root->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_root.get()));
        if (!answerFirst) {
            QTest::qWait(100);
            m_scripted.releaseHeld();
        }
        // Looked up after the window is shown, so the checks that follow are on the module in use
        // at that time.
        auto *feed = qobject_cast<HomeModule *>(index->currentModule());
        QVERIFY(feed);
        QVERIFY(waitUntil([&] { return feed->body() == HomeModule::Body::Grid; }));
        QVERIFY(feed->grid()->isVisible());
        // Posters of the tiles in view were asked for.
        QVERIFY(waitUntil([&] { return !m_scripted.requests(posterPath).isEmpty(); }));
        // Scrolling to the end asks for page 2.
        feed->grid()->verticalScrollBar()->setValue(feed->grid()->maxScrollExtent());
        QVERIFY(waitUntil([&] { return state->ways()->rowCount() == 24; }));
        // Two requests for both rows: neither a hidden nor a late window may lead to page 1 being
        // asked for again or page 2 being skipped.
        QCOMPARE(feedQueries(m_scripted.requests(u"/api/way/all"_s)), (QStringList{u"1/-1"_s, u"2/-1"_s}));
    }

    // F5 reloads the feed wherever the focus is in the window while the feed is shown.
    void f5WhereverTheFocusIs() {
        useScripted();
        // With an error for each request the list stays empty, so the test runs through the state
        // in which no grid is there to take the key.
        m_scripted.always(u"/api/way/all"_s,
                          ScriptedAnswer::json(500, QJsonObject{{u"detail"_s, u"down"_s}}));
        HomeModule *feed = openFeed();
        QVERIFY(feed);
        // Keyboard focus belongs to the active window, so the test waits for activation before it
        // sends keys to the focus widget.
        m_root->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_root.get()));
        QVERIFY(waitUntil([&] { return feed->body() == HomeModule::Body::NoData; }));
        // Starts at 1 for the request made on opening; each press adds one.
        int expected = 1;
        const auto pressF5 = [&](const char *where) {
            // Sends the key where a real one would go, and to the main window when no widget has
            // the focus.
            QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : m_root.get();
            QTest::keyClick(target, Qt::Key_F5);
            ++expected;
            QVERIFY2(waitUntil([&] { return m_scripted.requests(u"/api/way/all"_s).size() == expected; }),
                     where);
            // The next press waits for this answer, so each one meets a feed at rest and stands
            // for exactly one request.
            QVERIFY(waitUntil([&] { return !feed->state()->loading(); }));
        };
        pressF5("after start-up, no data");
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : m_root.get(),
                        Qt::Key_Tab);
        pressF5("after Tab");
        feed->reloadButton()->setFocus();
        pressF5("on the title bar's button");
        // Not while another screen covers the feed.
        m_root->router()->push(u"/way/get?id=w-1"_s);
        QVERIFY(waitUntil([&] { return !feed->isVisible(); }));
        // Taken after the feed is hidden, so the comparison below is about the F5 pressed over the
        // other screen alone.
        const int before = int(m_scripted.requests(u"/api/way/all"_s).size());
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : m_root.get(), Qt::Key_F5);
        TestSupport::expectQuiet(200);
        QCOMPARE(int(m_scripted.requests(u"/api/way/all"_s).size()), before);
    }

    void modelIsConsistent() {
        LorvanListModel model;
        // Watches the model's signals from now on and reports a breach of the item model rules as
        // a test failure, so the calls below are checked even where no comparison stands.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QList<ShortLorvanModel> items;
        for (int i = 0; i < 5; ++i)
            items << *ShortLorvanModel::fromJson(
                tile(i, {{u"poster"_s, QJsonObject{{u"poster_500"_s, u"http://h/p%1.webp"_s.arg(i)}}}}));
        model.append(items);
        // Appending nothing is a case of its own: a model may not announce the insertion of an
        // empty range of rows, and the tester would object.
        model.append({});
        model.append(items.mid(0, 2));
        QCOMPARE(model.rowCount(), 7);
        // The rows are the five items, none, and the first two again, 7 in all. Row 6 is therefore
        // the second item, w-1. A uuid may appear twice in the model.
        QCOMPARE(model.data(model.index(6, 0), LorvanListModel::UuidRole).toString(), u"w-1"_s);
        QCOMPARE(model.data(model.index(3, 0), LorvanListModel::PosterRole).toUrl(),
                 QUrl(u"http://h/p3.webp"_s));
        QCOMPARE(model.data(model.index(3, 0), LorvanListModel::RecordRole).value<ShortLorvanModel>(),
                 items[3]);
        model.clear();
        QCOMPARE(model.rowCount(), 0);
    }

    // The rows sit on both sides of each change. At 1110 two tiles and a gap fit exactly, (1110 -
    // 10) / 2 = 550. At 1111 they would be 550.5 wide, so a third column is added. At 2240 four
    // would be 552.5 wide, so there are five of 440.
    void gridColumnsByWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("narrow") << 300 << 1;
        QTest::newRow("one full tile") << 550 << 1;
        QTest::newRow("just over") << 551 << 2;
        QTest::newRow("two full tiles") << 1110 << 2;
        QTest::newRow("1111") << 1111 << 3;
        QTest::newRow("1400") << 1400 << 3;
        QTest::newRow("2240") << 2240 << 5;
    }
    void gridColumnsByWidth() {
        QFETCH(int, width);
        QFETCH(int, columns);
        // The wanted number is the smallest that keeps a tile within the maximum width, and the
        // two checks after it state that rule from both sides. The second is left out for one
        // column, where columns - 1 would be a division by zero.
        QCOMPARE(PostGridView::columnsFor(width), columns);
        // No column passes 550 and the gaps are 10.
        const double tileWidth = (width - PostGridView::kGap * (columns - 1)) / double(columns);
        QVERIFY(tileWidth <= PostGridView::kMaxTileWidth);
        // One column fewer would pass it.
        if (columns > 1)
            QVERIFY((width - PostGridView::kGap * (columns - 2)) / double(columns - 1) >
                    PostGridView::kMaxTileWidth);
    }

    void postersArriveWithoutRepaintStorms() {
        // More tiles on screen than the memory bound holds posters: each arrival repaints
        // its own tile, so decoding settles instead of pushing posters out in a loop.
        useScripted();
        const QImage image = servePosters(QSize(200, 112));
        QTemporaryDir disk;
        // Room for two pictures and not for three: at 4 bytes a pixel 200 x 112 takes 89600 bytes,
        // so the bound is 179216. The cache is declared after its directory and before the grid,
        // so it is destroyed before the one and after the other.
        ImageCache cache(disk.path(), 2 * image.sizeInBytes() + 16);
        LorvanListModel model;
        QList<ShortLorvanModel> items;
        for (int i = 0; i < 6; ++i)
            items << *ShortLorvanModel::fromJson(tile(
                i, {{u"poster"_s,
                     QJsonObject{{u"poster_500"_s, QString(m_scripted.origin() + u"/p%1.png"_s.arg(i))}}}}));
        model.append(items);
        PostGridView grid;
        grid.setItemDelegate(new PostButton(&grid, &cache));
        grid.setModel(&model);
        // Two columns and three rows, 3 * 270 + 2 * 10 = 830 high, so the six tiles fit into the
        // height of 900 and want their posters at the same time.
        grid.resize(1110, 900);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QVERIFY(waitUntil([&] { return cache.downloadCount() == 6; }));
        QTest::qWait(300);
        // The pause lets the decoding that follows the last download finish. From then on the
        // count must stand still, as an endless exchange of posters would keep raising it.
        const int decodes = cache.decodeCount();
        TestSupport::expectQuiet(500);
        QCOMPARE(cache.decodeCount(), decodes);
        // Allows two decodes for each of the six posters. Some posters may have to be decoded
        // again under so small a bound, but not without end.
        QVERIFY(decodes <= 12);
        // A poster pushed out of memory is not downloaded again: there were six requests for six
        // posters.
        QCOMPARE(m_scripted.requests().size(), 6);
    }

    void postersDecodedForTheTileHeight() {
        // A 640x360 poster on a 270-high tile: decoded down to cover the tile, not kept whole
        // (the tile's height is not rounded up past the poster's own).
        useScripted();
        const QImage image = servePosters(QSize(640, 360));
        QTemporaryDir disk;
        // 8 MiB is far more than this one picture needs, 640 x 360 x 4 = 921600 bytes, so the
        // bound has no part in the result.
        ImageCache cache(disk.path(), 8 << 20);
        LorvanListModel model;
        const QUrl address(m_scripted.origin() + u"/p.png"_s);
        model.append({*ShortLorvanModel::fromJson(
            tile(0, {{u"poster"_s, QJsonObject{{u"poster_500"_s, address.toString()}}}}))});
        PostGridView grid;
        grid.setItemDelegate(new PostButton(&grid, &cache));
        grid.setModel(&model);
        grid.resize(900, 600); // two columns of 445
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // Downloading and decoding run on their own time; an image in the cache is the sign that
        // both are done.
        QVERIFY(waitUntil([&] { return !cache.cached(address).isNull(); }));
        const QImage decoded = cache.cached(address);
        const QRect shown = grid.visualRect(model.index(0, 0));
        QCOMPARE(shown.height(), 270);
        QVERIFY2(decoded.height() < 360, qPrintable(u"%1x%2"_s.arg(decoded.width()).arg(decoded.height())));
        // The picture must cover the tile in both directions. For a tile of 445 x 270 the height
        // decides, as 270 / 360 = 0.75 is more than 445 / 640, which gives about 480 x 270. The
        // ratio converts to the screen's real pixels.
        QVERIFY(decoded.width() >= shown.width() * grid.devicePixelRatioF());
        QVERIFY(decoded.height() >= shown.height() * grid.devicePixelRatioF());
    }

    void gridGeometry() {
        LorvanListModel model;
        QList<ShortLorvanModel> items;
        for (int i = 0; i < 7; ++i)
            items << *ShortLorvanModel::fromJson(tile(i));
        model.append(items);
        PostGridView grid;
        grid.setModel(&model);
        // Without a scroll bar the view keeps its width when the content grows, so the two columns
        // stay at 550.
        grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid.resize(1110, 600); // two columns of 550
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QCOMPARE(grid.columns(), 2);
        const QRect first = grid.visualRect(model.index(0, 0));
        const QRect second = grid.visualRect(model.index(1, 0));
        const QRect third = grid.visualRect(model.index(2, 0));
        QCOMPARE(first.height(), 270);
        // QRect::right() and bottom() name the last pixel inside, hence the - 1: a first tile from
        // 0 to 549 and a second from 560 give 560 - 549 - 1 = 10.
        QCOMPARE(second.left() - first.right() - 1, 10);
        QCOMPARE(third.top() - first.bottom() - 1, 10);
        QCOMPARE(first.width() + second.width() + 10, grid.viewport()->width());
        // Seven tiles in two columns need four rows, the last one half empty, with three gaps
        // between them: 1110.
        QCOMPARE(grid.contentHeight(), 4 * 270 + 3 * 10);
        QCOMPARE(grid.indexAt(third.center()), model.index(2, 0));
        QVERIFY(!grid.indexAt(QPoint(first.right() + 5, first.center().y())).isValid()); // the gap
        QCOMPARE(grid.maxScrollExtent(), grid.contentHeight() - grid.viewport()->height());

        // A header (the upload lists) sits above the tiles and scrolls with them; a footer
        // (the spinner for further pages) below them. Hidden, neither takes room.
        auto *header = new QWidget;
        header->setFixedHeight(100);
        grid.setHeader(header);
        auto *footer = new QWidget;
        footer->setFixedHeight(40);
        grid.setFooter(footer);
        // The header's 100 and a gap of 10. This is checked without a wait, so setting a header
        // has to move the tiles at once.
        QCOMPARE(grid.visualRect(model.index(0, 0)).top(), 110);
        // The footer adds its 40 and a gap of 10 above it: 110 + 1110 + 50 = 1270.
        QCOMPARE(grid.contentHeight(), 110 + 4 * 270 + 3 * 10 + 50);
        grid.verticalScrollBar()->setValue(60);
        QCOMPARE(header->geometry().top(), -60);
        // Tiles and header move by the same amount: 110 - 60 = 50 for the first tile. The header
        // now covers -60 to 39, so the point at height 20 hits it and no tile.
        QCOMPARE(grid.visualRect(model.index(0, 0)).top(), 50);
        QCOMPARE(grid.indexAt(QPoint(10, 20)), QModelIndex()); // on the header
        grid.verticalScrollBar()->setValue(grid.maxScrollExtent());
        // At the end of the scroll the footer's last pixel row is the view's last, so no gap
        // follows below it.
        QCOMPARE(footer->geometry().bottom(), grid.viewport()->height() - 1);
        footer->hide();
        // Hiding takes effect through the event loop, hence the wait. The footer's 50 go
        // altogether, the gap along with the height, leaving 1220.
        QVERIFY(waitUntil([&] { return grid.contentHeight() == 110 + 4 * 270 + 3 * 10; }));
        header->hide();
        // Compared with the bar's current value, because the bar has to move back when the content
        // gets shorter. What must hold is that the first tile begins at the very top of the
        // content again, without the 110.
        QVERIFY(waitUntil(
            [&] { return grid.visualRect(model.index(0, 0)).top() == -grid.verticalScrollBar()->value(); }));
    }
};

LORVANS_TEST_MAIN(HomeFeedTest)
#include "tst_home_feed.moc"
