// Snack bars, the confirmation dialog, link sharing and the player height.

#include "TestMain.h"
#include "TestSupport.h"

#include "api/Urls.h"
#include "classes/Dialogs.h"
#include "classes/ShareLink.h"
#include "controls/SimpleButton.h"
#include "facilities/Clipboard.h"
#include "facilities/Facilities.h"
#include "facilities/ShareSheet.h"
#include "generated/S.h"
#include "theme/SnackBar.h"
#include "theme/Theme.h"

#include <QDialog>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

using namespace Qt::StringLiterals;
using TestSupport::waitUntil;

// Lets the enum travel in a QVariant, which the data columns and the arguments kept by QSignalSpy
// both need.
Q_DECLARE_METATYPE(SnackKind)
Q_DECLARE_METATYPE(ConfirmStyle)

namespace {
// One log for both fakes below, so a test can check the order of clipboard and share sheet calls
// against each other, not just that each happened.
QStringList g_events;

class RecordingClipboard final : public Clipboard {
public:
    QCoro::Task<> setText(QString text) override {
        m_text = text;
        g_events << u"clipboard "_s + text;
        co_return;
    }
    QString text() const override { return m_text; }
    QString m_text;
};

// Logs the snack bar's text at the moment share() is called, which turns "the message was up
// before the sheet opened" into a plain comparison of log entries.
class RecordingShareSheet final : public ShareSheet {
public:
    QCoro::Task<> share(QString text) override {
        // What the user saw by the time the sheet opens.
        g_events << u"snack "_s + (scaffoldMessengerKey ? scaffoldMessengerKey->currentText() : QString());
        g_events << u"share "_s + text;
        co_return;
    }
    void setTexts(const ShareSheetTexts &texts) override {
        g_events << u"texts "_s + QStringList{texts.title, texts.copy, texts.mail, texts.close}.join(u'/');
    }
};
} // namespace

class HelpersTest : public QObject {
    Q_OBJECT
private slots:
    // The button labels, sheet labels and snack bar message compared below are the English ones,
    // so the language is loaded before any test runs.
    void initTestCase() { S::load(u"en"_s); }

    void snackBarShowsAfterTheFrameThenHides() {
        QWidget root;
        root.resize(600, 400);
        // Declared after its parent, so it is destroyed first and removes itself from root; the
        // other way round root would try to delete an object on the stack.
        SnackBarHost host(&root);
        // Messages reach a host through this global, so each test that shows one points it at its
        // own host.
        scaffoldMessengerKey = &host;
        root.show();
        ShowSnackBar(u"x"_s, 1);
        QCOMPARE(host.currentText(), QString()); // not during the build that asked for it
        QVERIFY(waitUntil([&] { return host.currentText() == u"x"; }));
        QVERIFY(host.isVisible());
        // Floating 20 from the sides and the bottom.
        QCOMPARE(host.geometry().left(), 20);
        // QRect's right() is left + width - 1, hence 21 for a margin of 20: a root 600 wide gives
        // 579, and one 400 high gives a bottom of 379.
        QCOMPARE(host.geometry().right(), root.width() - 21);
        QCOMPARE(host.geometry().bottom(), root.height() - 21);
        QVERIFY(waitUntil([&] { return host.currentText().isEmpty(); }, 3000));
        QVERIFY(!host.isVisible());
    }

    void snackBarsComeOneAtATimeInOrder() {
        QWidget root;
        root.resize(600, 400);
        SnackBarHost host(&root);
        scaffoldMessengerKey = &host;
        QStringList shown;
        ShowSnackBar(u"first"_s, 1);
        ShowSnackBar(u"second"_s, 1);
        ShowSnackBar(u"third"_s, 1);
        QVERIFY(waitUntil(
            [&] {
                const QString now = host.currentText();
                // Polling sees the same bar many times, so a text is noted only when it differs
                // from the last one. Two equal messages in a row would count as one, which is why
                // the three texts differ.
                if (!now.isEmpty() && (shown.isEmpty() || shown.last() != now))
                    shown << now;
                // Also stops once the host has run dry, so a lost message fails in the comparison
                // below with the list of what did appear. Requiring one shown text keeps the empty
                // moment before the first bar from ending the wait.
                return shown.size() == 3 || (shown.size() > 0 && now.isEmpty() && host.pendingCount() == 0);
            },
            6000));
        QCOMPARE(shown, (QStringList{u"first"_s, u"second"_s, u"third"_s}));
    }

    // A failure keeps the theme's crimson; a success is drawn in green, never like a failure.
    void snackBarKindsDrawApart() {
        QWidget root;
        root.resize(600, 400);
        SnackBarHost host(&root);
        scaffoldMessengerKey = &host;
        root.show();
        const ThemeData &t = Theme::darkThemeData();
        QList<SnackKind> queued;
        connect(&host, &SnackBarHost::queued, &host,
                [&](const QString &, int, SnackKind kind) { queued << kind; });
        for (const auto &[kind, colour] : {std::pair{SnackKind::Error, t.snackBarBackground},
                                           std::pair{SnackKind::Success, t.snackBarSuccess}}) {
            const QString text = kind == SnackKind::Error ? u"failed"_s : u"done"_s;
            ShowSnackBar(text, 1, kind);
            // Bars come one at a time, so on the second round this wait also covers the time the
            // failure bar stays up.
            QVERIFY(waitUntil([&] { return host.currentText() == text; }, 4000));
            QCOMPARE(host.currentKind(), kind);
            // A point inside the rounded bar, left of the centred text.
            const QImage picture = host.grab().toImage();
            QCOMPARE(QColor(picture.pixel(30, picture.height() / 2)), colour);
        }
        QCOMPARE(queued, (QList<SnackKind>{SnackKind::Error, SnackKind::Success}));
        QVERIFY(t.snackBarSuccess != t.snackBarBackground);
    }

    void snackBarBeforeTheRootWaitsForIt() {
        scaffoldMessengerKey = nullptr;
        ShowSnackBar(u"early"_s, 1);
        // Gives the message a turn of the event loop while there is no host at all; it has to
        // survive that.
        QCoreApplication::processEvents();
        QWidget root;
        root.resize(400, 300);
        SnackBarHost host(&root);
        scaffoldMessengerKey = &host;
        // No events run between building the host and this check, so the kept message must be
        // current at once, unlike one sent to an existing host, which shows only later.
        QCOMPARE(host.currentText(), u"early"_s);
    }

    // A success, a notice and a failure each in their own colour; a success is never crimson.
    void snackBarKindsHaveTheirColours_data() {
        QTest::addColumn<SnackKind>("kind");
        QTest::newRow("error") << SnackKind::Error;
        QTest::newRow("success") << SnackKind::Success;
        QTest::newRow("info") << SnackKind::Info;
    }
    void snackBarKindsHaveTheirColours() {
        QFETCH(SnackKind, kind);
        const ThemeData &t = Theme::darkThemeData();
        QWidget root;
        root.resize(600, 400);
        SnackBarHost host(&root);
        scaffoldMessengerKey = &host;
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        // Attached before the message is sent, so the count of 1 below covers exactly this
        // message.
        QSignalSpy queued(&host, &SnackBarHost::queued);
        ShowSnackBar(u"Saved"_s, 1, kind);
        QVERIFY(waitUntil([&] { return host.currentText() == u"Saved"; }));
        QCOMPARE(host.currentKind(), kind);
        QCOMPARE(queued.size(), 1);
        // Argument 2 is the signal's third, the kind, after the text and the number.
        QCOMPARE(queued.first().at(2).value<SnackKind>(), kind);
        // What is painted: the kind's colour beside the centred text.
        const QImage shot = host.grab().toImage();
        QCOMPARE(shot.pixelColor(24, shot.height() / 2), t.snackBar(kind));
        // Only the failure colour is pinned to exact values; the other kinds merely have to differ
        // from it, and from each other in the check below.
        if (kind == SnackKind::Error)
            QCOMPARE(t.snackBar(kind), QColor(0xBA, 0x08, 0x41));
        else
            QVERIFY(t.snackBar(kind) != t.snackBar(SnackKind::Error));
        QVERIFY(t.snackBar(SnackKind::Success) != t.snackBar(SnackKind::Info));
        // The default stays the failures' kind: most messages are failures.
        ShowSnackBar(u"Failed"_s, 1);
        // Waits for the second signal rather than for the bar's text, as only the kind it carries
        // matters here.
        QVERIFY(waitUntil([&] { return queued.size() == 2; }));
        QCOMPARE(queued.last().at(2).value<SnackKind>(), SnackKind::Error);
    }

    void playerHeight_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        // The rows describe 16:9 up to a width of 1000 and a fixed height beyond: 800 * 9 / 16 is
        // 450 and 1000 * 9 / 16 is 562.5, while 1001 would give 563.0625 but stays at 562.5. A
        // width that is not a number gets the same limit.
        QTest::newRow("800") << 800.0 << 450.0;
        QTest::newRow("1000") << 1000.0 << 562.5;
        QTest::newRow("1001") << 1001.0 << 562.5;
        QTest::newRow("1920") << 1920.0 << 562.5;
        QTest::newRow("320") << 320.0 << 180.0;
        QTest::newRow("not a number") << std::nan("") << 562.5;
    }
    void playerHeight() {
        QFETCH(double, width);
        QFETCH(double, height);
        QCOMPARE(playerHeightForWidth(width), height);
        // Converting NaN to int is undefined, so that row tests only the function taking a number.
        if (!std::isnan(width)) {
            QWidget window;
            window.resize(int(width), 600);
            // The child is never resized, so a matching height shows that the window's width is
            // used, not the child's own. The :: below is needed because this slot has the same
            // name as the function and would hide it.
            QWidget child(&window);
            QCOMPARE(::playerHeight(&child), height);
        }
    }

    void dialogCallsOnlyOnYes_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("calls");
        QTest::newRow("yes") << u"yes"_s << 1;
        QTest::newRow("no") << u"no"_s << 0;
        QTest::newRow("escape") << u"escape"_s << 0;
        QTest::newRow("closed") << u"close"_s << 0;
    }
    void dialogCallsOnlyOnYes() {
        QFETCH(QString, how);
        QFETCH(int, calls);
        QWidget screen;
        screen.show();
        int called = 0;
        QDialog *dialog = openDialog(
            &screen, u"Really?"_s, [&] { ++called; }, u"Logout"_s);
        // Becomes null when the dialog is destroyed, so the wait below also proves that each way
        // of closing it deletes it. The calls are counted only after that, when a late one would
        // have shown.
        QPointer<QDialog> guard(dialog);
        QVERIFY(dialog->isVisible());
        auto *yes = dialog->findChild<SimpleButton *>(u"yesButton"_s);
        auto *no = dialog->findChild<SimpleButton *>(u"noButton"_s);
        QCOMPARE(yes->text(), u"Yes"_s);
        QCOMPARE(no->text(), u"No"_s);
        QCOMPARE(no->width() - 8, 200);
        QCOMPARE(yes->width() - 8, 100);
        if (how == u"yes")
            QTest::mouseClick(yes, Qt::LeftButton);
        else if (how == u"no")
            QTest::mouseClick(no, Qt::LeftButton);
        else if (how == u"escape")
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            dialog->close();
        QVERIFY(waitUntil([&] { return guard.isNull(); }));
        QCOMPARE(called, calls);
    }

    // Deleting the account is confirmed with a destructive "Yes", not the green of every form;
    // other confirmations keep it. "No" has the keyboard either way.
    void destructiveConfirmation_data() {
        QTest::addColumn<ConfirmStyle>("style");
        QTest::newRow("plain") << ConfirmStyle::Plain;
        QTest::newRow("destructive") << ConfirmStyle::Destructive;
    }
    void destructiveConfirmation() {
        QFETCH(ConfirmStyle, style);
        const ThemeData &t = Theme::darkThemeData();
        QWidget screen;
        screen.show();
        int called = 0;
        QPointer<QDialog> dialog = openDialog(
            &screen, u"Everything goes."_s, [&] { ++called; }, u"Delete?"_s, style);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        auto *yes = dialog->findChild<SimpleButton *>(u"yesButton"_s);
        auto *no = dialog->findChild<SimpleButton *>(u"noButton"_s);
        const bool destructive = style == ConfirmStyle::Destructive;
        QCOMPARE(yes->property("destructive").toBool(), destructive);
        QVERIFY(!no->property("destructive").toBool());
        // Focus arrives through window events, so it is waited for rather than checked straight
        // after opening.
        QVERIFY(waitUntil([&] { return no->hasFocus(); }));
        // Painted: the top of the box, above the text, in the destructive colour or not.
        const QImage yesShot = yes->grab().toImage();
        const QColor yesFill = yesShot.pixelColor(yesShot.width() / 2, 8);
        // Compares two truths, so one line covers both rows: the destructive style must have this
        // colour and the plain one must not.
        QCOMPARE(yesFill == t.destructive, destructive);
        const QImage noShot = no->grab().toImage();
        QVERIFY(noShot.pixelColor(noShot.width() / 2, 8) != t.destructive);
        QTest::keyClick(no, Qt::Key_Return); // Enter takes "No"
        QVERIFY(waitUntil([&] { return dialog.isNull(); }));
        QCOMPARE(called, 0);
    }

    void shareCopiesSaysSoThenShares() {
        // The entries are read by position below, so nothing from earlier may be left in the log.
        g_events.clear();
        Urls::overrideServerOrigin(u"https://example.test"_s);
        Facilities::setClipboard(std::make_unique<RecordingClipboard>());
        Facilities::setShareSheet(std::make_unique<RecordingShareSheet>());
        QWidget root;
        root.resize(600, 400);
        SnackBarHost host(&root);
        scaffoldMessengerKey = &host;
        bool done = false;
        // The flag is a parameter, not a capture: captures live in the lambda object, a temporary
        // gone after this statement, while the coroutine may resume later. The reference stays
        // valid because done outlives the wait below.
        auto task = [](bool &flag) -> QCoro::Task<> {
            co_await ShareLink(u"/way/get?id=42"_s);
            flag = true;
        }(done);
        QVERIFY(waitUntil([&] { return done; }));
        const QString link = u"https://example.test/way/get?id=42"_s;
        // value() gives an empty string past the end, so a log that is too short fails the
        // comparison instead of reading out of range.
        QCOMPARE(g_events.value(0), u"clipboard "_s + link);
        // The sheet gets its labels in the interface language before it opens.
        QCOMPARE(g_events.value(1), u"texts Share/Copy/E-Mail/Close"_s);
        QCOMPARE(g_events.value(2), u"snack Url is Copied in buffer"_s);
        QCOMPARE(g_events.value(3), u"share "_s + link);
        QCOMPARE(Facilities::clipboard().text(), link);
        QVERIFY(waitUntil([&] { return host.currentText() == u"Url is Copied in buffer"; }));
    }

    void themeMatchesItsTable() {
        const ThemeData &t = Theme::darkThemeData();
        QCOMPARE(t.primary, QColor(0x14, 0x14, 0x14));
        QCOMPARE(t.secondary, QColor(0x43, 0xA0, 0x47));
        QCOMPARE(t.snackBarBackground, QColor(0xBA, 0x08, 0x41));
        QCOMPARE(t.snackBar(SnackKind::Error), t.snackBarBackground);
        QVERIFY(t.destructive != t.secondary && t.selected != t.unselected);
        QCOMPARE(t.font(TextStyle::TitleLarge).pixelSize(), 30);
        QCOMPARE(t.font(TextStyle::TitleSmall).weight(), QFont::Bold);
        QCOMPARE(t.font(TextStyle::BodyMedium).family(), u"Roboto"_s);
        // 0.70 * 255 is 178.5, which qRound takes up to 179.
        QCOMPARE(t.color(TextStyle::BodySmall).alpha(), qRound(0.70 * 255));
        // Compares addresses, not contents: both functions must return the same object, so an
        // equal copy would fail.
        QCOMPARE(&Theme::getTheme(), &t); // built once
    }
};

// Registers the class as "helpers" in the area "theme", both taken from this file's path. The
// variant with QApplication is needed because the tests create widgets.
LORVANS_TEST_MAIN(HelpersTest)
#include "tst_helpers.moc"
