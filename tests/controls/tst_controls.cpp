// The six form controls, driven by real key and mouse events.

#include "TestMain.h"
#include "controls/InputFieldWidget.h"
#include "controls/PassInputFieldContainer.h"
#include "controls/SimpleButton.h"
#include "controls/SimpleButtonBorder.h"
#include "controls/SimpleInputFieldContainer.h"
#include "controls/TextEditingController.h"
#include "controls/TextFieldWidget.h"
#include "generated/S.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

// Controls are built on the stack and driven through QTest, and what reaches the callback is
// compared with what the control itself reports. The callbacks write to locals captured by
// reference, so these are declared before the control and outlive it. Some tests pass no callback
// at all, which the controls have to accept. The strings are loaded once, before the first test
// runs.
class ControlsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { S::load(u"en"_s); }

    void inputHandsEveryEditToItsOwner() {
        QStringList edits;
        SimpleInputFieldContainer field([&](const QString &t) { edits << t; }, u"Login"_s, u"login"_s);
        field.show();
        QTest::keyClicks(field.lineEdit(), u"ab c"_s);
        QTest::keyClick(field.lineEdit(), Qt::Key_Backspace);
        // The callback receives the whole text after each edit, not the single key: four
        // characters and one Backspace make five calls. The space at the end must survive.
        QCOMPARE(edits, (QStringList{u"a"_s, u"ab"_s, u"ab "_s, u"ab c"_s,
                                     u"ab "_s})); // neither trimmed nor checked
        QCOMPARE(field.height(), 45);
    }

    void inputWithoutHolderKeepsTextAcrossRedraws() {
        SimpleInputFieldContainer field(nullptr, u"Login"_s, u"login"_s);
        field.show();
        QTest::keyClicks(field.lineEdit(), u"kept"_s);
        // update() only schedules a paint while repaint() paints at once, and processEvents() then
        // handles what is still queued. The text must survive both kinds of redraw.
        field.update();
        field.repaint();
        QCoreApplication::processEvents();
        QCOMPARE(field.controller()->text(), u"kept"_s);
        QCOMPARE(field.lineEdit()->text(), u"kept"_s);
        // Being a child of the field, the holder is deleted together with it.
        QVERIFY(field.controller()->parent() == &field); // it owns its holder
    }

    void inputFollowsAGivenHolder() {
        // Declared before the field because the field only gets a pointer to it and must not
        // outlive it.
        TextEditingController holder(u"start"_s);
        SimpleInputFieldContainer field(nullptr, u"Search"_s, u"search"_s, &holder);
        QCOMPARE(field.lineEdit()->text(), u"start"_s);
        holder.setText(u"from outside"_s);
        QCOMPARE(field.lineEdit()->text(), u"from outside"_s);
        // Text travels both ways, from the holder to the field and back. The key lands at the end,
        // so the outside change must leave the cursor there.
        QTest::keyClicks(field.lineEdit(), u"!"_s);
        QCOMPARE(holder.text(), u"from outside!"_s);
    }

    void tapCallsOnTap() {
        int taps = 0;
        SimpleInputFieldContainer field(nullptr, u"Place"_s, u"place"_s, nullptr, [&] { ++taps; });
        field.show();
        // The click goes to the inner line edit, which takes the mouse events itself, so the
        // container has to notice the tap there.
        QTest::mouseClick(field.lineEdit(), Qt::LeftButton);
        QCOMPARE(taps, 1);
    }

    void passwordStartsHiddenAndTheEyeToggles() {
        QString last;
        PassInputFieldContainer field([&](const QString &t) { last = t; }, u"Password"_s);
        field.show();
        QVERIFY(field.obscure());
        QCOMPARE(field.lineEdit()->echoMode(), QLineEdit::Password);
        QTest::keyClicks(field.lineEdit(), u"s3cret"_s);
        QCOMPARE(last, u"s3cret"_s);
        for (int click = 1; click <= 3; ++click) {
            QTest::mouseClick(field.eyeButton(), Qt::LeftButton);
            // The field starts hidden, so an odd number of clicks shows the text and an even
            // number hides it: shown after 1, hidden after 2, shown after 3.
            const bool hidden = click % 2 == 0;
            QCOMPARE(field.obscure(), hidden);
            QCOMPARE(field.lineEdit()->echoMode(), hidden ? QLineEdit::Password : QLineEdit::Normal);
        }
        // Switching the echo mode three times must change only the display, never the text.
        QCOMPARE(field.lineEdit()->text(), u"s3cret"_s);
    }

    void inputCardCounterFollowsEdits() {
        QString last;
        InputFieldWidget card([&](const QString &t) { last = t; }, u"Name"_s, u"Road"_s, u"title"_s,
                              u"hint"_s);
        card.show();
        QCOMPARE(card.counter()->text(), u"4"_s);
        QTest::keyClicks(card.lineEdit(), u" 66"_s);
        // Four characters of "Road" and three more, with the space counted, make 7.
        QCOMPARE(card.counter()->text(), u"7"_s);
        QCOMPARE(card.text(), u"Road 66"_s);
        QCOMPARE(last, u"Road 66"_s);
        QCOMPARE(card.lineEdit()->placeholderText(), u"hint"_s);
    }

    void textCardLines_data() {
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<bool>("acceptsBreaks");
        QTest::newRow("one line") << 1 << false;
        QTest::newRow("eight lines") << 8 << true;
    }
    void textCardLines() {
        QFETCH(int, maxLines);
        QFETCH(bool, acceptsBreaks);
        QStringList edits;
        TextFieldWidget card([&](const QString &t) { edits << t; }, u"About"_s, QString(), maxLines);
        card.show();
        QCOMPARE(card.counter()->text(), u"0"_s);
        // A card has one of the two editors, and the other getter returns null. The cast gives
        // both branches a common type, as the two editor classes are not related by conversion.
        QWidget *field = card.lineEdit() ? static_cast<QWidget *>(card.lineEdit()) : card.textEdit();
        QVERIFY(field);
        QCOMPARE(card.lineEdit() != nullptr, !acceptsBreaks);
        QTest::keyClicks(field, u"ab"_s);
        // Return adds a line break only in the editor for several lines. The text is then "ab\nc"
        // with a count of 4, as the break counts too; with one line it is "abc" with 3.
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClicks(field, u"c"_s);
        QCOMPARE(card.text(), acceptsBreaks ? u"ab\nc"_s : u"abc"_s);
        QCOMPARE(card.counter()->text(), QString::number(card.text().size()));
        QCOMPARE(edits.last(), card.text());
        if (card.textEdit())
            QCOMPARE(card.textEdit()->placeholderText(), u"text please write here..."_s);
    }

    void textCardCountsInitialText() {
        TextFieldWidget card(nullptr, u"About"_s, u"hello"_s, 3);
        // No key was pressed, so the count must already be right when the card is built.
        QCOMPARE(card.counter()->text(), u"5"_s);
        QCOMPARE(card.text(), u"hello"_s);
    }

    void buttons_data() {
        QTest::addColumn<bool>("withAction");
        QTest::newRow("with action") << true;
        QTest::newRow("without action") << false;
    }
    void buttons() {
        QFETCH(bool, withAction);
        int calls = 0;
        // Without an action the button gets an empty std::function. Calling that would throw, so
        // the button has to test it before each call.
        SimpleButton button(u"Go"_s, withAction ? std::function<void()>([&] { ++calls; }) : nullptr, 200, 45,
                            20);
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        // Key events need the focus. The mouse click and the Return key count once each, which
        // gives 2 calls.
        button.setFocus();
        QTest::keyClick(&button, Qt::Key_Return);
        QCOMPARE(calls, withAction ? 2 : 0);
        QCOMPARE(button.text(), u"Go"_s);

        int borderCalls = 0;
        SimpleButtonBorder border(
            u"Register"_s, [&] { ++borderCalls; }, 30);
        border.show();
        // The only number passed is 30; the width of 160 comes from the control itself.
        QCOMPARE(border.size(), QSize(160, 30));
        QTest::mouseClick(&border, Qt::LeftButton);
        QCOMPARE(borderCalls, 1);
    }
};

LORVANS_TEST_MAIN(ControlsTest)
#include "tst_controls.moc"
