// The painted controls as assistive technology sees them, through Qt's accessibility
// interfaces: the tile grid's tiles, the map's markers, the upload rows, the code cells,
// the two-position toggle and the choice chips. Names come from the tables in both languages.

#include "TestMain.h"
#include "TestSupport.h"

#include "controls/PassInputFieldContainer.h"

#include "generated/S.h"
#include "map/TileMapView.h"
#include "pages/account/widgets/CodeInput.h"
#include "pages/common/LorvanListModel.h"
#include "pages/common/PostButton.h"
#include "pages/common/PostGridView.h"
#include "pages/map/widgets/MarkerLayer.h"
#include "pages/upload/UploadRows.h"
#include "pages/upload/widgets/ChoiceChip.h"
#include "pages/upload/widgets/TwoPositionToggle.h"

#include <QAccessible>
#include <QApplication>
#include <QJsonObject>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

using TestSupport::paintedChildren;

namespace {
namespace LORVANS_UNITY_ID {

ShortLorvanModel way(const QString &uuid, const QString &street, const QString &kind) {
    QJsonObject json{{u"uuid"_s, uuid}, {u"street"_s, street}, {u"time"_s, u"12:30"_s}};
    if (!kind.isEmpty())
        json.insert(u"typeContent"_s, QJsonObject{{u"name"_s, kind}, {u"type"_s, 1}});
    return *ShortLorvanModel::fromJson(json);
}

void useLanguage(const QString &language) {
    S::load(language);
}

} // namespace LORVANS_UNITY_ID
} // namespace

namespace P = LORVANS_UNITY_ID;

class PaintedControlsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QAccessible::setActive(true); }

    void init() { P::useLanguage(u"en"_s); }

    // A tile: a list item named by its title and place, described by the rest it paints,
    // pressed to open; the list keeps up with the model.
    void tilesAreNamedItemsThatOpen() {
        PostGridView view;
        LorvanListModel model;
        view.setModel(&model);
        view.setItemDelegate(new PostButton(&view));
        model.append({P::way(u"a"_s, u"Tverskaya 13, Moscow"_s, u"Highway"_s),
                      P::way(u"b"_s, u"Nevsky 1, Saint Petersburg"_s, {})});
        view.resize(600, 700);
        view.show();
        QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(&view);
        QVERIFY(grid);
        QCOMPARE(grid->role(), QAccessible::List);
        QCOMPARE(grid->text(QAccessible::Name), S::of(nullptr).a11y_tiles());
        QList<QAccessibleInterface *> tiles = paintedChildren(grid);
        QCOMPARE(tiles.size(), 2);
        QCOMPARE(tiles[0]->role(), QAccessible::ListItem);
        QCOMPARE(tiles[0]->text(QAccessible::Name), u"Highway, Tverskaya 13, Moscow"_s);
        QCOMPARE(tiles[1]->text(QAccessible::Name), u"Nevsky 1, Saint Petersburg"_s); // no kind: the place
        QVERIFY(tiles[0]->text(QAccessible::Description).contains(u"12:30"_s));
        QVERIFY(!tiles[0]->text(QAccessible::Description).contains(u"Tverskaya"_s));
        QVERIFY(tiles[0]->state().focusable);
        QCOMPARE(tiles[1]->parent(), grid);
        QCOMPARE(grid->indexOfChild(tiles[1]), grid->childCount() - 1);
        QVERIFY(tiles[0]->rect().isValid());

        QAccessibleActionInterface *actions = tiles[1]->actionInterface();
        QVERIFY(actions);
        QCOMPARE(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        QCOMPARE(actions->localizedActionName(QAccessibleActionInterface::pressAction()),
                 S::of(nullptr).a11y_open());
        QSignalSpy opened(&view, &PostGridView::tileActivated);
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.at(0).at(0).toModelIndex().row(), 1);

        // Rows that go take their items with them; new ones come named.
        model.replace({P::way(u"c"_s, u"Arbat 5"_s, u"City"_s)});
        QVERIFY(!tiles[1]->isValid() || tiles[1]->text(QAccessible::Name) == u"City, Arbat 5"_s);
        tiles = paintedChildren(grid);
        QCOMPARE(tiles.size(), 1);
        QCOMPARE(tiles[0]->text(QAccessible::Name), u"City, Arbat 5"_s);
    }

    // A marker: a button named by where it stands, pressed to open its way; markers out of
    // the view are not offered.
    void markersAreNamedButtonsThatOpen() {
        TileMapView map;
        map.resize(400, 300);
        map.setCenter(LatLng(55.75, 37.61));
        map.setZoom(12);
        auto &layer = *new MarkerLayer(&map); // the map's own layer from now on
        layer.setMarkers({{u"near"_s, LatLng(55.751, 37.612)}, {u"far"_s, LatLng(-33.86, 151.2)}});
        map.show();
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&map);
        QVERIFY(iface);
        QCOMPARE(iface->text(QAccessible::Name), S::of(nullptr).a11y_map());
        QVERIFY(iface->state().focusable);
        const QList<QAccessibleInterface *> markers = paintedChildren(iface);
        QCOMPARE(markers.size(), 1);
        QCOMPARE(markers[0]->role(), QAccessible::Button);
        QCOMPARE(markers[0]->text(QAccessible::Name), S::of(nullptr).a11y_marker(u"55.75100, 37.61200"_s));
        QSignalSpy clicked(&layer, &MarkerLayer::markerClicked);
        markers[0]->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(clicked.at(0).at(0).toString(), u"near"_s);
        // Panned away, the marker is gone from the list and its item says so.
        map.setCenter(LatLng(-33.86, 151.2));
        QVERIFY(!markers[0]->isValid());
        const QList<QAccessibleInterface *> now = paintedChildren(iface);
        QCOMPARE(now.size(), 1);
        QCOMPARE(now[0]->text(QAccessible::Name), S::of(nullptr).a11y_marker(u"-33.86000, 151.20000"_s));
    }

    // An upload row: a progress bar with its value, and the time left while a file is sent.
    void uploadRowsAreProgressBars_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << u"en"_s;
        QTest::newRow("ru") << u"ru"_s;
    }
    void uploadRowsAreProgressBars() {
        QFETCH(QString, language);
        P::useLanguage(language);
        UploadRow row;
        row.setEntry({u"1"_s, u"drive.mp4"_s, 0.426, 2.5 * 1024 * 1024, 65, true});
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&row);
        QCOMPARE(iface->role(), QAccessible::ProgressBar);
        QAccessibleValueInterface *value = iface->valueInterface();
        QVERIFY(value);
        QCOMPARE(value->currentValue().toInt(), 42);
        QCOMPARE(value->minimumValue().toInt(), 0);
        QCOMPARE(value->maximumValue().toInt(), 100);
        QVERIFY(iface->text(QAccessible::Name).startsWith(u"drive.mp4"_s));
        QCOMPARE(iface->text(QAccessible::Value), u"42%"_s);
        QVERIFY2(iface->text(QAccessible::Description).contains(S::of(nullptr).time_left(u"1:05"_s)),
                 qPrintable(iface->text(QAccessible::Description)));
        QCOMPARE(QAccessible::queryAccessibleInterface(row.cancelButton())->text(QAccessible::Name),
                 S::of(nullptr).cancel_upload());
        // Between files: the value, no time left.
        row.setEntry({u"1"_s, u"drive.mp4"_s, 1.0, 0, std::nullopt, false});
        QCOMPARE(value->currentValue().toInt(), 100);
        QVERIFY(iface->text(QAccessible::Description).isEmpty());
    }

    // The code's six cells: each named by its place, in the interface language.
    void codeCellsAreNamed_data() { uploadRowsAreProgressBars_data(); }
    void codeCellsAreNamed() {
        QFETCH(QString, language);
        P::useLanguage(language);
        CodeInput code;
        const QList<QLineEdit *> cells = code.findChildren<QLineEdit *>();
        QCOMPARE(cells.size(), CodeInput::kLength);
        for (int i = 0; i < cells.size(); ++i) {
            QCOMPARE(
                QAccessible::queryAccessibleInterface(cells[i])->text(QAccessible::Name),
                S::of(nullptr).a11y_code_cell(QString::number(i + 1), QString::number(CodeInput::kLength)));
        }
    }

    // The password's eye: a toggle that says whether the password shows, under the same name
    // whichever it is (tests/display/tst_a11y_events hears it change).
    void thePasswordEyeIsAToggle_data() { uploadRowsAreProgressBars_data(); }
    void thePasswordEyeIsAToggle() {
        QFETCH(QString, language);
        P::useLanguage(language);
        PassInputFieldContainer field(nullptr, S::of(nullptr).pass());
        field.show();
        QToolButton *eye = field.eyeButton();
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(eye);
        QVERIFY(iface);
        const QString name = S::of(nullptr).a11y_show_password();
        QCOMPARE(iface->role(), QAccessible::CheckBox);
        QCOMPARE(iface->text(QAccessible::Name), name);
        QVERIFY(iface->state().checkable);
        QVERIFY(!iface->state().checked);
        QVERIFY(field.obscure());
        QVERIFY(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));

        iface->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(iface->state().checked);
        QVERIFY(!field.obscure());
        QCOMPARE(field.lineEdit()->echoMode(), QLineEdit::Normal);
        QCOMPARE(iface->text(QAccessible::Name), name);

        QApplication::setActiveWindow(&field);
        eye->setFocus();
        QTest::keyClick(eye, Qt::Key_Space);
        QVERIFY(!iface->state().checked);
        QVERIFY(field.obscure());
        QCOMPARE(field.lineEdit()->echoMode(), QLineEdit::Password);

        // The form's own toggle keeps the two in step.
        field.toggleObscure();
        QVERIFY(eye->isChecked());
        QVERIFY(!field.obscure());
        QVERIFY(iface->state().checked);
    }

    // The toggle and the chips: checkable buttons whose state a reader hears.
    void togglesAndChipsSayTheirState() {
        TwoPositionToggle toggle(u"Off"_s, u"On"_s, 0);
        toggle.setAccessibleName(u"Save preset"_s);
        QAccessibleInterface *t = QAccessible::queryAccessibleInterface(&toggle);
        QCOMPARE(t->text(QAccessible::Name), u"Save preset"_s);
        QVERIFY(t->state().checkable);
        QVERIFY(!t->state().checked);
        QCOMPARE(t->text(QAccessible::Description), u"Off"_s);
        t->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(toggle.position(), 1);
        QVERIFY(t->state().checked);
        QCOMPARE(t->text(QAccessible::Description), u"On"_s);

        ChoiceChip chip(u"Rain & fog"_s, false);
        QAccessibleInterface *c = QAccessible::queryAccessibleInterface(&chip);
        QCOMPARE(c->text(QAccessible::Name), u"Rain & fog"_s);
        QVERIFY(c->state().checkable);
        c->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(chip.isChecked());
        QVERIFY(c->state().checked);
    }
};

LORVANS_TEST_MAIN(PaintedControlsTest)
#include "tst_painted.moc"
