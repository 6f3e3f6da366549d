// The upload form as a user meets it, against the emulator with the real ffmpeg: opened
// from the profile menu, filled by mouse (the picker facility answering with a generated
// clip), the place picked on the map, published; then the way as the emulator holds it.
// Also the form by keyboard alone, files dropped on it, and its rows' heights.

#include "ScreenTest.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "controls/SimpleButton.h"
#include "controls/TextFieldWidget.h"
#include "facilities/FilePicker.h"
#include "generated/S.h"
#include "main/Main.h"
#include "main/Router.h"
#include "media/MediaClips.h"
#include "pages/common/AccountGate.h"
#include "pages/index/Index.h"
#include "pages/place/AddMap.h"
#include "pages/place/AddMapState.h"
#include "pages/profile/Profile.h"
#include "pages/profile/ProfileMenu.h"
#include "pages/profile/widgets/ProfileMenuButton.h"
#include "pages/upload/PostProvider.h"
#include "pages/upload/UploadPage.h"
#include "pages/upload/UploadPageState.h"
#include "pages/upload/widgets/ChoiceChip.h"
#include "pages/upload/widgets/MultiSelectWidget.h"
#include "pages/upload/widgets/SelectDataWidget.h"
#include "pages/upload/widgets/SelectDateTimeWidget.h"
#include "pages/upload/widgets/TwoPositionToggle.h"
#include "pages/upload/widgets/WayDescriptionFields.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace TestSupport;
using namespace Qt::StringLiterals;

namespace {
namespace LORVANS_UNITY_ID {

// Drives the whole application window against the emulator with mouse, key and drop events, then
// checks both the form's state and what the server holds afterwards. Before each test, init
// creates a fresh user and installs a picker that hands out queued answers. openForm then seeds
// the stored values, builds the root widget and walks through the profile menu until the form and
// its fields stand. Answers have to be queued before the click that opens the picker. cleanup
// destroys the window before the base class cleans up.
class AnsweringPicker final : public FilePicker {
public:
    QList<QStringList> answers;
    QCoro::Task<QStringList> pick(Request) override {
        // Each call uses up one answer, so they are queued in the order of the clicks; with none
        // left the result is an empty list.
        co_return answers.isEmpty() ? QStringList() : answers.takeFirst();
    }
};

// Compares the visible text exactly, so the names passed in depend on the form being shown in
// English, which openForm stores as the language. Returns null when no chip bears the text.
ChoiceChip *chipNamed(MultiSelectWidget *selector, const QString &text) {
    for (ChoiceChip *chip : selector->chips())
        if (chip->text() == text)
            return chip;
    return nullptr;
}

// Sends the events to the page itself, with the centre of `over` mapped into page coordinates, so
// the page has to work out from the position which card was hit.
void dropFiles(QWidget *page, QWidget *over, const QStringList &paths) {
    auto *data = new QMimeData;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    const QPointF at = over->mapTo(page, over->rect().center());
    // A drop is preceded by a drag enter, as on a real desktop; both carry the same data and the
    // copy action.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page, &enter);
    QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page, &drop);
    // The events do not own the mime data, and sendEvent returns only after delivery, so it can be
    // deleted here and no sooner.
    delete data;
}

} // namespace LORVANS_UNITY_ID
} // namespace

class UploadFormTest : public ScreenTest {
    Q_OBJECT

public:
    UploadFormTest()
        : ScreenTest({.server = Server::Emulator}) {}

private:
    // Holds the generated clips and the queue's work folder for the whole run, and removes them
    // with the test object.
    QTemporaryDir m_files;
    QString m_token;
    std::unique_ptr<Main> m_root;
    // Not owning: init moves the picker into Facilities and keeps this pointer to queue answers.
    LORVANS_UNITY_ID::AnsweringPicker *m_picker = nullptr;
    int m_serial = 0;

    QString file(const QString &name) const { return m_files.filePath(name); }
    // Null when there is no window or another screen is on top, which is also how a test sees that
    // the form has closed.
    UploadPage *page() const {
        return m_root ? qobject_cast<UploadPage *>(m_root->router()->currentScreen()) : nullptr;
    }

    // The form opened from the profile menu's entry, its formats loaded.
    UploadPage *openForm(int width = 1280, int height = 720) {
        // The store goes in before Main is built and started, so the start can find the token of
        // the user made in init.
        installRecordingStore(
            {{u"token"_s, m_token}, {u"read_rules"_s, u"true"_s}, {u"language_code"_s, u"en"_s}});
        m_root = std::make_unique<Main>();
        // Set before the start, so no job can run with other options; the work folder lies inside
        // the test's own temporary folder.
        m_root->uploads()->setOptions({std::chrono::milliseconds(1), std::chrono::milliseconds(1),
                                       std::chrono::milliseconds(20000), m_files.filePath(u"work/"_s)});
        m_root->resize(width, height);
        m_root->show();
        m_root->start(u"/index"_s);
        if (!waitUntil([&] { return m_root->started(); }))
            return nullptr;
        auto *index = qobject_cast<Index *>(m_root->router()->currentScreen());
        if (!index)
            return nullptr;
        // The number has to select the profile module: with another one the cast below gives null
        // and openForm returns null.
        index->select(4);
        auto *profile = qobject_cast<Profile *>(index->currentModule());
        ProfileMenu *menu = nullptr;
        // The gate may not show the menu at once, so its current widget is cast anew on each poll
        // and kept once it is a ProfileMenu.
        if (!profile ||
            !waitUntil([&] { return (menu = qobject_cast<ProfileMenu *>(profile->gate()->current())); },
                       10000))
            return nullptr;
        auto *entry = menu->findChild<ProfileMenuButton *>(u"addWay"_s);
        if (!entry)
            return nullptr;
        QTest::mouseClick(entry, Qt::LeftButton);
        UploadPage *form = nullptr;
        // The result of the wait is not used; the return below tests the pointer and its fields
        // again, so a form that never came gives null.
        waitUntil(
            [&] {
                return (form = page()) && form->state()->phase() == UploadPageState::Phase::Shown &&
                       form->fields();
            },
            10000);
        return form && form->fields() ? form : nullptr;
    }

private slots:
    void initTestCase() {
        // This slot hides the base class's one of the same name, so the base set-up has to be
        // called by hand; the same goes for init and cleanup.
        ScreenTest::initTestCase();
        QVERIFY(m_files.isValid());
        // The length of 2.0 seconds comes back as "00:02" in the feed, and the name carries the
        // recording date that the form reads.
        QVERIFY(MediaClips::makeVideo(file(u"drive 2024-05-17 14.30.12.mp4"_s), 2.0, true, 160, 120));
        QVERIFY(MediaClips::makeVideo(file(u"raw one.mov"_s), 0.5));
        QVERIFY(MediaClips::makeVideo(file(u"raw two.mov"_s), 0.5));
        QVERIFY(MediaClips::makeVideo(file(u"raw three.mov"_s), 0.5));
    }
    void init() {
        ScreenTest::init();
        // The serial keeps names apart within a run, the clock part between runs: the second test
        // at a time ending in 12345 gets "form2x12345".
        const QString name = u"form%1x%2"_s.arg(++m_serial).arg(QDateTime::currentMSecsSinceEpoch() % 100000);
        m_token = m_emulator.createUser(QJsonObject{{u"username"_s, name},
                                                    {u"password"_s, QString(u"pw-"_s + name)},
                                                    {u"name"_s, QString(u"Form "_s + name)}});
        QVERIFY(!m_token.isEmpty());
        auto picker = std::make_unique<LORVANS_UNITY_ID::AnsweringPicker>();
        // Taken before the move, which leaves the unique_ptr empty.
        m_picker = picker.get();
        Facilities::setFilePicker(std::move(picker));
    }
    void cleanup() {
        // The window goes first, while what the base class set up for it still stands.
        m_root.reset();
        ScreenTest::cleanup();
    }

    void publishingThroughTheFormEndsInTheFeed() {
        UploadPage *form = openForm();
        QVERIFY(form);
        // The first click gets the single clip, the second the two raw files.
        m_picker->answers = {{file(u"drive 2024-05-17 14.30.12.mp4"_s)},
                             {file(u"raw one.mov"_s), file(u"raw two.mov"_s)}};
        QTest::mouseClick(form->previewCard()->button(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !form->state()->previewPath().isEmpty(); }));
        // The date comes from the file's name.
        QCOMPARE(form->state()->description().dateRecord(), QDateTime(QDate(2024, 5, 17), QTime(14, 30, 12)));
        QTest::mouseClick(form->rawCard()->button(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return form->state()->raws().size() == 2; }));
        // With the preview not used as the raw file, the card shows the number of files in
        // brackets.
        QCOMPARE(form->state()->rawChoiceText(), u"[2]"_s);

        QTest::mouseClick(LORVANS_UNITY_ID::chipNamed(form->fields()->selector(u"sType"_s), u"Video"_s),
                          Qt::LeftButton);
        QTest::mouseClick(LORVANS_UNITY_ID::chipNamed(form->fields()->selector(u"season"_s), u"Winter"_s),
                          Qt::LeftButton);
        QTest::mouseClick(LORVANS_UNITY_ID::chipNamed(form->fields()->selector(u"season"_s), u"Spring"_s),
                          Qt::LeftButton);
        // The second chip did not replace the first: a season can hold several values.
        QCOMPARE(form->state()->description().tags(u"season"_s), (QStringList{u"Winter"_s, u"Spring"_s}));

        // The place, through the place picker and its Save.
        QTest::mouseClick(form->fields()->placeCard()->button(), Qt::LeftButton);
        AddMap *picker = nullptr;
        // The place picker is a screen of the same router, so it is found as the current screen
        // and not as a child of the form.
        QVERIFY(
            waitUntil([&] { return (picker = qobject_cast<AddMap *>(m_root->router()->currentScreen())); }));
        auto *save = picker->findChild<QWidget *>(u"savePlace"_s);
        QVERIFY(save);
        // Saved once the address of the point under the pin is known.
        QVERIFY(waitUntil([&] { return !picker->state()->addressStr().isEmpty(); }, 10000));
        QTest::mouseClick(save, Qt::LeftButton);
        // Compared by pointer: the very same form has to come back, with what was already filled
        // in.
        QVERIFY(waitUntil([&] { return m_root->router()->currentScreen() == form; }));
        QVERIFY(waitUntil([&] { return !form->state()->description().addressStr().isEmpty(); }));
        QVERIFY(form->state()->description().geo().has_value());
        // Copied now, because the form and its state are gone by the time the server's answer is
        // compared.
        const QString street = form->state()->description().addressStr();

        // The spy has to exist before the click, or a job that ended early would go unseen.
        QSignalSpy ended(m_root->uploads(), &PostProvider::jobEnded);
        QTest::mouseClick(form->uploadButton(), Qt::LeftButton);
        // The form closes and the upload runs on with its row above the feed.
        QVERIFY(waitUntil([&] { return !page(); }, 30000));
        QVERIFY(waitUntil([&] { return !ended.isEmpty(); }, 120000));
        // The second argument of the signal tells whether the job succeeded; an ended job alone
        // would not be enough.
        QVERIFY(ended.first().at(1).toBool());

        const QJsonArray feed =
            m_emulator.call("GET", u"/api/way/all?page=1&type=-1"_s, {}, m_token).body[u"data"_s].toArray();
        QVERIFY(!feed.isEmpty());
        // The first entry of the first page is taken as the way just published; the date, street
        // and tags checked below confirm it.
        const QJsonObject first = feed.first().toObject();
        QVERIFY(!first[u"poster"_s][u"poster_500"_s].toString().isEmpty());
        QCOMPARE(first[u"time"_s].toString(), u"00:02"_s);
        const QJsonObject way =
            m_emulator.call("GET", u"/api/way/get?id="_s + first[u"uuid"_s].toString(), {}, m_token)
                .body[u"data"_s]
                .toObject();
        // Only the beginning is compared, so whatever follows the seconds does not matter.
        QVERIFY(way[u"date_record"_s].toString().startsWith(u"2024-05-17T14:30:12"_s));
        QCOMPARE(way[u"street"_s].toString(), street);
        QStringList tags;
        for (const QJsonValue &tag : way[u"tags"_s].toArray())
            tags << tag[u"name"_s].toString();
        // The tags of the different groups arrive in one list, so the test asks for the two it
        // chose and not for an exact list.
        QVERIFY2(tags.contains(u"Winter"_s) && tags.contains(u"Spring"_s), qPrintable(tags.join(u", "_s)));
        QCOMPARE(way[u"typeContent"_s][u"name"_s].toString(), u"Video"_s);
    }

    // Tab from the first control reaches every control of the form top to bottom, once each,
    // ending on Upload; Space works the toggles and chips, Enter the buttons.
    void theFormIsUsableByKeyboardAlone() {
        UploadPage *form = openForm();
        QVERIFY(form);
        // Without an active window the application has no focus widget, and the Tab presses would
        // have no target.
        m_root->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_root.get()));
        form->saveToggle()->setFocus(Qt::TabFocusReason);
        QList<QWidget *> visited{QApplication::focusWidget()};
        // The limit of 200 presses ends the loop when the focus never gets to Upload; the
        // comparison after it then fails.
        for (int press = 0; press < 200 && QApplication::focusWidget() != form->uploadButton(); ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *now = QApplication::focusWidget();
            // Also catches focus that is stuck, since the same widget would then turn up a second
            // time.
            QVERIFY2(!visited.contains(now), qPrintable(now ? now->objectName() : u"none"_s));
            visited << now;
        }
        QCOMPARE(QApplication::focusWidget(), form->uploadButton());
        // Top to bottom: each control stands no higher than the one before it on the form.
        QWidget *content = form->findChild<QScrollArea *>(u"uploadForm"_s)->widget();
        // Starts below zero so that a first control at the very top passes; controls side by side
        // share a top, hence "not less" instead of "greater".
        int lastTop = -1;
        for (QWidget *w : std::as_const(visited)) {
            // Measured against the scrolled content and not the window, because scrolling to a
            // focused control would shift window positions.
            const int top = w->mapTo(content, QPoint(0, 0)).y();
            QVERIFY2(top >= lastTop, qPrintable(w->objectName() + u" "_s + QString::number(top)));
            lastTop = top;
        }
        const auto reached = [&](QWidget *w) { return visited.contains(w); };
        QVERIFY(reached(form->rawToggle()));
        QVERIFY(reached(form->previewCard()->button()) && reached(form->rawCard()->button()));
        QVERIFY(reached(form->fields()->dateCard()->button()) &&
                reached(form->fields()->placeCard()->button()));
        // The first chip stands for its group: reaching it shows that Tab enters the selector.
        for (const QString &key : WayDescription::tagKeys())
            QVERIFY2(reached(form->fields()->selector(key)->chips().first()), qPrintable(key));
        // The focus lands on the inner text edit, not on the field widget around it.
        QVERIFY(reached(form->fields()->taskField()->textEdit()));

        // Space on a toggle and on a chip, Enter on the preview's button.
        form->rawToggle()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(form->rawToggle(), Qt::Key_Space);
        QCOMPARE(form->state()->previewIsRaw(), 1);
        ChoiceChip *video = LORVANS_UNITY_ID::chipNamed(form->fields()->selector(u"sType"_s), u"Video"_s);
        video->setFocus(Qt::TabFocusReason);
        QTest::keyClick(video, Qt::Key_Space);
        QCOMPARE(form->state()->description().tags(u"sType"_s), QStringList{u"Video"_s});
        m_picker->answers = {{file(u"raw one.mov"_s)}};
        form->previewCard()->button()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(form->previewCard()->button(), Qt::Key_Return);
        QVERIFY(waitUntil([&] { return form->state()->previewName() == u"raw one.mov"_s; }));
        // The raw toggle was switched on above, so the one picked preview is the raw file too, and
        // the card names it instead of counting.
        QCOMPARE(form->state()->rawChoiceText(), u"[raw one.mov]"_s);
    }

    // One file dropped on the form is the preview; three are the raw files; one dropped on
    // the raw files' card is a raw file.
    void droppedFilesArePicked() {
        UploadPage *form = openForm();
        QVERIFY(form);
        // The date card is neither of the two file cards, so this counts as a drop on the form as
        // a whole.
        LORVANS_UNITY_ID::dropFiles(form, form->fields()->dateCard(),
                                    {file(u"drive 2024-05-17 14.30.12.mp4"_s)});
        QCOMPARE(form->state()->previewName(), u"drive 2024-05-17 14.30.12.mp4"_s);
        QVERIFY(form->state()->description().dateRecord().has_value());
        LORVANS_UNITY_ID::dropFiles(
            form, form->fields()->dateCard(),
            {file(u"raw one.mov"_s), file(u"raw two.mov"_s), file(u"raw three.mov"_s)});
        QCOMPARE(form->state()->rawChoiceText(), u"[3]"_s);
        LORVANS_UNITY_ID::dropFiles(form, form->rawCard(), {file(u"raw two.mov"_s)});
        // The drop replaced the three earlier files and was not added to them.
        QCOMPARE(form->state()->raws(), QStringList{file(u"raw two.mov"_s)});
        QCOMPARE(form->state()->previewName(), u"drive 2024-05-17 14.30.12.mp4"_s);
    }

    // The rows keep their own heights at any width: nothing stretches into slack.
    void rowsKeepTheirHeights_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1280;
        QTest::newRow("narrow") << 500;
    }
    void rowsKeepTheirHeights() {
        QFETCH(int, width);
        UploadPage *form = openForm(width, 900);
        QVERIFY(form);
        // Heights mean something only after the layout has run, and a height above zero shows that
        // it has.
        QVERIFY(waitUntil([&] { return form->fields()->taskField()->height() > 0; }));
        TextFieldWidget *task = form->fields()->taskField();
        QCOMPARE(task->height(), task->sizeHint().height());
        MultiSelectWidget *place = form->fields()->selector(u"place"_s);
        // The selector's height depends on the width it was given, so it is compared with the
        // height for that width, not with a fixed hint.
        QCOMPARE(place->height(), place->heightForWidth(place->width()));
        // The form is no wider than the window: nothing is cut at the right.
        QVERIFY(form->uploadButton()->mapTo(m_root.get(), QPoint(form->uploadButton()->width(), 0)).x() <=
                width);
    }
};

// The .moc include has to stay below the class: Q_OBJECT in a .cpp file needs its generated code
// compiled in the same unit.
LORVANS_TEST_MAIN(UploadFormTest)
#include "tst_uploadform.moc"
