// The upload and edit forms' selectors, offscreen, driven by real key and mouse events.

#include "TestMain.h"
#include "TestSupport.h"
#include "controls/SimpleButton.h"
#include "controls/SimpleInputFieldContainer.h"
#include "generated/S.h"
#include "pages/upload/widgets/AddTagDialog.h"
#include "pages/upload/widgets/ChoiceChip.h"
#include "pages/upload/widgets/DateTimeDialog.h"
#include "pages/upload/widgets/MultiSelectWidget.h"
#include "pages/upload/widgets/SelectDataWidget.h"
#include "pages/upload/widgets/SelectDateTimeWidget.h"
#include "pages/upload/widgets/TwoPositionToggle.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
namespace LORVANS_UNITY_ID {

// A window holding one control, shown and active so focus and keys reach it.
struct Host {
    QWidget window;
    // The layout makes the window the control's parent, so the window deletes it when the Host
    // goes out of scope. Pass a control made with new; one on the stack would be deleted by the
    // window and then destroyed again.
    explicit Host(QWidget *control, int width = 600) {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(control);
        // The stretch takes the spare height, so the control stays at the top instead of being
        // pulled out to fill 400 pixels.
        layout->addStretch(1);
        window.resize(width, 400);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    // Gives false when the window doesn't become active in time. Tests that depend on focus put
    // this in a QVERIFY first, so they stop here rather than at a puzzling key check later.
    bool active() { return QTest::qWaitForWindowActive(&window); }
};

// Turns a spy's record into one string per emission, the list in the first argument joined by "|",
// so a whole history can be compared at once. Rain and Fog together give "Rain|Fog". An emission
// with an empty list gives an empty string, which still counts as a report, unlike no emission at
// all.
QStringList spiedLists(const QSignalSpy &spy) {
    QStringList out;
    for (const QList<QVariant> &call : spy)
        out << call.at(0).toStringList().join(u'|');
    return out;
}

// The "+" dialog the card opened, once it shows.
AddTagDialog *openedDialog(MultiSelectWidget &card) {
    // This works because the click returns while the dialog is still open, and because the dialog
    // is a descendant of the card, where findChildren can reach it.
    QTest::mouseClick(card.addButton(), Qt::LeftButton);
    // An earlier dialog may still wait for its deletion, closed.
    for (AddTagDialog *dialog : card.findChildren<AddTagDialog *>()) {
        if (dialog->isVisible())
            return dialog;
    }
    // Callers check for null before they touch the dialog, so a "+" that opens nothing fails the
    // test instead of crashing it.
    return nullptr;
}

// Types text character by character, any script (QTest::keyClicks takes ASCII only).
void typeText(QWidget *widget, const QString &text) {
    // The key code stays unknown and the event's text carries the character, which is what a line
    // edit inserts. One click goes out per UTF-16 unit.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// The order matters: tests click chips by index, so 0 is Sunny, 1 Cloudy, 2 Rain and 3 Snow, and 4
// is the first text that comes from the selection alone.
const QStringList kWeather = {u"Sunny"_s, u"Cloudy"_s, u"Rain"_s, u"Snow"_s};

} // namespace LORVANS_UNITY_ID
} // namespace

using namespace LORVANS_UNITY_ID;

// Tests the selectors from the outside: events or setters go in, and the shown texts, the chosen
// state and the emitted signals come out. Signal spies keep the full history, so a report too many
// fails just as a missing one does. The tests build their own widgets and share only the loaded
// language. Checks written with QTRY let the event loop run until focus, layout or closing has
// caught up; plain checks expect the result at once.
class FormSelectorsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { S::load(u"en"_s); }
    // Runs after each test function and each data row, also after a failed one, so a test that
    // loads Russian can't change the texts the next one expects.
    void cleanup() { S::load(u"en"_s); }

    // --- the choice cards ---

    void dataCardShowsItsChoice_data() {
        // "current" goes to the card unchanged and "shown" is what it must display. A null string
        // and exactly "[]" both count as no choice and give the placeholder of the row's language.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("shown");
        QTest::newRow("en empty") << u"en"_s << QString() << u"File not selected"_s;
        QTest::newRow("en empty list") << u"en"_s << u"[]"_s << u"File not selected"_s;
        QTest::newRow("ru empty") << u"ru"_s << QString() << u"Файл не выбран"_s;
        QTest::newRow("ru empty list") << u"ru"_s << u"[]"_s << u"Файл не выбран"_s;
        QTest::newRow("a count") << u"en"_s << u"[3]"_s << u"[3]"_s;
        QTest::newRow("a list with one name") << u"en"_s << u"[GX010123.MP4]"_s << u"[GX010123.MP4]"_s;
        // Only exactly "[]" means nothing.
        QTest::newRow("a blank list is shown") << u"en"_s << u"[ ]"_s << u"[ ]"_s;
        QTest::newRow("a place on two lines")
            << u"ru"_s << u"59.93, 30.31 \nНевский проспект"_s << u"59.93, 30.31 \nНевский проспект"_s;
    }
    void dataCardShowsItsChoice() {
        QFETCH(QString, language);
        QFETCH(QString, current);
        QFETCH(QString, shown);
        // Loaded before the card is built, so its placeholder and button text come from the row's
        // language from the start.
        S::load(language);
        SelectDataWidget card(u"*Select Preview"_s, current);
        QCOMPARE(card.shownText(), shown);
        QCOMPARE(card.choiceLabel()->text(), shown);
        QCOMPARE(card.titleLabel()->text(), u"*Select Preview"_s);
        QCOMPARE(card.button()->text(), language == u"ru"_s ? u"Выбрать"_s : u"Select"_s);
        // Set afterwards it follows the same rule.
        card.setCurrent(u"clip.mp4"_s);
        QCOMPARE(card.shownText(), u"clip.mp4"_s);
        // Going back from a real name to the row's value shows that an empty choice brings the
        // placeholder back instead of leaving "clip.mp4" in place.
        card.setCurrent(current);
        QCOMPARE(card.shownText(), shown);
    }

    void dataCardButtonTakesItsOwnTextAndReports() {
        // The third argument replaces the default "Select" on the button. The card is made with
        // new because the Host's window takes it over.
        auto *owned = new SelectDataWidget(u"*Place on map"_s, QString(), u"Map"_s);
        Host host(owned);
        SelectDataWidget &card = *owned;
        QVERIFY(host.active());
        QCOMPARE(card.button()->text(), u"Map"_s);
        // 30 high in a column 100 wide (the button's box plus its shadow's room).
        QCOMPARE(card.button()->width(), SelectCard::kButtonColumn);
        QCOMPARE(card.button()->height(), SelectCard::kButtonHeight + 8);
        // The accessible name joins the button's text and the card's title, without the title's
        // leading star, so that cards with the same button text can be told apart.
        QCOMPARE(card.button()->accessibleName(), u"Map: Place on map"_s);
        QSignalSpy activated(&card, &SelectCard::activated);
        QTest::mouseClick(card.button(), Qt::LeftButton);
        card.button()->setFocus();
        QTest::keyClick(card.button(), Qt::Key_Space);
        QTest::keyClick(card.button(), Qt::Key_Return);
        // One click, one Space and one Return: all three ways must activate the button, once each.
        QCOMPARE(activated.size(), 3);
        // An empty label doesn't blank the button; it brings back the language's default text.
        card.setButtonLabel({});
        QCOMPARE(card.button()->text(), u"Select"_s);
    }

    void aLongPathWrapsInsteadOfWidening_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("1280") << 1280;
        QTest::newRow("500") << 500;
        QTest::newRow("320") << 320;
    }
    void aLongPathWrapsInsteadOfWidening() {
        QFETCH(int, width);
        // The runs of 40 and 60 equal letters hold no blank, so a label that breaks lines at
        // blanks alone couldn't fit this path into the narrow windows.
        const QString path = u"/home/author/Видео/"_s + QString(40, u'x') + u"/"_s + QString(60, u'y') +
                             u"/GX010123_20240517_143012_front_camera_final.MP4"_s;
        auto *card = new SelectDataWidget(u"*Select Preview"_s, path);
        Host host(card, width);
        QVERIFY(QTest::qWaitForWindowExposed(&host.window));
        // The layout passes the card's minimum width on to the window. If the path set that
        // minimum, the window couldn't shrink to 320, so the limit has to lie below the narrowest
        // row.
        QVERIFY(card->minimumSizeHint().width() < 300);
        // A window forced wider by its content would never reach the asked width, so this fails if
        // the path pushes it out.
        QTRY_COMPARE(host.window.width(), width);
        QVERIFY2(card->width() <= width, qPrintable(QString::number(card->width())));
        // The whole path is there, on more than one line, and the card grew to hold them.
        QCOMPARE(card->shownText(), path);
        const int line = card->choiceLabel()->fontMetrics().height();
        QVERIFY(card->choiceLabel()->height() >= 2 * line);
        // The label must be at least as tall as its text needs at the width it really got;
        // otherwise the last lines would be cut off even though two lines fit.
        QVERIFY(card->choiceLabel()->height() >=
                card->choiceLabel()->heightForWidth(card->choiceLabel()->width()));
        // The long text must not push the button out past the card's right edge.
        QVERIFY(card->button()->geometry().right() <= card->width());
    }

    void dateCardFormatsItsChoice() {
        // The 12 seconds are there on purpose: the card shows hours and minutes, so they must not
        // turn up in the text.
        const QDateTime when(QDate(2024, 5, 17), QTime(14, 30, 12));
        SelectDateTimeWidget card(u"*Date and Time Record"_s, when);
        QCOMPARE(card.shownText(), u"17.05.2024 14:30"_s);
        QCOMPARE(card.button()->text(), u"Select"_s);
        card.setDateTime(QDateTime(QDate(2023, 1, 2), QTime(3, 4)));
        QCOMPARE(card.shownText(), u"02.01.2023 03:04"_s);
        // Clearing the choice brings back the same placeholder the file card uses, and dateTime()
        // is empty again rather than keeping the last value.
        card.setDateTime(std::nullopt);
        QCOMPARE(card.shownText(), u"File not selected"_s);
        QVERIFY(!card.dateTime());

        S::load(u"ru"_s);
        SelectDateTimeWidget none(u"*Дата и время записи"_s, std::nullopt);
        QCOMPARE(none.shownText(), u"Файл не выбран"_s);
        QCOMPARE(none.button()->text(), u"Выбрать"_s);
        // A language switch reaches a card that lives on.
        S::load(u"en"_s);
        QEvent change(QEvent::LanguageChange);
        // sendEvent returns after the card has handled the event, so the new texts can be compared
        // straight away. The card has to read its texts again here, since it was built while
        // Russian was loaded.
        QApplication::sendEvent(&none, &change);
        QCOMPARE(none.shownText(), u"File not selected"_s);
        QCOMPARE(none.button()->text(), u"Select"_s);

        QSignalSpy activated(&card, &SelectCard::activated);
        QTest::mouseClick(card.button(), Qt::LeftButton);
        QCOMPARE(activated.size(), 1);
    }

    // --- the chip selector ---

    void chipsComeFromOptionsThenExtraSelection() {
        // "Fog" was added by the author before; "Sunny" twice and "Fog" twice still make one chip each.
        // An "&" in a text is shown and reported as it is, and makes no keyboard shortcut.
        MultiSelectWidget card(u"*Select weather"_s, kWeather,
                               {u"Rain"_s, u"Fog"_s, u"Sunny"_s, u"Fog"_s, u"&Hail"_s}, true, false);
        // The two flags at the end of the constructor say whether own texts may be added and
        // whether a single chip may be chosen. Here adding is allowed and the choice is multiple,
        // so both the "+" and the hint must exist.
        QStringList texts;
        QStringList chosenFlags;
        for (ChoiceChip *chip : card.chips()) {
            texts << chip->label();
            chosenFlags << (chip->isChecked() ? u"1"_s : u"0"_s);
            QCOMPARE(chip->accessibleName(), chip->label());
            // Qt buttons make a shortcut out of an "&" in their text, so "&Hail" would answer to
            // Alt+H if it were passed on unescaped.
            QVERIFY(chip->shortcut().isEmpty());
            QCOMPARE(chip->focusPolicy(), Qt::StrongFocus);
        }
        // The four options come first in their own order. Of the selection, Rain and Sunny match
        // options and only mark them; Fog and "&Hail" are new and follow in the order they first
        // appear, with the second Fog dropped.
        QCOMPARE(texts, (QStringList{u"Sunny"_s, u"Cloudy"_s, u"Rain"_s, u"Snow"_s, u"Fog"_s, u"&Hail"_s}));
        QCOMPARE(chosenFlags, (QStringList{u"1"_s, u"0"_s, u"1"_s, u"0"_s, u"1"_s, u"1"_s}));
        // In the chips' order, not the selection's.
        QCOMPARE(card.chosen(), (QStringList{u"Sunny"_s, u"Rain"_s, u"Fog"_s, u"&Hail"_s}));
        // Null when there is no hint, so it is checked before its text is read; the "+" button
        // below works the same way.
        QVERIFY(card.hintLabel());
        QCOMPARE(card.hintLabel()->text(), u"Multiple Selection"_s);
        QVERIFY(card.addButton());
        QCOMPARE(card.addButton()->size(), QSize(20, 20));
        QCOMPARE(card.addButton()->accessibleName(), u"Add your own: Select weather"_s);
    }

    void singleHasNoHintNorPlusWhenNotAllowed() {
        S::load(u"ru"_s);
        // The hint depends on the single flag and the "+" on the flag before it. Both cards here
        // refuse own texts, so the first one shows that a multiple card keeps its hint without a
        // "+".
        MultiSelectWidget multi(u"Сезон"_s, {u"Лето"_s}, {}, false, false);
        QCOMPARE(multi.hintLabel()->text(), u"Множественный выбор"_s);
        QVERIFY(!multi.addButton());
        MultiSelectWidget single(u"*Тип"_s, {u"Город"_s, u"Трасса"_s}, {}, false, true);
        QVERIFY(!single.hintLabel());
        QVERIFY(!single.addButton());
        QVERIFY(single.chosen().isEmpty());
    }

    void choosingChangesAndReports_data() {
        QTest::addColumn<bool>("single");
        QTest::addColumn<QStringList>("selection");
        // "clicks" holds chip indexes in the order they are pressed, and "reports" the joined
        // choice after each press, so the two lists have equal length.
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<QStringList>("reports");

        // Starting from Rain, chip 0 adds Sunny, chip 3 adds Snow, chip 2 takes Rain away and chip
        // 0 takes Sunny away, leaving Snow. Sunny stands before Rain in the reports because they
        // follow the chips' order, not the order of the clicks.
        QTest::newRow("multiple adds and removes")
            << false << QStringList{u"Rain"_s} << QList<int>{0, 3, 2, 0}
            << QStringList{u"Sunny|Rain"_s, u"Sunny|Rain|Snow"_s, u"Sunny|Snow"_s, u"Snow"_s};
        // Moving from one chip to another unchecks one and checks the other, yet must give a
        // single report with the final state, without an empty one in between.
        QTest::newRow("single clears the others") << true << QStringList{u"Rain"_s} << QList<int>{0, 3, 1}
                                                  << QStringList{u"Sunny"_s, u"Snow"_s, u"Cloudy"_s};
        // A second click on the chosen chip leaves nothing chosen; the form says so on submit.
        QTest::newRow("single chosen again is unchosen")
            << true << QStringList{} << QList<int>{2, 2} << QStringList{u"Rain"_s, u""_s};
        // A received extra chip takes part in single choosing like any other.
        QTest::newRow("single with a received extra")
            << true << QStringList{u"Hail"_s} << QList<int>{4, 1} << QStringList{u""_s, u"Cloudy"_s};
    }
    void choosingChangesAndReports() {
        QFETCH(bool, single);
        QFETCH(QStringList, selection);
        QFETCH(QList<int>, clicks);
        QFETCH(QStringList, reports);
        // The selection goes in through the constructor, before the spy exists. Hail isn't among
        // the options, so in its row it becomes chip 4 and starts chosen; the first click there
        // unchooses it and reports an empty list.
        auto *card = new MultiSelectWidget(u"Select weather"_s, kWeather, selection, true, single);
        Host host(card);
        QSignalSpy changed(card, &MultiSelectWidget::changed);
        for (int index : clicks)
            QTest::mouseClick(card->chips().at(index), Qt::LeftButton);
        QCOMPARE(spiedLists(changed), reports);
        // What the card answers when asked must agree with what it last reported.
        QCOMPARE(card->chosen().join(u'|'), reports.last());
    }

    void chipsAreReachedAndToggledByKeys() {
        // A plain button before the card gives the Tab walk a known start, and later a place to
        // move the focus to. Host takes one control, so this test builds its own window, which
        // owns both widgets through its layout.
        auto *before = new QPushButton(u"before"_s);
        auto *card =
            new MultiSelectWidget(u"Select place"_s, {u"City"_s, u"Road"_s, u"Forest"_s}, {}, true, false);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(card);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QSignalSpy changed(card, &MultiSelectWidget::changed);

        before->setFocus();
        QTRY_VERIFY(before->hasFocus());
        // Tab: the "+" in the title row, then the chips in their order.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), card->addButton());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), card->chips().at(0));
        // Space and Return both have to toggle a chip; a plain push button outside a dialog
        // answers to Space alone.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), card->chips().at(1));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), card->chips().at(2));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        // Back on the second chip, Space takes Road out again. That is why the third report is
        // "City" once more, after "City" and "City|Road".
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(spiedLists(changed), (QStringList{u"City"_s, u"City|Road"_s, u"City"_s}));
        // The focused chip draws its ring: its picture differs from the same chip unfocused.
        ChoiceChip *chip = card->chips().at(1);
        // The second chip is focused and, after the last Space, unchecked. Nothing but the focus
        // changes before the next picture, so a difference between the two can only come from the
        // focus.
        const QImage focused = chip->grab().toImage();
        before->setFocus();
        // The second picture must wait until the focus has really left, or both would show the
        // ring.
        QTRY_VERIFY(!chip->hasFocus());
        QVERIFY(chip->grab().toImage() != focused);
    }

    void chipRowsWrapWithinTheCard_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("1280") << 1280;
        QTest::newRow("500") << 500;
    }
    void chipRowsWrapWithinTheCard() {
        QFETCH(int, width);
        QStringList options;
        // Enough chips that even the 1280 wide window needs more than one row.
        for (int i = 0; i < 24; ++i)
            options << u"Option number %1"_s.arg(i);
        // One own text far longer than any line.
        auto *card = new MultiSelectWidget(u"Select place"_s, options, {QString(300, u'w')}, true, false);
        Host host(card, width);
        QVERIFY(QTest::qWaitForWindowExposed(&host.window));
        QTRY_COMPARE(host.window.width(), width);
        QSet<int> rows;
        for (ChoiceChip *chip : card->chips()) {
            // Positions are taken in the card's coordinates, so chips nested in inner widgets
            // still compare. Chips of one row share a y, and the set's size is then the number of
            // rows.
            rows << chip->mapTo(card, QPoint()).y();
            // The chip's right edge, mapped to the card, must not go past the card's own. This
            // also holds for the chip with 300 letters.
            QVERIFY(chip->mapTo(card, QPoint(chip->width(), 0)).x() <= card->width());
        }
        QVERIFY(rows.size() > 1);
        // The long one is cut to the line and tells its whole text on hover.
        ChoiceChip *longChip = card->chips().last();
        // Its size hint still asks for the whole text, so a smaller width proves it was held to
        // the line.
        QVERIFY(longChip->width() < longChip->sizeHint().width());
        QCOMPARE(longChip->toolTip(), QString(300, u'w'));
    }

    // --- the "+" dialog ---

    void addDialogSavesANewChosenChip() {
        S::load(u"ru"_s);
        auto *card = new MultiSelectWidget(u"Погода"_s, kWeather, {u"Rain"_s}, true, false);
        Host host(card);
        QVERIFY(host.active());
        QSignalSpy changed(card, &MultiSelectWidget::changed);
        // A closed dialog may be deleted at a later turn of the event loop, which a QPointer
        // notices by becoming null. The waits below therefore accept either a null pointer or a
        // hidden dialog.
        QPointer<AddTagDialog> dialog = openedDialog(*card);
        QVERIFY(dialog);
        QVERIFY(dialog->isModal());
        QCOMPARE(dialog->field()->lineEdit()->accessibleName(), u"Заполнить"_s);
        QCOMPARE(dialog->saveButton()->text(), u"Сохранить"_s);
        QCOMPARE(dialog->closeButton()->accessibleName(), u"Закрыть"_s);
        // The blanks around the word must be trimmed on saving: the new chip reads just the word.
        typeText(dialog->field()->lineEdit(), u"  Туман  "_s);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!dialog || !dialog->isVisible());
        // Exactly one chip more than the options: Rain was an option already and adds none.
        QCOMPARE(card->chips().size(), kWeather.size() + 1);
        QCOMPARE(card->chips().last()->text(), u"Туман"_s);
        QVERIFY(card->chips().last()->isChecked());
        // Saving gives one report. Rain stays chosen because the choice is multiple, and the new
        // chip comes last.
        QCOMPARE(spiedLists(changed), (QStringList{u"Rain|Туман"_s}));
    }

    void addDialogKeys_data() {
        QTest::addColumn<bool>("single");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        // "chips" is the full list of labels expected afterwards, "reports" the choices emitted.
        // Rows that add or change nothing expect the plain options and no report.
        QTest::addColumn<QStringList>("chips");
        QTest::addColumn<QStringList>("reports");
        const QStringList base = kWeather;
        // The key travels as an int and is turned back into Qt::Key where it is pressed.
        QTest::newRow("Enter saves") << false << u"Fog"_s << int(Qt::Key_Return)
                                     << (base + QStringList{u"Fog"_s}) << QStringList{u"Rain|Fog"_s};
        QTest::newRow("Escape only closes")
            << false << u"Fog"_s << int(Qt::Key_Escape) << base << QStringList{};
        // Three blanks are empty once trimmed. Enter still closes the dialog, but no blank chip
        // appears.
        QTest::newRow("empty adds nothing")
            << false << u"   "_s << int(Qt::Key_Return) << base << QStringList{};
        // A text already there is chosen, not doubled.
        QTest::newRow("an existing option is chosen")
            << false << u" Snow"_s << int(Qt::Key_Return) << base << QStringList{u"Rain|Snow"_s};
        // Every row starts with Rain chosen, so entering Rain must neither uncheck it, as a click
        // would, nor send a report.
        QTest::newRow("the chosen one again changes nothing")
            << false << u"Rain"_s << int(Qt::Key_Return) << base << QStringList{};
        // With single choice the new chip is the one choice.
        QTest::newRow("single: the new chip clears the others")
            << true << u"Fog"_s << int(Qt::Key_Enter) << (base + QStringList{u"Fog"_s})
            << QStringList{u"Fog"_s};
        // Cloudy is found among the options and replaces Rain, so the choice changes while the
        // number of chips doesn't.
        QTest::newRow("single: an existing option is the one choice")
            << true << u"Cloudy"_s << int(Qt::Key_Return) << base << QStringList{u"Cloudy"_s};
    }
    void addDialogKeys() {
        QFETCH(bool, single);
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(QStringList, chips);
        QFETCH(QStringList, reports);
        auto *card = new MultiSelectWidget(u"Select weather"_s, kWeather, {u"Rain"_s}, true, single);
        Host host(card);
        QVERIFY(host.active());
        QSignalSpy changed(card, &MultiSelectWidget::changed);
        QPointer<AddTagDialog> dialog = openedDialog(*card);
        QVERIFY(dialog);
        QCOMPARE(dialog->field()->lineEdit()->accessibleName(), u"Fill in"_s);
        // The field must take the focus by itself when the dialog opens, so the user can type
        // without clicking first.
        QTRY_VERIFY(dialog->field()->lineEdit()->hasFocus());
        typeText(dialog->field()->lineEdit(), typed);
        // The key goes to the field, not to a button, so this tests that Enter saves and Escape
        // closes while the text is being edited.
        QTest::keyClick(dialog->field()->lineEdit(), Qt::Key(key));
        QTRY_VERIFY(!dialog || !dialog->isVisible());
        QStringList texts;
        for (ChoiceChip *chip : card->chips())
            texts << chip->label();
        // Comparing the whole list catches a doubled, missing or misplaced chip, which a count
        // alone could miss.
        QCOMPARE(texts, chips);
        QCOMPARE(spiedLists(changed), reports);
    }

    void addDialogCloseButtonOnlyCloses() {
        auto *card = new MultiSelectWidget(u"Select weather"_s, kWeather, {}, true, false);
        Host host(card);
        QVERIFY(host.active());
        QSignalSpy changed(card, &MultiSelectWidget::changed);
        QPointer<AddTagDialog> dialog = openedDialog(*card);
        QVERIFY(dialog);
        QTest::keyClicks(dialog->field()->lineEdit(), u"Fog"_s);
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!dialog || !dialog->isVisible());
        QCOMPARE(card->chips().size(), kWeather.size());
        // The typed Fog is thrown away: no chip and no report.
        QCOMPARE(changed.size(), 0);

        // By keys: Tab from the field to Save to the cross, Enter on the cross closes.
        dialog = openedDialog(*card);
        QVERIFY(dialog);
        // The keys that follow go to whatever has the focus, so the walk must not start before the
        // field has it.
        QTRY_VERIFY(dialog->field()->lineEdit()->hasFocus());
        QTest::keyClicks(dialog->field()->lineEdit(), u"Fog"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), dialog->saveButton());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), dialog->closeButton());
        // Return on the cross must close without saving, even though Return in the field saves.
        // The check for reports below tells the two apart, since the dialog closes either way.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!dialog || !dialog->isVisible());
        QCOMPARE(changed.size(), 0);

        // Space on the focused Save saves.
        dialog = openedDialog(*card);
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->field()->lineEdit()->hasFocus());
        QTest::keyClicks(dialog->field()->lineEdit(), u"Fog"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTRY_VERIFY(!dialog || !dialog->isVisible());
        // The spy has watched all three dialogs, so this single report shows that the first two
        // left nothing behind and only the last one saved.
        QCOMPARE(spiedLists(changed), (QStringList{u"Fog"_s}));
    }

    // --- the two-position toggle ---

    void toggleMovesByMouseAndKeys() {
        // Without a third argument the toggle starts at the first position, 0.
        auto *toggle = new TwoPositionToggle(u"No"_s, u"Save"_s);
        toggle->setAccessibleName(u"Save tags?"_s);
        Host host(toggle);
        QVERIFY(host.active());
        QSignalSpy moved(toggle, &TwoPositionToggle::positionChanged);
        QCOMPARE(toggle->position(), 0);
        // The accessible name says what the toggle is for and the description which text is chosen
        // now, so the description has to follow the position.
        QCOMPARE(toggle->accessibleDescription(), u"No"_s);

        // A click picks the segment under the pointer; the chosen one again changes nothing.
        QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(toggle->width() * 3 / 4, toggle->height() / 2));
        QCOMPARE(toggle->position(), 1);
        QCOMPARE(toggle->accessibleDescription(), u"Save"_s);
        // The same spot again: the segment under the pointer is already chosen, so the position
        // stays and the list at the end holds no entry for this click.
        QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(toggle->width() * 3 / 4, toggle->height() / 2));
        QCOMPARE(toggle->position(), 1);
        QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(toggle->width() / 4, toggle->height() / 2));
        QCOMPARE(toggle->position(), 0);

        toggle->setFocus();
        QTRY_VERIFY(toggle->hasFocus());
        // Space and Return flip to the other position, whereas Right and Left name a side: Right
        // goes to 1 and Left to 0, and pressing Right a second time does nothing.
        QTest::keyClick(toggle, Qt::Key_Space);
        QCOMPARE(toggle->position(), 1);
        QTest::keyClick(toggle, Qt::Key_Return);
        QCOMPARE(toggle->position(), 0);
        QTest::keyClick(toggle, Qt::Key_Right);
        QTest::keyClick(toggle, Qt::Key_Right);
        QCOMPARE(toggle->position(), 1);
        QTest::keyClick(toggle, Qt::Key_Left);
        QCOMPARE(toggle->position(), 0);
        QList<int> positions;
        for (const QList<QVariant> &call : moved)
            positions << call.at(0).toInt();
        // Six moves: click to 1, click to 0, Space to 1, Return to 0, Right to 1, Left to 0. The
        // repeated click and the second Right are missing because they changed nothing.
        QCOMPARE(positions, (QList<int>{1, 0, 1, 0, 1, 0}));
        QCOMPARE(toggle->accessibleName(), u"Save tags?"_s);
    }

    void toggleSetFromStoreAndItsTexts() {
        // The third argument sets the starting position, as a form does with a stored value.
        TwoPositionToggle toggle(u"Нет"_s, u"Да"_s, 1);
        QCOMPARE(toggle.position(), 1);
        QSignalSpy moved(&toggle, &TwoPositionToggle::positionChanged);
        // Setting the position it already has stays silent, so filling a form from its store
        // doesn't look like an edit.
        toggle.setPosition(1);
        QCOMPARE(moved.size(), 0);
        // A stored value other than 0 or 1 reads as the first position.
        toggle.setPosition(7);
        QCOMPARE(toggle.position(), 0);
        // Reading 7 as position 0 is a real move from 1, so it reports once.
        QCOMPARE(moved.size(), 1);
        toggle.setTexts(u"No"_s, u"Yes"_s);
        QCOMPARE(toggle.positionText(1), u"Yes"_s);
        // New texts must reach the description at once: the toggle stands at 0, so it now says
        // "No".
        QCOMPARE(toggle.accessibleDescription(), u"No"_s);
        // Both texts fit their halves.
        const QFontMetrics fm(toggle.font());
        // Each position gets half of the toggle's width, so half the size hint has to be wider
        // than the text.
        QVERIFY(toggle.sizeHint().width() / 2 > fm.horizontalAdvance(u"Yes"_s));
    }

    // --- the date-time picker ---

    void pickerStartsFromTheChoiceOrNow() {
        S::load(u"ru"_s);
        const QDateTime given(QDate(2024, 5, 17), QTime(14, 30, 12));
        DateTimeDialog dialog(given);
        QCOMPARE(dialog.heading()->text(), u"Выберите дату и время"_s);
        QCOMPARE(dialog.todayButton()->text(), u"Сегодня"_s);
        QCOMPARE(dialog.doneButton()->text(), u"Готово"_s);
        QCOMPARE(dialog.tomorrowButton()->text(), u"Завтра"_s);
        QCOMPARE(dialog.dateEdit()->text(), u"17.05.2024"_s);
        QCOMPARE(dialog.timeEdit()->text(), u"14:30"_s);
        // The time field shows 14:30, but the 12 seconds stay in the value as long as the time
        // isn't edited.
        QCOMPARE(dialog.dateTime(), given);
        // Its drop-down calendar names days and months in the interface's language.
        QCOMPARE(dialog.dateEdit()->locale().language(), QLocale::Russian);
        // The parts have different types, and a braced list needs one common type, hence the casts
        // to QWidget.
        for (QWidget *part :
             {static_cast<QWidget *>(dialog.dateEdit()), static_cast<QWidget *>(dialog.timeEdit()),
              static_cast<QWidget *>(dialog.todayButton()), static_cast<QWidget *>(dialog.tomorrowButton()),
              static_cast<QWidget *>(dialog.doneButton())})
            QVERIFY2(!part->accessibleName().isEmpty(), part->metaObject()->className());

        S::load(u"en"_s);
        // The picker drops the seconds of the current time, so its value can lie almost a minute
        // before now. Opened at 14:30:45 it holds 14:30:00, which is still later than the 14:29:45
        // kept here.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-60);
        DateTimeDialog empty(std::nullopt);
        QCOMPARE(empty.heading()->text(), u"Select date and time"_s);
        QCOMPARE(empty.dateEdit()->locale().language(), QLocale::English);
        QVERIFY(empty.dateTime() >= before);
        QVERIFY(empty.dateTime() <= QDateTime::currentDateTime().addSecs(60));
        QCOMPARE(empty.dateTime().time().second(), 0);
    }

    void todayAndTomorrowKeepTheTimeAndReportAtOnce() {
        // A date long past makes it plain that the buttons count from the real today and not from
        // the date in the field, and the odd 30 seconds show whether the time is carried over
        // whole.
        const QDateTime given(QDate(2020, 2, 3), QTime(7, 45, 30));
        DateTimeDialog dialog(given);
        QSignalSpy changed(&dialog, &DateTimeDialog::dateTimeChanged);
        QTest::mouseClick(dialog.tomorrowButton(), Qt::LeftButton);
        QCOMPARE(changed.size(), 1);
        // The first index picks the emission and the second its argument, here the new date-time.
        const QDateTime tomorrow = changed.at(0).at(0).toDateTime();
        QCOMPARE(tomorrow.date(), QDate::currentDate().addDays(1));
        QCOMPARE(tomorrow.time(), QTime(7, 45, 30));
        // The date field must follow the button, or the dialog would show another day than it
        // reported.
        QCOMPARE(dialog.dateEdit()->date(), QDate::currentDate().addDays(1));
        QTest::mouseClick(dialog.todayButton(), Qt::LeftButton);
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed.at(1).at(0).toDateTime(), QDateTime(QDate::currentDate(), QTime(7, 45, 30)));
        // Today once more is no change.
        QTest::mouseClick(dialog.todayButton(), Qt::LeftButton);
        QCOMPARE(changed.size(), 2);
    }

    void fieldsChangeByArrowsAndReportLive() {
        const QDateTime given(QDate(2024, 5, 17), QTime(14, 30, 12));
        DateTimeDialog dialog(given);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QSignalSpy changed(&dialog, &DateTimeDialog::dateTimeChanged);
        QTRY_VERIFY(dialog.dateEdit()->hasFocus());
        // The arrow keys step the section the cursor is in, so it is set before each step rather
        // than left to where the focus put it.
        dialog.dateEdit()->setCurrentSection(QDateTimeEdit::DaySection);
        QTest::keyClick(dialog.dateEdit(), Qt::Key_Up);
        QCOMPARE(changed.size(), 1);
        // The date changes; the time, seconds included, stays.
        QCOMPARE(changed.last().at(0).toDateTime(), QDateTime(QDate(2024, 5, 18), QTime(14, 30, 12)));
        dialog.dateEdit()->setCurrentSection(QDateTimeEdit::MonthSection);
        QTest::keyClick(dialog.dateEdit(), Qt::Key_Down);
        // May becomes April and the 18th stays, as April has that day too; the time is still
        // 14:30:12.
        QCOMPARE(changed.last().at(0).toDateTime(), QDateTime(QDate(2024, 4, 18), QTime(14, 30, 12)));

        // Tab walks the date's sections, then the time, today, tomorrow, done.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), dialog.dateEdit());
        // The month was being edited and the date reads day, month, year, so the first Tab moves
        // to the year inside the same widget. The next one leaves it.
        QCOMPARE(dialog.dateEdit()->currentSection(), QDateTimeEdit::YearSection);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), dialog.timeEdit());
        dialog.timeEdit()->setCurrentSection(QDateTimeEdit::MinuteSection);
        QTest::keyClick(dialog.timeEdit(), Qt::Key_Up);
        // What the field shows is what is reported: 14:31, no hidden seconds.
        QCOMPARE(changed.last().at(0).toDateTime(), QDateTime(QDate(2024, 4, 18), QTime(14, 31)));
        // Day, month and minute make three. Moving with Tab and changing the section report
        // nothing.
        QCOMPARE(changed.size(), 3);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), dialog.todayButton());
        // Enter on a focused button presses that button, not Done.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The button replaces the date alone and keeps the 14:31 set in the time field.
        QCOMPARE(changed.last().at(0).toDateTime(), QDateTime(QDate::currentDate(), QTime(14, 31)));
        QVERIFY(dialog.isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), dialog.tomorrowButton());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(changed.last().at(0).toDateTime().date(), QDate::currentDate().addDays(1));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), dialog.doneButton());
        // Counted just before Done, since the changes so far have been reported already.
        const qsizetype reports = changed.size();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Done after changes reports nothing more.
        QCOMPARE(changed.size(), reports);
    }

    void doneConfirmsAnUntouchedStartAndEscapeDoesNot_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("reported");
        // No choice is given, so the picker starts from now. Done then has to report that
        // untouched value, or the user couldn't accept the time on display; Escape must leave the
        // form without one.
        QTest::newRow("Enter in the date field") << int(Qt::Key_Return) << true;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << false;
    }
    void doneConfirmsAnUntouchedStartAndEscapeDoesNot() {
        QFETCH(int, key);
        QFETCH(bool, reported);
        DateTimeDialog dialog(std::nullopt);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QSignalSpy changed(&dialog, &DateTimeDialog::dateTimeChanged);
        QTRY_VERIFY(dialog.dateEdit()->hasFocus());
        // The date field has the focus, so Return pressed there must act as Done.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(changed.size(), reported ? 1 : 0);
        // The one report must carry the value the dialog ends with; with Escape there is no
        // emission to look at.
        if (reported)
            QCOMPARE(changed.at(0).at(0).toDateTime(), dialog.dateTime());
    }

    void pickOpensModallyAndForwardsChanges() {
        auto *card = new SelectDateTimeWidget(u"*Date and Time Record"_s, std::nullopt);
        Host host(card);
        QVERIFY(host.active());
        // A fixed start gives the check below a known time, 14:30, while the date comes from the
        // button.
        const QDateTime start(QDate(2024, 5, 17), QTime(14, 30));
        // Wires the card as a form would: activating it opens the picker on the current choice, or
        // on the start if there is none, and the callback writes changes back to the card while
        // the picker is still open.
        connect(card, &SelectCard::activated, card, [card, start] {
            DateTimeDialog::pick(card, card->dateTime().value_or(start),
                                 [card](const QDateTime &when) { card->setDateTime(when); });
        });
        // The timer's function fills these two by reference. They are still alive then, because
        // the click that opens the picker doesn't return until it has closed.
        bool wasModal = false;
        QString shownWhileOpen;
        // Runs inside the picker's own loop: it is up once a modal window is active.
        QTimer::singleShot(0, card, [&] {
            TestSupport::waitUntil([] { return QApplication::activeModalWidget() != nullptr; });
            // If another modal window is up, or none came in time, the function leaves early;
            // wasModal then stays false and fails the test.
            auto *dialog = qobject_cast<DateTimeDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            wasModal = dialog->isModal() && dialog->parentWidget() == card;
            QTest::mouseClick(dialog->tomorrowButton(), Qt::LeftButton);
            // Read before Escape closes the picker, so it proves the card changed live and not on
            // closing.
            shownWhileOpen = card->shownText();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        // This click blocks in the picker's loop until Escape is sent, so the timer has to be set
        // up beforehand.
        QTest::mouseClick(card->button(), Qt::LeftButton);
        QVERIFY(wasModal);
        // Tomorrow with the time kept from the start, written by the card's own format so the two
        // texts can be compared directly.
        const QString expected =
            SelectDateTimeWidget::format(QDateTime(QDate::currentDate().addDays(1), QTime(14, 30)));
        QCOMPARE(shownWhileOpen, expected);
        // Escape closes the picker but doesn't take back a change already passed on.
        QCOMPARE(card->shownText(), expected);
    }
};

LORVANS_TEST_MAIN(FormSelectorsTest)
#include "tst_formselectors.moc"
