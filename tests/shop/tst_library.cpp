// The library of purchases against a scripted server: cards and chips as the answer
// lists them, the file description, the way page, download addresses that may or may not
// be opened, failures, repeated clicks, and answers that come early, late or never.

#include "ScreenTest.h"
#include "ScriptedServer.h"
#include "TestMain.h"
#include "TestSupport.h"

#include "api/ExceptionText.h"
#include "facilities/Facilities.h"
#include "facilities/UrlLauncher.h"
#include "generated/S.h"
#include "main/LocaleProvider.h"
#include "main/Main.h"
#include "main/Router.h"
#include "main/Routes.h"
#include "pages/account/Login.h"
#include "pages/account/LoginState.h"
#include "pages/common/AccountGate.h"
#include "pages/common/ShopPages.h"
#include "pages/common/WaitingBody.h"
#include "pages/common/WidgetRowList.h"
#include "pages/shop/OpenInfoRawFilePage.h"
#include "pages/shop/PurchaseListModel.h"
#include "pages/shop/PurchasedPage.h"
#include "pages/shop/PurchasedPageState.h"
#include "pages/shop/widgets/PosterPlayButton.h"
#include "pages/shop/widgets/PurchaseCard.h"
#include "pages/shop/widgets/RawChip.h"
#include "records/PurchasedModel.h"
#include "theme/AppBar.h"
#include "theme/SnackBar.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <memory>

using namespace Qt::StringLiterals;
using TestSupport::expectQuiet;
using TestSupport::ScriptedAnswer;
using TestSupport::waitUntil;

namespace {

const QString listPath = u"/api/shop/purchased"_s;
const QString downloadPath = u"/api/shop/purchased/download"_s;

// Stands in for the browser. Facilities takes ownership of the launcher, so the test keeps the log
// and the flag itself and hands over pointers; that way it can still read and change them after
// the handover. Both must outlive the launcher.
class RecordingLauncher final : public UrlLauncher {
public:
    RecordingLauncher(QList<QUrl> *log, const bool *opens)
        : m_log(log)
        , m_opens(opens) {}
    // The address is logged before the answer is given, so a refused launch leaves its trace too.
    // The flag is read at each launch, not when the launcher is made.
    QCoro::Task<bool> launch(QUrl url) override {
        m_log->append(url);
        co_return *m_opens;
    }
    QList<QUrl> *m_log;
    const bool *m_opens;
};

// The info argument has three shapes: a text, a null value that is sent as a JSON null, and an
// undefined value that leaves the key out altogether. The page has to cope with all three, and
// twoPurchases() uses one of each.
QJsonObject rawFile(const QString &uuid, const QJsonValue &info = u"A file"_s) {
    QJsonObject raw{{u"uuid"_s, uuid}, {u"file"_s, QJsonValue()}, {u"size"_s, 1048576}};
    // A null QJsonValue is not undefined, so it passes this check and goes in as null.
    if (!info.isUndefined())
        raw.insert(u"info"_s, info);
    return raw;
}

// One item of the list answer. The way's name is reused throughout so that tests can tell items
// apart: "way-a" gives the order "order-way-a" and the poster path "/p/way-a". Posters reach the
// scripted server, and can be counted there, when the test passes that server's origin; the
// default points elsewhere.
QJsonObject purchase(const QString &way, const QString &street, const QJsonArray &raw,
                     const QString &posterOrigin = u"http://127.0.0.1:9"_s) {
    return {{u"order"_s, QJsonObject{{u"uuid"_s, QString(u"order-"_s + way)}, {u"currency"_s, u"RUB"_s}}},
            {u"price"_s, u"990.00"_s},
            {u"currency"_s, u"RUB"_s},
            {u"lorvan"_s,
             QJsonObject{{u"uuid"_s, way},
                         {u"poster"_s, QJsonObject{{u"poster_250"_s, QString(posterOrigin + u"/p/"_s + way)},
                                                   {u"poster_32"_s, QString(posterOrigin + u"/s/"_s + way)}}},
                         {u"street"_s, street},
                         {u"time"_s, u"2024-06-01T10:15:00Z"_s},
                         {u"raw"_s, raw}}},
            {u"purchased_at"_s, u"2024-06-02T08:00:00Z"_s}};
}

// Wraps the items in the envelope of a good list answer. The page reads the purchases from "data".
ScriptedAnswer listAnswer(const QJsonArray &items) {
    return ScriptedAnswer::json(200,
                                QJsonObject{{u"log"_s, u""_s}, {u"data"_s, items}, {u"info"_s, u"ok"_s}});
}

// One way with three files, one without any.
QJsonArray twoPurchases() {
    // Many tests rest on these positions: chip 0 has a description, chip 1 a null one, chip 2 no
    // such key, and the second card has no chips. Adding or moving a file changes chip numbers,
    // accessible names and the Tab order expected below.
    return {purchase(u"way-a"_s, u"Tverskaya St, Moscow"_s,
                     {rawFile(u"raw-1"_s), rawFile(u"raw-2"_s, QJsonValue()),
                      rawFile(u"raw-3"_s, QJsonValue::Undefined)}),
            purchase(u"way-b"_s, u"Nevsky Prospect"_s, {})};
}

// Takes any JSON value, not just a string, so that a test can put a number, an object or a null
// where the address belongs.
ScriptedAnswer addressAnswer(const QJsonValue &data) {
    return ScriptedAnswer::json(200, QJsonObject{{u"log"_s, u""_s}, {u"data"_s, data}, {u"info"_s, u"ok"_s}});
}

} // namespace

// Each test runs the whole application window against queued answers and then looks at what left
// it: requests in m_server, addresses in m_launched, messages in m_snacks. An answer has to be
// queued before the step that makes the page ask for it, because the request may go out at once.
// Tests open the page through openPage() or openWithList(), both of which go through start();
// these return null on failure, so the caller checks the result first.
class LibraryTest : public ScreenTest {
    Q_OBJECT

    std::unique_ptr<Main> m_root;
    // The installed launcher writes here through a pointer, so this list is cleared between tests,
    // not replaced.
    QList<QUrl> m_launched;
    bool m_launcherOpens = true;
    // Every queued message as its text and seconds: "x" shown for 4 s is kept as "x (4)".
    QStringList m_snacks;

    // Builds and starts the window. The two entries inserted first override whatever the caller
    // stored; English is fixed because most tests compare English texts. The QVERIFY at the end
    // leaves just this function when it fails, so the calling test goes on and has to notice by
    // itself.
    void start(QHash<QString, QString> stored = {{u"token"_s, u"tok"_s}}) {
        stored.insert(u"read_rules"_s, u"true"_s);
        stored.insert(u"language_code"_s, u"en"_s);
        TestSupport::installRecordingStore(stored);
        // The store and the launcher are in place before Main exists, so nothing it creates can
        // pick up earlier ones.
        Facilities::setUrlLauncher(std::make_unique<RecordingLauncher>(&m_launched, &m_launcherOpens));
        m_root = std::make_unique<Main>();
        m_root->resize(1280, 720);
        // Connected before the window is shown and started, so a message queued during the start
        // is not missed. With m_root as context the connection ends with the window, and the
        // lambda cannot run for a window that is gone.
        connect(m_root->snackBarHost(), &SnackBarHost::queued, m_root.get(),
                [this](const QString &text, int seconds) {
                    m_snacks << text + u" ("_s + QString::number(seconds) + u')';
                });
        m_root->show();
        m_root->start(u"/index"_s);
        LocaleProvider::shared().loadLocale();
        QVERIFY(waitUntil([&] { return m_root->started(); }));
    }
    Router *router() const { return m_root->router(); }
    // Null when the screen on top is of another type, which lets it serve directly as a waiting
    // condition.
    template <typename T> T *current() const { return qobject_cast<T *>(router()->currentScreen()); }

    // Opens the library as the profile menu does.
    PurchasedPage *openPage() {
        start();
        if (!m_root)
            return nullptr;
        openLibrary();
        PurchasedPage *page = nullptr;
        // The assignment inside the condition keeps the last value polled: the page once it is on
        // top, or null if the time runs out.
        waitUntil([&] { return (page = current<PurchasedPage>()); });
        return page;
    }
    // Opens the library on the answer and waits for its cards.
    PurchasedPage *openWithList(const QJsonArray &items) {
        // Queued before the page opens, since the page asks for its list without further
        // prompting.
        m_server.enqueue(listPath, listAnswer(items));
        PurchasedPage *page = openPage();
        // For an empty list the card count matches from the beginning, so it is list() that tells
        // the answer has come. The count also limits this helper to short lists: cards exist for
        // the rows near the view, so 2000 items would never give 2000 cards. The long tests call
        // openPage() instead.
        if (page && !waitUntil([&] { return page->cards().size() == items.size() && page->state()->list(); }))
            return nullptr;
        return page;
    }
    // The numbers as the user sees them, read from each chip's label and not from the data behind
    // it.
    static QStringList chipNumbers(const PurchaseCard *card) {
        QStringList out;
        for (const RawChip *chip : card->chips())
            out << chip->findChild<QLabel *>(u"rawNumber"_s)->text();
        return out;
    }
    // Parsed bodies, for tests that care about the values. The order of the keys is lost here; the
    // test that needs it compares the raw bytes.
    QList<QJsonObject> downloadBodies() const {
        QList<QJsonObject> out;
        for (const auto &r : m_server.requests(downloadPath))
            out << r.json().toObject();
        return out;
    }
    // Waits for one exact text with its seconds and says nothing about other messages, so tests
    // that allow just one also compare the size of m_snacks.
    bool snacked(const QString &textAndSeconds, int timeoutMs = 5000) const {
        return waitUntil([&] { return m_snacks.contains(textAndSeconds); }, timeoutMs);
    }
    // What the page says for 4 s when an address was received but could not be opened. Failed
    // requests give their own reason instead.
    QString problems() const { return S::of(nullptr).problems_url_generate() + u" (4)"_s; }

public:
    LibraryTest()
        : ScreenTest({.server = Server::Scripted, .quietFeed = true}) {}

private slots:
    void init() {
        // Qt Test runs all test functions on one object, so what the last test recorded would
        // otherwise count in the next.
        ScreenTest::init();
        m_launched.clear();
        m_launcherOpens = true;
        m_snacks.clear();
    }
    void cleanup() {
        // The window goes first, so no screen is alive while the base class tears down what the
        // screens use.
        m_root.reset();
        ScreenTest::cleanup();
    }

    void cardsAndChipsFollowTheAnswer() {
        PurchasedPage *page = openWithList(twoPurchases());
        QVERIFY(page);
        QCOMPARE(m_server.requests(listPath).size(), 1);
        QCOMPARE(m_server.requests(listPath).first().method, "GET");
        // "tok" is the token that start() puts in the store by default.
        QCOMPARE(m_server.requests(listPath).first().header("Authorization"), "Token tok");
        QCOMPARE(page->titleBar()->titleLabel()->text(), u"Library"_s);
        const QList<PurchaseCard *> cards = page->cards();
        QCOMPARE(cards.at(0)->wayId(), u"way-a"_s);
        QCOMPARE(cards.at(0)->streetLabel()->text(), u"Tverskaya St, Moscow"_s);
        // Chips are numbered by position from 1, so a file without a description still counts.
        QCOMPARE(chipNumbers(cards.at(0)), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
        QCOMPARE(cards.at(1)->wayId(), u"way-b"_s);
        // A purchase without files keeps its card, just with no chips on it.
        QVERIFY(cards.at(1)->chips().isEmpty());
        QVERIFY(cards.at(1)->isVisible());
        QVERIFY(!page->spinner());
        // Chips stand right of the picture, at most 1000 wide and inside the card.
        for (RawChip *chip : cards.at(0)->chips()) {
            QCOMPARE(chip->width(), RawChip::kWidth);
            // mapTo() turns the chip's own origin into card coordinates whatever lies between
            // them, so both rectangles are measured from the same corner.
            QVERIFY(cards.at(0)->rect().contains(QRect(chip->mapTo(cards.at(0), QPoint()), chip->size())));
        }
        QVERIFY(cards.at(0)->width() <= PurchasedPage::kMaxWidth);
    }

    void posterComesThroughTheImageCache() {
        // One solid colour keeps the expected pixel the same however the picture is scaled or
        // cropped. The shape is not square on purpose of the check: the button has to fill its
        // circle from a 4:3 picture.
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        ScriptedAnswer poster = ScriptedAnswer::text(200, png);
        poster.headers = {{"Content-Type", "image/png"}};
        // The path is the one purchase() builds for "way-p". It is set up before the page opens so
        // that the first poster request already finds it.
        m_server.always(u"/p/way-p"_s, poster);
        PurchasedPage *page = openWithList({purchase(u"way-p"_s, u"Arbat"_s, {}, m_server.origin())});
        QVERIFY(page);
        auto *play = qobject_cast<PosterPlayButton *>(page->cards().at(0)->playButton());
        QVERIFY(play);
        QVERIFY(waitUntil([&] { return play->hasPoster(); }));
        // Cut to a circle: the card shows at the square's corners, the picture in the middle.
        PurchaseCard *card = page->cards().at(0);
        const QImage shot = card->grab().toImage();
        // A point 3 px in from both edges lies outside the circle: with a radius of 50 it is about
        // 47 * 1.41 = 66 from the centre. The second point is 8 px right of the button, where the
        // bare card shows, so equal colours prove that the corner was cut away.
        const QPoint corner = play->mapTo(card, QPoint(3, 3));
        const QPoint gap = play->mapTo(card, QPoint(play->width() + 8, play->height() / 2));
        QCOMPARE(shot.pixelColor(corner), shot.pixelColor(gap));
        // At half height the circle touches the left edge, so 8 px in is already inside the
        // picture.
        const QPoint side = play->mapTo(card, QPoint(8, play->height() / 2));
        QCOMPARE(shot.pixelColor(side), QColor(Qt::darkCyan));
    }

    void anEmptyLibraryShowsNoCards() {
        PurchasedPage *page = openWithList({});
        QVERIFY(page);
        QVERIFY(page->cards().isEmpty());
        QVERIFY(!page->spinner());
        // Gives a late message time to arrive; without the wait the check below could pass too
        // early.
        expectQuiet(100);
        QVERIFY(m_snacks.isEmpty());
    }

    void infoButtonShowsTheFileDescription_data() {
        // The chip column is an index into the first card of twoPurchases(), whose three files
        // differ in their info. A null and a missing description must look the same to the user.
        QTest::addColumn<int>("chip");
        QTest::addColumn<QString>("text");
        QTest::newRow("info") << 0 << u"A file"_s;
        QTest::newRow("null info") << 1 << u"----"_s;
        QTest::newRow("no info") << 2 << u"----"_s;
    }
    void infoButtonShowsTheFileDescription() {
        QFETCH(int, chip);
        QFETCH(QString, text);
        PurchasedPage *page = openWithList(twoPurchases());
        QVERIFY(page);
        QTest::mouseClick(page->cards().at(0)->chips().at(chip)->infoButton(), Qt::LeftButton);
        OpenInfoRawFilePage *info = nullptr;
        QVERIFY(waitUntil([&] { return (info = current<OpenInfoRawFilePage>()); }));
        QCOMPARE(info->textLabel()->text(), text);
        // The description comes from the server, so it has to appear as written, with no markup
        // interpreted.
        QCOMPARE(info->textLabel()->textFormat(), Qt::PlainText);
        QVERIFY(info->textLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
        QCOMPARE(info->titleBar()->titleLabel()->text(), u"File Info"_s);
        // The description is already in the list, so reading it must not ask for a download
        // address.
        QVERIFY(m_server.requests(downloadPath).isEmpty());
        // Back to the library as it was: no new list request.
        router()->back();
        // Compares the pointer, not just the type: it must be the same page, not a newly made one.
        QVERIFY(waitUntil([&] { return current<PurchasedPage>() == page; }));
        QCOMPARE(m_server.requests(listPath).size(), 1);
    }

    void playOpensTheWayPage_data() {
        QTest::addColumn<int>("card");
        QTest::newRow("first") << 0;
        QTest::newRow("second") << 1;
    }
    void playOpensTheWayPage() {
        QFETCH(int, card);
        PurchasedPage *page = openWithList(twoPurchases());
        QVERIFY(page);
        PurchaseCard *shown = page->cards().at(card);
        QTest::mouseClick(shown->playButton(), Qt::LeftButton, {}, shown->playButton()->rect().center());
        // The location carries the way's id, so this proves that the right way opened and not
        // merely some way page.
        QVERIFY(waitUntil([&] { return router()->currentLocation() == Locations::wayPage(shown->wayId()); }));
    }

    void downloadHandsTheAddressToTheBrowser() {
        PurchasedPage *page = openWithList(twoPurchases());
        QVERIFY(page);
        // The escaped space and the second parameter show that the query reaches the browser
        // unaltered.
        const QString address = u"https://files.example.com/raw-2?token=a%20b&exp=9"_s;
        m_server.enqueue(downloadPath, addressAnswer(address));
        QTest::mouseClick(page->cards().at(0)->chips().at(1)->downloadButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !m_launched.isEmpty(); }));
        QCOMPARE(m_launched, (QList<QUrl>{QUrl(address)}));
        const auto requests = m_server.requests(downloadPath);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().method, "POST");
        // The file first, then the way, as the server reads them.
        QCOMPARE(requests.first().body, R"({"uuid_content":"raw-2","uuid_lorvan":"way-a"})");
        QCOMPARE(requests.first().header("Authorization"), "Token tok");
        // The launcher is called while the download may still count as on its way, so the zero is
        // waited for rather than compared at once.
        QVERIFY(waitUntil([&] { return page->state()->downloadsOnTheirWay() == 0; }));
        expectQuiet(100);
        QVERIFY(m_snacks.isEmpty());
        QVERIFY(!page->cards().at(0)->chips().at(1)->busy());
    }

    // Addresses come from the server: only a web address with a host reaches the browser.
    void addressesThatAreNotOpened_data() {
        // The column holds JSON values, so rows can differ in type as well as in text.
        QTest::addColumn<QJsonValue>("data");
        QTest::newRow("file") << QJsonValue(u"file:///etc/passwd"_s);
        QTest::newRow("javascript") << QJsonValue(u"javascript:alert(1)"_s);
        QTest::newRow("custom scheme") << QJsonValue(u"lorvans-update://run?x=1"_s);
        QTest::newRow("mailto") << QJsonValue(u"mailto:someone@example.com"_s);
        QTest::newRow("data") << QJsonValue(u"data:text/html,<b>x</b>"_s);
        QTest::newRow("empty") << QJsonValue(u""_s);
        QTest::newRow("blank") << QJsonValue(u"   "_s);
        QTest::newRow("relative") << QJsonValue(u"/media/raw-2"_s);
        // The scheme alone is not enough: this parses as http with an empty host.
        QTest::newRow("http without host") << QJsonValue(u"http:///raw-2"_s);
        // Without the slashes "raw-2" becomes the path, so here too the host is empty.
        QTest::newRow("https without host") << QJsonValue(u"https:raw-2"_s);
        QTest::newRow("number") << QJsonValue(42);
        // A good address inside an object is refused as well; the page does not search for one.
        QTest::newRow("object") << QJsonValue(QJsonObject{{u"url"_s, u"https://files.example.com/x"_s}});
        QTest::newRow("null") << QJsonValue();
    }
    void addressesThatAreNotOpened() {
        QFETCH(QJsonValue, data);
        PurchasedPage *page = openWithList(twoPurchases());
        QVERIFY(page);
        m_server.enqueue(downloadPath, addressAnswer(data));
        QTest::mouseClick(page->cards().at(0)->chips().at(0)->downloadButton(), Qt::LeftButton);
        QVERIFY(snacked(problems()));
        QVERIFY(m_launched.isEmpty());
        // One refused address gives one message, not one for each check it fails.
        QCOMPARE(m_snacks.size(), 1);
        // The screen stays usable: the chip can ask again.
        m_server.enqueue(downloadPath, addressAnswer(u"https://files.example.com/raw-1"_s));
        // The same chip with a good address: a refusal must not leave it busy, or this click would
        // send nothing.
        QTest::mouseClick(page->cards().at(0)->chips().at(0)->downloadButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return m_launched.size() == 1; }));
        QCOMPARE(m_server.requests(downloadPath).size(), 2);
    }

    // The address itself is good here, and it is the launcher that says no. The user gets the same
    // message as for an address that was refused beforehand.
    void launcherThatCannotOpenIsReported() {
        m_launcherOpens = false;
        PurchasedPage *page = openWithList(twoPurchases());
        QVERIFY(page);
        m_server.enqueue(downloadPath, addressAnswer(u"https://files.example.com/raw-3"_s));
        QTest::mouseClick(page->cards().at(0)->chips().at(2)->downloadButton(), Qt::LeftButton);
        QVERIFY(snacked(problems()));
        // The attempt is in the log because RecordingLauncher notes the address before it answers.
        QCOMPARE(m_launched, (QList<QUrl>{QUrl(u"https://files.example.com/raw-3"_s)}));
    }

    void failedDownloadSaysWhy_data() {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<QString>("says");
        QTest::newRow("500") << ScriptedAnswer::json(500, QJsonObject{{u"detail"_s, u"storage down"_s}})
                             << u"storage down"_s;
        QTest::newRow("404") << ScriptedAnswer::json(404, QJsonObject{{u"detail"_s, u"not bought"_s}})
                             << u"not bought"_s;
        QTest::newRow("dropped") << ScriptedAnswer::dropped() << QString();
    }
    void failedDownloadSaysWhy() {
        QFETCH(ScriptedAnswer, answer);
        QFETCH(QString, says);
        PurchasedPage *page = openWithList(twoPurchases());
        QVERIFY(page);
        m_server.enqueue(downloadPath, answer);
        QTest::mouseClick(page->cards().at(0)->chips().at(0)->downloadButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !m_snacks.isEmpty(); }, 10000));
        QCOMPARE(m_snacks.size(), 1);
        // Download messages last 4 s, while a failed list shows its message for 5 s.
        QVERIFY2(m_snacks.first().endsWith(u" (4)"_s), qUtf8Printable(m_snacks.first()));
        QVERIFY2(m_snacks.first().contains(says), qUtf8Printable(m_snacks.first()));
        // A request that failed must not be reported as a bad address.
        QVERIFY(m_snacks.first() != problems());
        QVERIFY(m_launched.isEmpty());
        // The counter has to fall after a failure too, otherwise the download would seem to go on
        // forever.
        QVERIFY(waitUntil([&] { return page->state()->downloadsOnTheirWay() == 0; }));
        QCOMPARE(current<PurchasedPage>(), page);
    }

    // A chip whose request is on its way does nothing more until it answers.
    void repeatedClicksSendOneRequest() {
        PurchasedPage *page = openWithList(twoPurchases());
        QVERIFY(page);
        ScriptedAnswer held = addressAnswer(u"https://files.example.com/raw-1"_s);
        // A held answer waits for releaseHeld(), which keeps the chip busy for as long as the test
        // needs.
        held.held = true;
        m_server.enqueue(downloadPath, held);
        RawChip *chip = page->cards().at(0)->chips().at(0);
        // A double click and a single one on top, all while the first request is unanswered.
        QTest::mouseDClick(chip->downloadButton(), Qt::LeftButton);
        QTest::mouseClick(chip->downloadButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return m_server.requests(downloadPath).size() == 1; }));
        QVERIFY(chip->busy());
        expectQuiet(300);
        // Checked again after the quiet time: the wait above ends at the first request and would
        // not see a second one following it.
        QCOMPARE(m_server.requests(downloadPath).size(), 1);
        m_server.releaseHeld();
        QVERIFY(waitUntil([&] { return !m_launched.isEmpty(); }));
        QVERIFY(waitUntil([&] { return !chip->busy(); }));
        expectQuiet(100);
        // Clicks made while the chip was busy are dropped, not saved up, so the release opens one
        // address.
        QCOMPARE(m_launched.size(), 1);
        // Answered: the next click asks for a fresh address.
        m_server.enqueue(downloadPath, addressAnswer(u"https://files.example.com/raw-1?2"_s));
        QTest::mouseClick(chip->downloadButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return m_launched.size() == 2; }));
        QCOMPARE(m_server.requests(downloadPath).size(), 2);
    }

    // Two files asked for together, answering alike: each answer opens its own address.
    void filesAskedTogetherEachOpen() {
        PurchasedPage *page = openWithList(twoPurchases());
        QVERIFY(page);
        ScriptedAnswer held = addressAnswer(u"https://files.example.com/same"_s);
        held.held = true;
        // Queued twice, once for each chip that asks.
        m_server.enqueue(downloadPath, held);
        m_server.enqueue(downloadPath, held);
        QTest::mouseClick(page->cards().at(0)->chips().at(0)->downloadButton(), Qt::LeftButton);
        QTest::mouseClick(page->cards().at(0)->chips().at(2)->downloadButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return m_server.requests(downloadPath).size() == 2; }));
        // Downloads are counted one by one: a busy chip blocks itself but not its neighbours.
        QCOMPARE(page->state()->downloadsOnTheirWay(), 2);
        m_server.releaseHeld();
        // The same address is expected twice, so equal addresses must not be merged into one
        // launch.
        QVERIFY(waitUntil([&] { return m_launched.size() == 2; }));
        QSet<QString> files;
        for (const QJsonObject &body : downloadBodies())
            files.insert(body.value(u"uuid_content"_s).toString());
        // A set, because the two requests may arrive in either order.
        QCOMPARE(files, (QSet<QString>{u"raw-1"_s, u"raw-3"_s}));
    }

    // The list failed: the spinner stays and the reason shows for 5 s.
    void failedListKeepsTheSpinner_data() {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<QString>("says");
        QTest::newRow("500") << ScriptedAnswer::json(500, QJsonObject{{u"detail"_s, u"boom"_s}})
                             << u" | 500"_s;
        QTest::newRow("dropped") << ScriptedAnswer::dropped() << QString();
        QJsonArray negative = twoPurchases();
        // QJsonArray::at() returns a copy, so the changed item has to be put back with replace().
        QJsonObject item = negative.at(0).toObject();
        // Overwrites the price of the first item alone. One bad item spoils the whole answer: the
        // test expects no cards, not even the one for the second purchase.
        item.insert(u"price"_s, u"-990.00"_s);
        negative.replace(0, item);
        QTest::newRow("negative price")
            << listAnswer(negative) << ExceptionText::transportText(TransportErrorKind::badResponse);
        // Valid JSON with status 200, but "data" is a string where a list belongs.
        QTest::newRow("not the list") << ScriptedAnswer::json(200, QJsonObject{{u"data"_s, u"none"_s}})
                                      << ExceptionText::transportText(TransportErrorKind::badResponse);
    }
    void failedListKeepsTheSpinner() {
        QFETCH(ScriptedAnswer, answer);
        QFETCH(QString, says);
        // openWithList() would wait for cards that never come, so the answer is queued by hand
        // here.
        m_server.enqueue(listPath, answer);
        PurchasedPage *page = openPage();
        QVERIFY(page);
        QVERIFY(waitUntil([&] { return !m_snacks.isEmpty(); }, 10000));
        QCOMPARE(m_snacks.size(), 1);
        QVERIFY2(m_snacks.first().endsWith(u" (5)"_s), qUtf8Printable(m_snacks.first()));
        QVERIFY2(m_snacks.first().contains(says), qUtf8Printable(m_snacks.first()));
        QVERIFY(page->cards().isEmpty());
        // spinner() is null once a list has been shown, so it must still exist here.
        QVERIFY(page->spinner());
        QVERIFY(page->spinner()->isVisible());
        // Nothing asks again by itself (a dropped GET is sent once more by the transport).
        const qsizetype asked = m_server.requests(listPath).size();
        expectQuiet(200);
        QCOMPARE(m_server.requests(listPath).size(), asked);
        QCOMPARE(m_snacks.size(), 1);
        QVERIFY(page->spinner()->isVisible());
    }

    // The spinner's Retry (offered once the server is slow) asks again after a failure.
    void retryAfterAFailureShowsTheList() {
        m_server.enqueue(listPath, ScriptedAnswer::json(500, QJsonObject{{u"detail"_s, u"boom"_s}}));
        PurchasedPage *page = openPage();
        QVERIFY(page);
        QVERIFY(waitUntil([&] { return !m_snacks.isEmpty(); }));
        // Queued after the failure was seen, so the first request cannot take it.
        m_server.enqueue(listPath, listAnswer(twoPurchases()));
        // The signal is emitted directly, which spares the test the wait until the button is
        // offered.
        emit page->spinner()->retryRequested();
        QVERIFY(waitUntil([&] { return page->cards().size() == 2; }));
        QVERIFY(!page->spinner());
        QCOMPARE(m_server.requests(listPath).size(), 2);
    }

    void signedOutShowsTheSignIn() {
        // A 401 is not treated like other failures: the page puts the sign-in in its gate, queues
        // no message and stays the current screen.
        m_server.enqueue(listPath, ScriptedAnswer::json(401, QJsonObject{{u"detail"_s, u"no"_s}}));
        PurchasedPage *page = openPage();
        QVERIFY(page);
        Login *login = nullptr;
        QVERIFY(waitUntil([&] { return (login = qobject_cast<Login *>(page->gate()->current())); }));
        QVERIFY(page->cards().isEmpty());
        QVERIFY(m_snacks.isEmpty());
        QCOMPARE(current<PurchasedPage>(), page);
        // Signed in there, the library asks again with the new token and shows the purchases.
        m_server.enqueue(u"/api/user/login"_s,
                         ScriptedAnswer::json(200, QJsonObject{{u"auth_token"_s, u"fresh"_s}}));
        // Queued together with the login answer, because the page asks for the list by itself as
        // soon as the login succeeds.
        m_server.enqueue(listPath, listAnswer(twoPurchases()));
        login->state()->submit(u"anna"_s, u"secret"_s);
        QVERIFY(waitUntil([&] { return page->cards().size() == 2; }));
        QCOMPARE(current<PurchasedPage>(), page);
        const auto sent = m_server.requests(listPath);
        QCOMPARE(sent.size(), 2);
        // The second request must carry the token just received, not the "tok" from the store.
        QCOMPARE(sent[1].header("Authorization"), QByteArray("Token fresh"));
        TestSupport::expectQuiet(150);
        // Looked at once more after a pause, so that a late change of screen after the login would
        // show.
        QCOMPARE(current<PurchasedPage>(), page);
    }

    void slowAndStalledLists_data() {
        QTest::addColumn<int>("delayMs");
        // In this column a negative value stands for an answer that never comes.
        QTest::newRow("slow") << 400;
        QTest::newRow("stalled") << -1;
    }
    void slowAndStalledLists() {
        QFETCH(int, delayMs);
        ScriptedAnswer answer = delayMs < 0 ? ScriptedAnswer::never() : listAnswer(twoPurchases());
        // Keeps the -1 of the stalled row from being used as a delay; it becomes 0.
        answer.delayMs = std::max(0, delayMs);
        m_server.enqueue(listPath, answer);
        // The page is destroyed later in this test, and a QPointer turns null then instead of
        // dangling.
        QPointer<PurchasedPage> page = openPage();
        QVERIFY(page);
        QVERIFY(page->spinner());
        if (delayMs >= 0) {
            QVERIFY(waitUntil([&] { return page->cards().size() == 2; }));
            QVERIFY(!page->spinner());
            return;
        }
        QVERIFY(waitUntil([&] { return m_server.requests(listPath).size() == 1; }));
        expectQuiet(300);
        QVERIFY(page->spinner() && page->spinner()->isVisible());
        QVERIFY(m_snacks.isEmpty());
        // Left while it waits: nothing more comes of it.
        router()->back();
        QVERIFY(waitUntil([&] { return !current<PurchasedPage>(); }));
        // Carries out pending deleteLater() calls now, so that the quiet time below runs with the
        // page really gone and not merely off the screen.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        expectQuiet(200);
        QVERIFY(m_snacks.isEmpty());
    }

    // The page made, answered and only then shown still shows what came.
    void answerBeforeThePageIsShown() {
        start();
        // The constructor of the page already leads to the request, so the answer has to be queued
        // before it.
        m_server.enqueue(listPath, listAnswer(twoPurchases()));
        auto *page = new PurchasedPage;
        QVERIFY(!page->isVisible());
        // Waits on the state and not on the cards, since the page is still hidden at this point.
        QVERIFY(waitUntil([&] { return page->state()->list().has_value(); }));
        router()->pushScreen(page, u"PurchasedPage"_s);
        QVERIFY(waitUntil([&] { return current<PurchasedPage>() == page; }));
        QCOMPARE(page->cards().size(), 2);
        QVERIFY(page->cards().at(0)->isVisible());
        QCOMPARE(chipNumbers(page->cards().at(0)), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
    }

    // A download on its way when the page closes neither opens nor says anything.
    void closedWhileADownloadWaits() {
        PurchasedPage *page = openWithList(twoPurchases());
        QVERIFY(page);
        ScriptedAnswer held = addressAnswer(u"https://files.example.com/raw-1"_s);
        held.held = true;
        m_server.enqueue(downloadPath, held);
        QTest::mouseClick(page->cards().at(0)->chips().at(0)->downloadButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return m_server.requests(downloadPath).size() == 1; }));
        router()->back();
        QVERIFY(waitUntil([&] { return !current<PurchasedPage>(); }));
        // The page has to be destroyed before the answer is released; the other way round, the
        // answer would still find a living page.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_server.releaseHeld();
        expectQuiet(300);
        QVERIFY(m_launched.isEmpty());
        QVERIFY(m_snacks.isEmpty());
    }

    // Tab reaches the play button and both buttons of every chip, in order; Enter and
    // Space press them; each has a name a screen reader says.
    void keyboardReachesEveryButton() {
        PurchasedPage *page = openWithList(twoPurchases());
        QVERIFY(page);
        m_root->activateWindow();
        // Without an active window QApplication::focusWidget() is null, and the key clicks below
        // would have no target.
        QVERIFY(QTest::qWaitForWindowActive(m_root.get()));
        PurchaseCard *first = page->cards().at(0);
        // The order expected is play, then download and info for each chip: 1 + 3 * 2 = 7 stops on
        // the first card. The second card has no chips and adds just its play button, so there are
        // 8 stops and 7 presses of Tab.
        QList<QWidget *> expected{first->playButton()};
        for (RawChip *chip : first->chips())
            expected << chip->downloadButton() << chip->infoButton();
        expected << page->cards().at(1)->playButton();
        for (QWidget *w : expected)
            QVERIFY2(!w->accessibleName().isEmpty(), qUtf8Printable(w->objectName()));
        QCOMPARE(first->playButton()->accessibleName(), u"Open the way Tverskaya St, Moscow"_s);
        QCOMPARE(first->chips().at(1)->downloadButton()->accessibleName(), u"Download file 2"_s);
        QCOMPARE(first->chips().at(2)->infoButton()->accessibleName(), u"About file 3"_s);
        first->playButton()->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), first->playButton());
        for (qsizetype i = 1; i < expected.size(); ++i) {
            // The key goes to whichever widget has the focus now, so each step starts where the
            // last one really ended.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), expected.at(i));
        }
        // Space on a download button asks for the address.
        m_server.enqueue(downloadPath, addressAnswer(u"https://files.example.com/k"_s));
        first->chips().at(1)->downloadButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(waitUntil([&] { return m_launched.size() == 1; }));
        // Enter on the info button opens the description.
        first->chips().at(0)->infoButton()->setFocus(Qt::TabFocusReason);
        // Key_Return is the main key and Key_Enter the one on the number pad; this step and the
        // last one cover both.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(waitUntil([&] { return current<OpenInfoRawFilePage>(); }));
        router()->back();
        QVERIFY(waitUntil([&] { return current<PurchasedPage>() == page; }));
        // Enter on the play button opens the way.
        page->cards().at(1)->playButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        QVERIFY(waitUntil([&] { return router()->currentLocation() == Locations::wayPage(u"way-b"_s); }));
    }

    // Russian: the title and the chips' names follow the language, also after a switch.
    void textsFollowTheLanguage() {
        PurchasedPage *page = openWithList(twoPurchases());
        QVERIFY(page);
        LocaleProvider::shared().setLocale(u"ru"_s);
        QVERIFY(waitUntil([&] { return page->titleBar()->titleLabel()->text() == u"Библиотека"_s; }));
        QCOMPARE(page->cards().at(0)->chips().at(0)->downloadButton()->accessibleName(), u"Скачать файл 1"_s);
        // An address that is not opened is the shortest way to a message, here to see its
        // language.
        m_server.enqueue(downloadPath, addressAnswer(u"javascript:void(0)"_s));
        QTest::mouseClick(page->cards().at(0)->chips().at(0)->downloadButton(), Qt::LeftButton);
        // Written out instead of taken from problems(), so that the Russian text itself is
        // checked.
        QVERIFY(snacked(u"Проблемы с генерацией ссылки (4)"_s));
        // LocaleProvider is shared, and the title has to follow the way back as well.
        LocaleProvider::shared().setLocale(u"en"_s);
        QVERIFY(waitUntil([&] { return page->titleBar()->titleLabel()->text() == u"Library"_s; }));
    }

    // The purchases as a model: rows, roles and resets as item views expect them.
    void modelKeepsTheItemViewRules() {
        PurchaseListModel model;
        // Checks the model's rules by itself whenever the model signals a change, and reports a
        // breach as a test failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 0);
        // "data" alone is enough for the reader; the other keys of the envelope are left out here.
        const auto read = PurchasedModel::fromJson(QJsonObject{{u"data"_s, twoPurchases()}});
        QVERIFY(read);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        model.setPurchases(read->data());
        // New purchases arrive as one reset, not as rows removed and inserted.
        QCOMPARE(resets.size(), 1);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.index(0, 0).data().toString(), u"Tverskaya St, Moscow"_s);
        QCOMPARE(model.index(0, 0).data(PurchaseListModel::WayIdRole).toString(), u"way-a"_s);
        QCOMPARE(model.index(0, 0).data(PurchaseListModel::RawCountRole).toInt(), 3);
        QCOMPARE(model.index(1, 0).data(PurchaseListModel::RawCountRole).toInt(), 0);
        // The model gives the larger of the two pictures, under "/p/", not the one under "/s/".
        QCOMPARE(model.index(1, 0).data(PurchaseListModel::PosterRole).toString(),
                 u"http://127.0.0.1:9/p/way-b"_s);
        QVERIFY(!model.index(2, 0).isValid());
        model.setPurchases({});
        QCOMPARE(model.rowCount(), 0);
    }

    // A long library costs what a screenful costs: cards, and posters asked for, only for
    // the rows in view and a few around them; scrolling makes the others as they come.
    void longLibraryMakesOnlyTheCardsInView() {
        QJsonArray many;
        for (int i = 0; i < 2000; ++i)
            many.append(purchase(u"w%1"_s.arg(i), u"Street %1"_s.arg(i),
                                 i % 3 ? QJsonArray{rawFile(u"r%1"_s.arg(i))} : QJsonArray{},
                                 m_server.origin()));
        m_server.enqueue(listPath, listAnswer(many));
        PurchasedPage *page = openPage();
        QVERIFY(page);
        QVERIFY(waitUntil([&] { return page->model() && page->model()->rowCount() == 2000; }));
        QVERIFY(waitUntil([&] { return !page->cards().isEmpty(); }));
        // The bound covers the rows in view and the few kept ready around them; 2000 cards would
        // mean that every row was built.
        QVERIFY2(page->cards().size() <= 10, qPrintable(QString::number(page->cards().size())));
        QCOMPARE(page->cards().first()->wayId(), u"w0"_s);
        expectQuiet(200);
        qsizetype posters = 0;
        for (const auto &r : m_server.requests())
            posters += r.path.startsWith(u"/p/"_s);
        // The lower bound matters as well: with no posters asked for at all, the upper one would
        // prove nothing.
        QVERIFY2(posters > 0 && posters <= 10, qPrintable(QString::number(posters)));
        // Each card is as tall as its content says, one below the other.
        WidgetRowList *list = page->list();
        for (PurchaseCard *card : page->cards())
            QCOMPARE(card->height(), PurchaseCard::heightFor(card->width(), int(card->chips().size())));
        // The end: the last purchase is there, the first are gone.
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        // Rows count from 0, so 1999 is the last of 2000.
        QVERIFY(waitUntil([&] { return list->rowWidget(1999); }));
        QCOMPARE(qobject_cast<PurchaseCard *>(list->rowWidget(1999))->wayId(), u"w1999"_s);
        QVERIFY(list->viewport()->rect().contains(list->rowRect(1999)));
        QVERIFY(!list->rowWidget(0));
        // Cards that scrolled away may still be waiting for their deferred deletion, and
        // findChildren() would count them until it is done.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Unlike cards(), this finds every card still alive under the page, including any that the
        // list has forgotten.
        QVERIFY(page->findChildren<PurchaseCard *>().size() <= 10);
    }

    // Tab walks from card to card, bringing each into view (and into being).
    void tabWalksTheCardsIntoView() {
        QJsonArray many;
        for (int i = 0; i < 40; ++i)
            many.append(purchase(u"w%1"_s.arg(i), u"Street %1"_s.arg(i), {rawFile(u"r%1"_s.arg(i))}));
        m_server.enqueue(listPath, listAnswer(many));
        PurchasedPage *page = openPage();
        QVERIFY(page);
        QVERIFY(waitUntil([&] { return !page->cards().isEmpty(); }));
        m_root->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_root.get()));
        page->cards().first()->playButton()->setFocus(Qt::TabFocusReason);
        // Climbs from the focused button through its parents to the card that holds it; null when
        // the focus is outside the cards.
        const auto focusedCard = []() -> PurchaseCard * {
            for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget())
                if (auto *card = qobject_cast<PurchaseCard *>(w))
                    return card;
            return nullptr;
        };
        int last = 0;
        // With one file a card has three stops, so w20 should be reached after 20 * 3 = 60
        // presses. The limit of 200 just ends the loop if the focus gets stuck.
        for (int press = 0; press < 200 && last < 20; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            PurchaseCard *card = focusedCard();
            QVERIFY2(card, qPrintable(QString::number(press)));
            // The row number is read from the id: "w12" gives 12.
            const int index = card->wayId().mid(1).toInt();
            // Tab may stay on the card or move to the next one. Skipping a card or jumping back
            // fails.
            QVERIFY2(index == last || index == last + 1, qPrintable(card->wayId()));
            last = index;
            // The whole card has to be in view, not just the button that has the focus.
            QVERIFY(page->list()->viewport()->rect().contains(card->geometry()));
        }
        // The loop can also end at its limit of presses, and this tells the two endings apart.
        QCOMPARE(last, 20);
    }

    // Fits a narrow window: chips wrap inside their card and nothing runs past the edge.
    void narrowWindowWrapsTheChips() {
        QJsonArray many{purchase(
            u"way-m"_s, u"Leninsky Prospekt"_s,
            {rawFile(u"m1"_s), rawFile(u"m2"_s), rawFile(u"m3"_s), rawFile(u"m4"_s), rawFile(u"m5"_s)})};
        PurchasedPage *page = openWithList(many);
        QVERIFY(page);
        // Narrowed after the cards were laid out at 1280, so an existing card has to arrange its
        // chips anew.
        m_root->resize(500, 900);
        PurchaseCard *card = page->cards().at(0);
        QVERIFY(waitUntil([&] { return card->width() < 500; }));
        // Polled, because the layout may need more than one pass after the resize.
        QVERIFY(waitUntil([&] {
            for (RawChip *chip : card->chips())
                if (!card->rect().contains(QRect(chip->mapTo(card, QPoint()), chip->size())))
                    return false;
            return true;
        }));
        // Chips in one row share the same y, so the number of different values is the number of
        // rows. Five chips in at least two rows means that they wrapped.
        QSet<int> rows;
        for (RawChip *chip : card->chips())
            rows.insert(chip->mapTo(card, QPoint()).y());
        QVERIFY(rows.size() >= 2);
    }
};

LORVANS_TEST_MAIN(LibraryTest)
#include "tst_library.moc"
