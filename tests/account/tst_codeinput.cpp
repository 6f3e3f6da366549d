// The six-cell code input, driven by real key events sent to whatever cell has the
// focus, the way a user types.

#include "TestMain.h"
#include "pages/account/widgets/CodeInput.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A window with a control before and after the cells.
struct Form {
    // The window is held by value and becomes the parent of the three controls through its layout,
    // so destroying the form destroys them too. The order in which they are added also gives the
    // Tab order: before, the cells, after.
    QWidget window;
    QPushButton *before = new QPushButton(u"before"_s);
    CodeInput *input = new CodeInput;
    QPushButton *after = new QPushButton(u"after"_s);
    // The window must be active before a cell is focused. Otherwise QApplication::focusWidget()
    // may be null and the key helpers would have no target.
    Form() {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(input);
        layout->addWidget(after);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        input->focusCell();
    }
    QWidget *focused() const { return QApplication::focusWidget(); }
    // Gives the index of the focused cell, counted from 0, or -1 when the focus is outside the
    // cells.
    int focusedCell() const {
        for (int i = 0; i < CodeInput::kLength; ++i) {
            if (input->cell(i) == focused())
                return i;
        }
        return -1;
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(focused(), key, modifiers);
    }
    // The focused widget is looked up again for each character, because a digit moves the focus on
    // and the next key has to go to the new cell.
    void type(const QString &text) {
        for (QChar c : text)
            QTest::keyClick(focused(), c.toLatin1());
    }
    QStringList cells() const {
        QStringList out;
        for (int i = 0; i < CodeInput::kLength; ++i)
            out << input->cell(i)->text();
        return out;
    }
};

} // namespace

// The cases fix the behaviour of the cells as one control: where the focus goes, what code()
// returns and how often changed and submitted are emitted. Those that need focus build a Form; the
// others use a bare CodeInput that is never shown.
class CodeInputTest : public QObject {
    Q_OBJECT

private slots:
    void cellsAreFortyByFiftySix() {
        CodeInput input;
        for (int i = 0; i < CodeInput::kLength; ++i)
            QCOMPARE(input.cell(i)->size(), QSize(40, 56));
        // One past the last index gives null, not a cell.
        QVERIFY(!input.cell(CodeInput::kLength));
    }

    void typingFillsAndMovesOn() {
        Form f;
        QSignalSpy changes(f.input, &CodeInput::changed);
        QCOMPARE(f.focusedCell(), 0);
        f.type(u"12345"_s);
        // Five digits fill cells 0 to 4 and leave the focus on cell 5, the empty last one.
        QCOMPARE(f.focusedCell(), 5);
        QCOMPARE(f.input->code(), u"12345"_s);
        QVERIFY(!f.input->isComplete());
        f.type(u"6"_s);
        QCOMPARE(f.input->code(), u"123456"_s);
        QVERIFY(f.input->isComplete());
        // One signal for each digit typed, and each carries the whole code so far, not just the
        // new digit.
        QCOMPARE(changes.size(), 6);
        QCOMPARE(changes.last().first().toString(), u"123456"_s);
        // The last cell stays where it is; typing there replaces its digit.
        QCOMPARE(f.focusedCell(), 5);
        f.type(u"9"_s);
        QCOMPARE(f.input->code(), u"123459"_s);
    }

    void onlyDigitsGoIn() {
        Form f;
        QSignalSpy changes(f.input, &CodeInput::changed);
        f.type(u"a-b .x"_s);
        QCOMPARE(f.input->code(), QString());
        QCOMPARE(changes.size(), 0);
        f.type(u"1a2"_s);
        // The refused letter neither fills a cell nor moves the focus, so the 2 lands directly
        // after the 1.
        QCOMPARE(f.cells(), (QStringList{u"1"_s, u"2"_s, {}, {}, {}, {}}));
    }

    void backspaceClearsThenMovesBack() {
        Form f;
        f.type(u"123"_s);
        QCOMPARE(f.focusedCell(), 3);
        // The empty fourth cell: back to the third, whose digit goes.
        f.key(Qt::Key_Backspace);
        QCOMPARE(f.focusedCell(), 2);
        QCOMPARE(f.input->code(), u"12"_s);
        // Each press starts on an empty cell: from cell 2 it goes back to cell 1 and clears the 2,
        // then to cell 0 and clears the 1.
        f.key(Qt::Key_Backspace);
        f.key(Qt::Key_Backspace);
        QCOMPARE(f.input->code(), QString());
        QCOMPARE(f.focusedCell(), 0);
        // Nothing before the first cell.
        f.key(Qt::Key_Backspace);
        QCOMPARE(f.focusedCell(), 0);

        // A filled cell loses its own digit first and keeps the focus.
        f.type(u"123456"_s);
        f.key(Qt::Key_Backspace);
        QCOMPARE(f.focusedCell(), 5);
        QCOMPARE(f.input->code(), u"12345"_s);
    }

    void arrowsMoveAndTypingReplaces() {
        Form f;
        f.type(u"123456"_s);
        // Six digits leave the focus on cell 5, so two steps left reach cell 3. The 0 typed there
        // replaces the 4 and moves on to cell 4.
        f.key(Qt::Key_Left);
        f.key(Qt::Key_Left);
        QCOMPARE(f.focusedCell(), 3);
        f.type(u"0"_s);
        QCOMPARE(f.input->code(), u"123056"_s);
        QCOMPARE(f.focusedCell(), 4);
        f.key(Qt::Key_Home);
        QCOMPARE(f.focusedCell(), 0);
        f.key(Qt::Key_Delete);
        QCOMPARE(f.cells().first(), QString());
        QVERIFY(!f.input->isComplete());
    }

    void pasteOfAWholeCodeFillsEveryCell_data() {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<int>("fromCell");
        QTest::addColumn<QString>("code");
        QTest::newRow("six digits in the first cell") << u"654321"_s << 0 << u"654321"_s;
        // A full code fills from the first cell wherever the focus is, while a shorter one starts
        // at the focused cell. "78" pasted into cell 1 leaves cell 0 empty, and code() still reads
        // "78" because empty cells add nothing to it.
        QTest::newRow("six digits in a later cell") << u"654321"_s << 3 << u"654321"_s;
        QTest::newRow("with blanks and a dash") << u" 654-321\n"_s << 2 << u"654321"_s;
        QTest::newRow("fewer digits fill from the cell") << u"78"_s << 1 << u"78"_s;
        // One letter refuses the whole paste and the cells stay empty. Typing differs: there only
        // the letter itself is ignored.
        QTest::newRow("letters are refused") << u"12ab56"_s << 0 << QString();
        QTest::newRow("more than six fill what fits") << u"12345678"_s << 0 << u"123456"_s;
    }
    void pasteOfAWholeCodeFillsEveryCell() {
        QFETCH(QString, clipboard);
        QFETCH(int, fromCell);
        QFETCH(QString, code);
        Form f;
        QApplication::clipboard()->setText(clipboard);
        f.input->cell(fromCell)->setFocus();
        QSignalSpy changes(f.input, &CodeInput::changed);
        QTest::keyClick(f.focused(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(f.input->code(), code);
        // A paste counts as one change however many cells it fills, and a refused paste emits
        // nothing.
        QCOMPARE(changes.size(), code.isEmpty() ? 0 : 1);
    }

    void enterHandsInOnlyACompleteCode() {
        Form f;
        QSignalSpy submitted(f.input, &CodeInput::submitted);
        f.type(u"12345"_s);
        // With five digits Return is ignored. The second attempt uses Enter, the keypad key, so
        // both keys are covered.
        f.key(Qt::Key_Return);
        QCOMPARE(submitted.size(), 0);
        f.type(u"6"_s);
        f.key(Qt::Key_Enter);
        QCOMPARE(submitted.size(), 1);
        QCOMPARE(submitted.first().first().toString(), u"123456"_s);
    }

    void tabLeavesTheCellsAsOneControl() {
        Form f;
        f.type(u"12"_s);
        // The focus is on cell 2 with more cells after it, yet Tab goes straight to the next
        // control. Shift+Tab from cell 4 likewise skips cells 0 to 3.
        f.key(Qt::Key_Tab);
        QCOMPARE(f.focused(), f.after);
        f.input->cell(4)->setFocus();
        f.key(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(f.focused(), f.before);
        // Coming back with Tab lands in the cells again.
        QTest::keyClick(f.before, Qt::Key_Tab);
        QVERIFY(f.focusedCell() >= 0);
    }

    void disabledCellsTakeNothing() {
        Form f;
        f.type(u"12"_s);
        f.input->setEnabled(false);
        for (int i = 0; i < CodeInput::kLength; ++i)
            QVERIFY(!f.input->cell(i)->isEnabled());
        // The key is sent to a named cell because a disabled widget loses the focus, so focused()
        // cannot be relied on here.
        QTest::keyClicks(f.input->cell(2), u"3"_s);
        QCOMPARE(f.input->code(), u"12"_s);
        f.input->setEnabled(true);
        f.input->focusCell();
        // With "12" kept through the disabling, focusCell() goes to cell 2, the first empty one.
        QCOMPARE(f.focusedCell(), 2);
    }

    void errorStyleIsMarked() {
        CodeInput input;
        // The idle value is read first and compared with later, so the case does not depend on how
        // the property represents "no error".
        const QVariant idle = input.property("error");
        input.setError(true);
        QVERIFY(input.hasError());
        QVERIFY(input.property("error") != idle);
        input.setError(false);
        QCOMPARE(input.property("error"), idle);
    }

    void setCodeTakesDigitsOnly() {
        CodeInput input;
        QSignalSpy changes(&input, &CodeInput::changed);
        input.setCode(u"1 2x3"_s);
        // Unlike a paste, setCode() drops the blank and the letter and keeps the digits, with a
        // single changed signal for the whole call.
        QCOMPARE(input.code(), u"123"_s);
        QCOMPARE(changes.size(), 1);
        input.clear();
        QCOMPARE(input.code(), QString());
    }
};

LORVANS_TEST_MAIN(CodeInputTest)
#include "tst_codeinput.moc"
