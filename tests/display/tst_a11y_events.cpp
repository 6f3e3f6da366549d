// What a screen reader hears as it happens, on xcb with the desktop's accessibility bridge
// on (offscreen Qt has no platform accessibility, so it sends no events at all): the tile
// that the keyboard moves to in the tile grid is announced as the focus, by its own name,
// and the password's eye is heard changing between shown and hidden.

#include "TestMain.h"
#include "TestSupport.h"

#include "controls/PassInputFieldContainer.h"
#include "generated/S.h"
#include "pages/common/LorvanListModel.h"
#include "pages/common/PostButton.h"
#include "pages/common/PostGridView.h"

#include <QAccessible>
#include <QApplication>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

using TestSupport::paintedChildren;

namespace {
namespace LORVANS_UNITY_ID {

ShortLorvanModel way(const QString &uuid, const QString &street, const QString &kind) {
    QJsonObject json{{u"uuid"_s, uuid}, {u"street"_s, street}, {u"time"_s, u"12:30"_s}};
    json.insert(u"typeContent"_s, QJsonObject{{u"name"_s, kind}, {u"type"_s, 1}});
    return *ShortLorvanModel::fromJson(json);
}

// What a reader would hear: every accessibility event, with the name of what it is about
// (a painted child's own name when the event names a child).
struct Heard {
    QAccessible::Event type;
    QObject *object;
    int child;
    QString name;
    bool checked;
};
QList<Heard> heard;

void hear(QAccessibleEvent *event) {
    QAccessibleInterface *iface = event->accessibleInterface();
    heard.append({event->type(), event->object(), event->child(),
                  iface ? iface->text(QAccessible::Name) : QString(), iface && iface->state().checked});
}

// Installed for one test; the one before comes back at its end.
class Listening {
public:
    Listening() {
        heard.clear();
        m_before = QAccessible::installUpdateHandler(&hear);
    }
    ~Listening() { QAccessible::installUpdateHandler(m_before); }

private:
    QAccessible::UpdateHandler m_before;
};

// The focus events heard since the last clear, as the names they announce.
QStringList focusNames(const QObject *about) {
    QStringList out;
    for (const Heard &h : std::as_const(heard)) {
        if (h.type == QAccessible::Focus && h.object == about)
            out << h.name;
    }
    return out;
}

} // namespace LORVANS_UNITY_ID
} // namespace

namespace P = LORVANS_UNITY_ID;

class A11yEventsTest : public QObject {
    Q_OBJECT

public:
    // The bridge starts only where assistive technology is asked for.
    static void initMain() { qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"); }

private slots:
    void initTestCase() {
        S::load(u"en"_s);
        // Qt waits for the accessibility bus to be there and starts none; a reader's first
        // call starts it, as this one does.
        QProcess bus;
        bus.start(u"dbus-send"_s, {u"--session"_s, u"--print-reply"_s, u"--dest=org.a11y.Bus"_s,
                                   u"/org/a11y/bus"_s, u"org.a11y.Bus.GetAddress"_s});
        QVERIFY(TestSupport::waitUntil([&] { return bus.state() == QProcess::NotRunning; }, 60000));
        QCOMPARE(bus.exitCode(), 0);
        // The bridge is active once it reached the accessibility bus.
        QVERIFY(TestSupport::waitUntil([] { return QAccessible::isActive(); }, 60000));
    }

    // The keyboard moving over the tiles: each tile that becomes current is announced as the
    // focus, by its child index and its name, also the first when the grid takes the keyboard.
    void theCurrentTileIsAnnounced() {
        PostGridView view;
        LorvanListModel model;
        view.setModel(&model);
        view.setItemDelegate(new PostButton(&view));
        QList<ShortLorvanModel> ways;
        for (int i = 0; i < 7; ++i)
            ways << P::way(u"w%1"_s.arg(i), u"Street %1"_s.arg(i), u"Highway"_s);
        model.append(ways);
        view.setFixedSize(1140, 900); // two columns, three with a narrower frame
        view.show();
        QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(&view);
        const QList<QAccessibleInterface *> tiles = paintedChildren(grid);
        QCOMPARE(tiles.size(), 7);
        auto tileName = [&](int row) { return tiles[row]->text(QAccessible::Name); };
        P::Listening listening;
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        view.setFocus(Qt::TabFocusReason);
        // The tile is the last word: the grid's own focus comes before it.
        QVERIFY(TestSupport::waitUntil([&] {
            const QStringList names = P::focusNames(&view);
            return !names.isEmpty() && names.last() == tileName(0);
        }));
        QVERIFY(tiles[0]->state().focused);
        QCOMPARE(grid->focusChild(), tiles[0]);

        struct Step {
            Qt::Key key;
            int row;
        };
        const int n = view.columns();
        QVERIFY(n >= 2 && n <= 3);
        for (const Step &step : {Step{Qt::Key_Right, 1}, Step{Qt::Key_Down, 1 + n}, Step{Qt::Key_End, 6},
                                 Step{Qt::Key_Up, 6 - n}, Step{Qt::Key_Home, 0}}) {
            P::heard.clear();
            QTest::keyClick(&view, step.key);
            QCOMPARE(view.currentIndex().row(), step.row);
            const QStringList names = P::focusNames(&view);
            QVERIFY2(!names.isEmpty(), qPrintable(QString::number(step.key, 16)));
            QCOMPARE(names.last(), tileName(step.row));
            const auto last = std::find_if(P::heard.crbegin(), P::heard.crend(),
                                           [](const P::Heard &h) { return h.type == QAccessible::Focus; });
            QCOMPARE(last->child, grid->indexOfChild(tiles[step.row]));
            QVERIFY(tiles[step.row]->state().focused);
            QVERIFY(!tiles[step.row == 0 ? 1 : 0]->state().focused);
        }
        // Without the keyboard nothing is announced: a click elsewhere moves no reader.
        QLineEdit elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        elsewhere.setFocus();
        QVERIFY(TestSupport::waitUntil([&] { return !view.hasFocus(); }));
        P::heard.clear();
        view.setCurrentIndex(model.index(2, 0));
        QVERIFY(P::focusNames(&view).isEmpty());
    }

    // The eye flipped by its toggle action and by Space: each change is heard with the state
    // it leaves, under the same name.
    void theEyeIsHeardChanging() {
        PassInputFieldContainer field(nullptr, S::of(nullptr).pass());
        field.show();
        field.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&field));
        QToolButton *eye = field.eyeButton();
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(eye);
        P::Listening listening;
        auto heardChecked = [&](bool checked) {
            for (const P::Heard &h : std::as_const(P::heard)) {
                if (h.type == QAccessible::StateChanged && h.object == eye && h.checked == checked &&
                    h.name == S::of(nullptr).a11y_show_password())
                    return true;
            }
            return false;
        };
        iface->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(!field.obscure());
        QVERIFY(heardChecked(true));
        P::heard.clear();
        eye->setFocus();
        QTest::keyClick(eye, Qt::Key_Space);
        QVERIFY(field.obscure());
        QVERIFY(heardChecked(false));
    }
};

LORVANS_TEST_MAIN(A11yEventsTest)
#include "tst_a11y_events.moc"
