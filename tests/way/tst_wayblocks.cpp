// The way page's display blocks: chip target, flowing order and gaps, the
// address block's action around the map, the author link and the titled text.

#include "TestMain.h"
#include "WayTestSupport.h"

#include "generated/S.h"
#include "map/TileMapView.h"
#include "pages/common/NameBigWidget.h"
#include "pages/map/MapModule.h"
#include "pages/map/MapModuleState.h"
#include "pages/search/SearchModule.h"
#include "pages/search/SearchModuleState.h"
#include "pages/way/widgets/AddressWidget.h"
#include "pages/way/widgets/BlockWidget.h"
#include "pages/way/widgets/TagActionChip.h"
#include "pages/way/widgets/TagsListWidget.h"
#include "pages/way/widgets/TextInfoWidget.h"
#include "pages/way/widgets/UserWidget.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using TestSupport::waitUntil;

namespace {

// Every label text inside a widget, in child order.
QStringList labelTexts(const QWidget *w) {
    QStringList out;
    // findChildren searches the whole subtree, so labels nested in inner widgets are returned too,
    // not just direct children.
    for (const QLabel *l : w->findChildren<QLabel *>())
        out << l->text();
    return out;
}

} // namespace

// Tests that follow navigation call startApp() first and read the router's depth from there: 1 is
// the main screen alone, 2 a page pushed by the block. The others build the block by itself, with
// no app. Blocks that need a router are parented to the current screen, which owns them.
class WayBlocksTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WayTest::App> m_app;

    // The root with the main screen standing, so a block has a router to push on.
    bool startApp() {
        m_app = std::make_unique<WayTest::App>();
        // Loaded after the app is built, because the root starts in its default language and would
        // replace an earlier choice.
        S::load(u"en"_s);
        m_app->router()->go(u"/"_s);
        // The screen does not have to stand when go() returns, so the depth is polled. A false
        // result must end the test, as the callers use currentScreen() straight away.
        return waitUntil([&] { return m_app->router()->depth() == 1; });
    }

private slots:
    void cleanup() {
        m_app.reset();
        // Objects released with deleteLater() would otherwise wait for an event loop to run;
        // flushing them here keeps them from living on into the next test or data row.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void chipReadsKindAndName_data() {
        QTest::addColumn<qint64>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("weather") << qint64(Tag::Weather) << u"Weather: Sunny"_s;
        // A kind with no title still gets the separator, so the text begins with the colon.
        QTest::newRow("unknown kind") << qint64(77) << u": Sunny"_s;
    }
    void chipReadsKindAndName() {
        QFETCH(qint64, kind);
        QFETCH(QString, text);
        S::load(u"en"_s);
        TagActionChip chip(kind, u"Sunny"_s);
        QCOMPARE(chip.text(), text);
    }

    void chipClickOpensTheSearchWithItsName() {
        QVERIFY(startApp());
        auto *chip = new TagActionChip(Tag::Place, u"Мост через реку"_s, m_app->router()->currentScreen());
        chip->show();
        QTest::mouseClick(chip, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return m_app->router()->depth() == 2; }));
        auto *search = qobject_cast<SearchModule *>(m_app->router()->currentScreen());
        QVERIFY(search);
        QCOMPARE(search->searchField()->text(), u"Мост через реку"_s);
        // The field and the state are checked apart: filling in the visible text alone would not
        // show that the search itself received the name.
        QCOMPARE(search->state()->search(), u"Мост через реку"_s);
    }

    void tagsFlowInListOrderWithGapsOf4() {
        S::load(u"en"_s);
        const QList<Tag> tags = {{u"Morning"_s, Tag::TimeOfDay},
                                 {u"Sunny"_s, Tag::Weather},
                                 {u"City"_s, Tag::Place},
                                 {u"Spring"_s, Tag::Season},
                                 {u"4K"_s, Tag::Resolution}};
        QWidget host;
        auto *layout = new QVBoxLayout(&host);
        // Without margins the list gets the host's full width, which the line-break arithmetic
        // below relies on.
        layout->setContentsMargins(0, 0, 0, 0);
        auto *list = new TagsListWidget(tags);
        layout->addWidget(list);
        // The stretch takes the spare height of the 400 pixel host; otherwise the list could be
        // stretched past its last line and the height check at the end would fail.
        layout->addStretch();
        const QList<TagActionChip *> chips = list->chips();
        // Stops the test on a wrong count before the loop indexes both lists by the same number.
        QCOMPARE(chips.size(), tags.size());
        for (int i = 0; i < tags.size(); ++i)
            QCOMPARE(chips[i]->text(), tags[i].chipText());
        // Room for the first two chips and the gap between them, not for the third.
        const int width = chips[0]->sizeHint().width() + 4 + chips[1]->sizeHint().width() + 10;
        // The 10 spare pixels are too few for a third chip: after its own gap of 4 only 6 remain.
        // With chips 80 and 60 wide the host is 80 + 4 + 60 + 10 = 154.
        host.resize(width, 400);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QCOMPARE(chips[0]->geometry().topLeft(), QPoint(0, 0));
        // QRect::right() is x + width - 1, hence the extra 1: a chip 80 wide at 0 has right() 79,
        // and the next starts at 84. bottom() below works the same way.
        QCOMPARE(chips[1]->x(), chips[0]->geometry().right() + 1 + 4);
        QCOMPARE(chips[1]->y(), 0);
        QCOMPARE(chips[2]->x(), 0);
        QCOMPARE(chips[2]->y(), chips[0]->geometry().bottom() + 1 + 4);
        // Lines keep list order: every chip is after the one before it.
        for (int i = 1; i < chips.size(); ++i) {
            const QRect a = chips[i - 1]->geometry(), b = chips[i]->geometry();
            // Either on a lower line or further right on the same one, so the check holds however
            // many lines the remaining chips take.
            QVERIFY(b.y() > a.y() || (b.y() == a.y() && b.x() > a.right()));
        }
        // The list is as high as its lines.
        QCOMPARE(list->height(), chips.last()->geometry().bottom() + 1);
    }

    void addressActionAroundTheMap_data() {
        QTest::addColumn<QString>("place");
        // Longitude comes first in this notation, so the latitude expected below is the second
        // number.
        QTest::newRow("place") << u"POINT (37.6173 55.7558)"_s;
        QTest::newRow("no place") << u"-"_s;
    }
    void addressActionAroundTheMap() {
        QFETCH(QString, place);
        QVERIFY(startApp());
        QStringList calls;
        auto *address = new AddressWidget(
            u"Tverskaya St"_s, place,
            [&](bool back) { calls << u"%1 at depth %2"_s.arg(back).arg(m_app->router()->depth()); },
            m_app->router()->currentScreen());
        address->show();
        QCOMPARE(address->street(), u"Tverskaya St"_s);
        QVERIFY(labelTexts(address).contains(u"Route"_s));
        address->mapButton()->click();
        QVERIFY(waitUntil([&] { return m_app->router()->depth() == 2; }));
        // The bool is formatted as a number: 0 is the call before the map is pushed, while the
        // depth is still 1, and 1 is the call after it closes.
        QCOMPARE(calls, QStringList{u"0 at depth 1"_s}); // before the map is shown
        auto *map = qobject_cast<MapModule *>(m_app->router()->currentScreen());
        QVERIFY(map);
        QCOMPARE(map->state()->place(), std::optional<QString>(place));
        QVERIFY(!map->searchBar());
        // The surroundings of a known place open on it; an unreadable place keeps the default.
        const double lat = place.startsWith(u"POINT"_s) ? 55.7558 : MapModuleState::kDefaultLat;
        QVERIFY(std::abs(map->map()->center().latitude() - lat) < 1e-9);
        m_app->router()->pop();
        // The second call comes only once the map is gone, which is why it records depth 1 again
        // and not 2.
        QVERIFY(waitUntil([&] { return calls.size() == 2; }));
        QCOMPARE(calls, (QStringList{u"0 at depth 1"_s, u"1 at depth 1"_s}));
    }

    void addressGoneBeforeTheMapCloses() {
        QVERIFY(startApp());
        int calls = 0;
        auto *address = new AddressWidget(
            u"s"_s, u"p"_s, [&](bool) { ++calls; }, m_app->router()->currentScreen());
        address->mapButton()->click();
        // The map must be open before the block is deleted, so that the deletion falls between the
        // two calls.
        QVERIFY(waitUntil([&] { return m_app->router()->depth() == 2; }));
        // Deleting a child takes it off its parent's list, so the screen will not delete it again.
        delete address;
        m_app->router()->pop();
        // A call that must not come gives no condition to poll for, so the count is read only
        // after this pause.
        TestSupport::expectQuiet(50);
        QCOMPARE(calls, 1); // only the call before the map
    }

    void authorClickRunsTheAction() {
        int clicks = 0;
        UserWidget user(u"Ivan Petrov"_s, [&] { ++clicks; });
        user.resize(300, user.sizeHint().height());
        user.show();
        QCOMPARE(user.text(), u"Ivan Petrov"_s);
        QTest::mouseClick(&user, Qt::LeftButton);
        QCOMPARE(clicks, 1);
        user.setFocus();
        QTest::keyClick(&user, Qt::Key_Space);
        // The count is a running total: one from the mouse, one from the Space key.
        QCOMPARE(clicks, 2);
    }

    void textInfoTitleTakesAColon() {
        TextInfoWidget info(u"Additionally"_s, u"Light traffic"_s);
        QCOMPARE(info.title(), u"Additionally:"_s);
        QCOMPARE(info.text(), u"Light traffic"_s);
    }

    void blockHoldsItsChildrenUnderTheTitle() {
        // Made with new because the block becomes their parent and deletes them; labels on the
        // stack would be destroyed twice.
        auto *a = new QLabel(u"a"_s);
        auto *b = new QLabel(u"b"_s);
        BlockWidget block(u"Files"_s, {a, b});
        QCOMPARE(labelTexts(&block), (QStringList{u"Files"_s, u"a"_s, u"b"_s}));
        QCOMPARE(a->parentWidget(), &block);
    }

    void nameBigIs170High() {
        NameBigWidget banner(u"Information"_s);
        banner.resize(400, 300);
        // The height is fixed by the widget: resize() is bounded by its minimum and maximum size,
        // so the 300 asked for becomes 170.
        QCOMPARE(banner.height(), 170);
        QCOMPARE(banner.title(), u"Information"_s);
    }
};

LORVANS_TEST_MAIN(WayBlocksTest)
#include "tst_wayblocks.moc"
