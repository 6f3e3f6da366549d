// The edit form as the author meets it, against the emulator: opened from the way page's
// edit button, showing the way's values in the upload form's rows, changed by mouse and
// keyboard (date, place, tags, texts), saved through the queue; the way page then shows the
// change. Another user's way refuses to load.

#include "ScreenTest.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "WayForm.h"
#include "controls/SimpleButton.h"
#include "controls/TextFieldWidget.h"
#include "generated/S.h"
#include "main/Main.h"
#include "main/Router.h"
#include "main/Routes.h"
#include "pages/common/UploadPages.h"
#include "pages/place/AddMap.h"
#include "pages/place/AddMapState.h"
#include "pages/upload/ChangePage.h"
#include "pages/upload/ChangePageState.h"
#include "pages/upload/PostProvider.h"
#include "pages/upload/widgets/ChoiceChip.h"
#include "pages/upload/widgets/DateTimeDialog.h"
#include "pages/upload/widgets/MultiSelectWidget.h"
#include "pages/upload/widgets/SelectDataWidget.h"
#include "pages/upload/widgets/SelectDateTimeWidget.h"
#include "pages/upload/widgets/WayDescriptionFields.h"
#include "pages/way/WayPage.h"
#include "records/ContentSeasonsList.h"
#include "theme/SnackBar.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace TestSupport;
using namespace Qt::StringLiterals;

namespace {
namespace LORVANS_UNITY_ID {

// Compares the whole text, so the caller must pass it in the language the chip shows. Gives
// nullptr if no chip matches.
ChoiceChip *chipWithText(MultiSelectWidget *selector, const QString &text) {
    for (ChoiceChip *chip : selector->chips())
        if (chip->text() == text)
            return chip;
    return nullptr;
}

// A way without a tags array gives an empty list, because toArray() turns anything else into an
// empty array.
QStringList tagNames(const QJsonObject &way) {
    QStringList names;
    for (const QJsonValue &tag : way[u"tags"_s].toArray())
        names << tag[u"name"_s].toString();
    return names;
}

} // namespace LORVANS_UNITY_ID
} // namespace

// Before each test init() registers an author and publishes a way through the emulator's API. The
// test then starts the program with startAt(), drives its widgets, and reads the result back with
// wayOnServer(), so a change counts only once the server has it. One object runs all the tests, so
// its fields carry over unless init() or cleanup() resets them.
class ChangeFormTest : public ScreenTest {
    Q_OBJECT

public:
    ChangeFormTest()
        : ScreenTest({.server = Server::Emulator}) {}

private:
    // The author's token, also in the test where a stranger is signed in.
    QString m_token;
    QString m_way;
    std::unique_ptr<Main> m_root;
    // Every message queued since init(), so one that has already left the screen can still be
    // found.
    QStringList m_snacks;
    int m_serial = 0;

    QString newUser() {
        // The counter separates users within a run, the last five digits of the clock those of
        // different runs: the first user at ...56789 ms is "edit1x56789".
        const QString name = u"edit%1x%2"_s.arg(++m_serial).arg(QDateTime::currentMSecsSinceEpoch() % 100000);
        return m_emulator.createUser(QJsonObject{{u"username"_s, name},
                                                 {u"password"_s, QString(u"pw-"_s + name)},
                                                 {u"name"_s, QString(u"Edit "_s + name)}});
    }
    bool startAt(const QString &location, const QString &token) {
        // Installed before Main is built, so that the program starts with this token and language.
        // With English in use, the form's Russian weather tag lies outside the vocabulary, which
        // the first test relies on.
        installRecordingStore(
            {{u"token"_s, token}, {u"read_rules"_s, u"true"_s}, {u"language_code"_s, u"en"_s}});
        m_root = std::make_unique<Main>();
        m_root->resize(1280, 720);
        m_root->show();
        // Connected before start(), so messages queued during the start are recorded too.
        connect(m_root->snackBarHost(), &SnackBarHost::queued, this,
                [this](const QString &text) { m_snacks.append(text); });
        m_root->start(location);
        return waitUntil([&] { return m_root->started(); });
    }
    QJsonObject wayOnServer() {
        // Asks with the author's token whoever is signed in. A reply without data gives an empty
        // object, so a wait on one of its fields simply polls again.
        return m_emulator.call("GET", u"/api/way/get?id="_s + m_way, {}, m_token).body[u"data"_s].toObject();
    }

private slots:
    void init() {
        ScreenTest::init();
        m_snacks.clear();
        m_token = newUser();
        QVERIFY(!m_token.isEmpty());
        // The reply's data is the new way's id as a string; anything else becomes an empty string
        // and fails the check below.
        m_way = m_emulator.call("POST", u"/api/way/add"_s, TestSupport::wayForm(u"Тверская, 1"_s), m_token)
                    .body[u"data"_s]
                    .toString();
        QVERIFY(!m_way.isEmpty());
    }
    void cleanup() {
        // The window goes before the base class cleans up, so no screen is left running during
        // that.
        m_root.reset();
        ScreenTest::cleanup();
    }

    void theAuthorChangesTheWayAndThePageShowsIt() {
        QVERIFY(startAt(Locations::wayPage(m_way), m_token));
        WayPage *way = nullptr;
        QVERIFY(waitUntil(
            [&] {
                // The assignment inside the condition refreshes the pointer on each pass; it is
                // null while another kind of screen is on top.
                return (way = qobject_cast<WayPage *>(m_root->router()->currentScreen())) &&
                       way->findChild<QWidget *>(u"wayContent"_s);
            },
            10000));
        auto *editButton = way->findChild<QToolButton *>(u"editButton"_s);
        QVERIFY(editButton && editButton->isVisible());
        QTest::mouseClick(editButton, Qt::LeftButton);
        ChangePage *form = nullptr;
        QVERIFY(waitUntil(
            [&] {
                // The page is on top before its values are there; fields() stays null until the
                // form exists.
                return (form = qobject_cast<ChangePage *>(m_root->router()->currentScreen())) &&
                       form->fields();
            },
            10000));

        // The way's values in the form's rows.
        WayDescriptionFields *fields = form->fields();
        // Compared as local time: a time zone shift between the form sent and the form shown would
        // fail here.
        QCOMPARE(form->state()->description().dateRecord(),
                 QDateTime(QDate(2026, 12, 30), QTime(14, 30, 12)));
        // Latitude comes first on the card, although wayForm() sends "37.6173 55.7558".
        QVERIFY(fields->placeCard()->shownText().startsWith(u"55.7558, 37.6173"_s));
        QVERIFY(fields->placeCard()->shownText().contains(u"Тверская, 1"_s));
        QVERIFY(LORVANS_UNITY_ID::chipWithText(fields->selector(u"sType"_s), u"Video"_s)->isChecked());
        // A tag outside the vocabulary of the language in use is kept as a chosen chip.
        ChoiceChip *snow = LORVANS_UNITY_ID::chipWithText(fields->selector(u"weather"_s), u"Снег"_s);
        QVERIFY(snow && snow->isChecked());
        QCOMPARE(fields->taskField()->textEdit()->toPlainText(), u"Проезд без остановок"_s);

        // The date through its dialog: the form follows every change at once.
        const QDateTime newDate(QDate(2025, 3, 8), QTime(9, 15));
        bool dialogSeen = false;
        // Set up before the click because a modal dialog can hold the click inside its own event
        // loop; the timer still fires there and finds the dialog.
        auto *driver = new QTimer(this);
        connect(driver, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<DateTimeDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Stopped before the dialog is touched, so that no later tick handles it a second
            // time.
            driver->stop();
            dialogSeen = true;
            dialog->setDateTime(newDate);
            dialog->doneButton()->click();
        });
        driver->start(10);
        QTest::mouseClick(fields->dateCard()->button(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return dialogSeen; }));
        driver->deleteLater();
        QCOMPARE(form->state()->description().dateRecord(), newDate);
        QVERIFY(fields->dateCard()->shownText().contains(u"08.03.2025 09:15"_s));

        // Tags and a text.
        // The seasons stay in the language of their first use in the run.
        const QString summer = ContentSeasonsList::declarations().at(2);
        // The chip is found by the list's own text, not by a literal, so it matches whatever
        // language the list was built in.
        QTest::mouseClick(LORVANS_UNITY_ID::chipWithText(fields->selector(u"season"_s), summer),
                          Qt::LeftButton);
        fields->taskField()->textEdit()->setFocus();
        // Selecting everything makes the typed text replace the loaded one; the check after saving
        // compares the whole field.
        fields->taskField()->textEdit()->selectAll();
        QTest::keyClicks(fields->taskField()->textEdit(), u"Stops allowed"_s);
        // The place through the picker.
        QTest::mouseClick(fields->placeCard()->button(), Qt::LeftButton);
        AddMap *picker = nullptr;
        QVERIFY(
            waitUntil([&] { return (picker = qobject_cast<AddMap *>(m_root->router()->currentScreen())); }));
        // The address arrives some time after the picker opens. Without this wait street could be
        // empty and the later comparisons would prove nothing.
        QVERIFY(waitUntil([&] { return !picker->state()->addressStr().isEmpty(); }, 10000));
        const QString street = picker->state()->addressStr();
        QTest::mouseClick(picker->findChild<QWidget *>(u"savePlace"_s), Qt::LeftButton);
        // The same form object must come back on top, with the edits made so far. Its state is
        // awaited separately, since the address may reach it later.
        QVERIFY(waitUntil([&] { return m_root->router()->currentScreen() == form; }));
        QVERIFY(waitUntil([&] { return form->state()->description().addressStr() == street; }));

        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        // Closed at once with its message; the page shows the change once the queue sent it.
        QVERIFY(waitUntil([&] { return m_root->router()->currentScreen() == way; }));
        // The expected text comes from S, so the check follows the language in use.
        QVERIFY2(waitUntil([&] { return m_snacks.contains(S::current()->changes_saved()); }),
                 qPrintable(m_snacks.join(u" | "_s)));
        // The queue sends in the background, so the street is polled first; the other fields are
        // then read from a fresh reply.
        QVERIFY(waitUntil([&] { return wayOnServer()[u"street"_s].toString() == street; }, 10000));
        const QJsonObject saved = wayOnServer();
        // Compared only to the minute, leaving the format of the rest open.
        QVERIFY(saved[u"date_record"_s].toString().startsWith(u"2025-03-08T09:15"_s));
        QCOMPARE(saved[u"task"_s].toString(), u"Stops allowed"_s);
        const QStringList tags = LORVANS_UNITY_ID::tagNames(saved);
        // The tag that English does not know must survive the saving along with the new one.
        QVERIFY2(tags.contains(summer) && tags.contains(u"Снег"_s), qPrintable(tags.join(u", "_s)));
        QVERIFY(waitUntil(
            [&] {
                // Looked up on every pass, so the check holds even if the page rebuilds its
                // content.
                const auto *label = way->findChild<QLabel *>(u"street"_s);
                return label && label->text() == street;
            },
            10000));
    }

    // Another user cannot edit: the values do not load and no form is shown.
    void anotherUsersWayDoesNotLoad() {
        const QString stranger = newUser();
        QVERIFY(startAt(u"/index"_s, stranger));
        // Opens the form directly, without the way page and its edit button, so that the refusal
        // has to come from loading.
        openChangePage(m_way);
        ChangePage *form = nullptr;
        QVERIFY(waitUntil(
            [&] {
                // Waits for failed() and not for missing fields, because fields() is also null
                // while loading is still under way.
                return (form = qobject_cast<ChangePage *>(m_root->router()->currentScreen())) &&
                       form->state()->failed();
            },
            10000));
        QVERIFY(!form->fields());
        auto *error = form->findChild<QLabel *>(u"loadError"_s);
        QVERIFY(error && error->isVisible() && !error->text().isEmpty());
        // The way is as it was.
        QCOMPARE(wayOnServer()[u"street"_s].toString(), u"Тверская, 1"_s);
    }
};

LORVANS_TEST_MAIN(ChangeFormTest)
#include "tst_changeform.moc"
