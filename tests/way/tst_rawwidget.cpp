// The author's raw files block: one bar per file; a click hands the file's folder to the
// file explorer facility as it is, says when the folder is gone or the explorer failed,
// does nothing for an unknown path; a described file opens its description.

#include "TestMain.h"
#include "WayTestSupport.h"
#include "facilities/FileExplorer.h"
#include "pages/shop/OpenInfoRawFilePage.h"
#include "pages/way/widgets/RawWidget.h"

#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace TestSupport;
using namespace Qt::StringLiterals;

namespace {
namespace LORVANS_UNITY_ID {

// Records the folders it is asked to show; answers with the failure it was given.
struct RecordingExplorer final : FileExplorer {
    QStringList *folders;
    QString failure;
    RecordingExplorer(QStringList *into, QString fails)
        : folders(into)
        , failure(std::move(fails)) {}
    QCoro::Task<QString> openFolder(QString folder) override {
        folders->append(folder);
        co_return failure;
    }
};

RawData rawRecord(const QString &link, const QJsonValue &info = QJsonValue()) {
    return RawData::fromJson(
               QJsonObject{
                   {u"uuid"_s, u"r1"_s}, {u"info"_s, info}, {u"size"_s, 1.5}, {u"local_link"_s, link}})
        .value();
}

} // namespace LORVANS_UNITY_ID
} // namespace

class RawWidgetTest : public QObject {
    Q_OBJECT

    QStringList m_folders;
    QTemporaryDir m_dir;

    void useExplorer(const QString &failure = {}) {
        m_folders.clear();
        Facilities::setFileExplorer(
            std::make_unique<LORVANS_UNITY_ID::RecordingExplorer>(&m_folders, failure));
    }

private slots:
    void initTestCase() {
        S::load(u"en"_s);
        QVERIFY(QDir(m_dir.path()).mkpath(u"drive 1; rm -rf ~/Проезд"_s));
    }
    void cleanup() { Facilities::setFileExplorer(nullptr); }

    void oneBarPerFileInOrder() {
        const QString link = m_dir.filePath(u"a.mov"_s);
        RawWidget block(
            {LORVANS_UNITY_ID::rawRecord(link), LORVANS_UNITY_ID::rawRecord(u"-"_s, u"About it"_s)});
        QCOMPARE(block.objectName(), u"rawFilesBlock"_s);
        QCOMPARE(block.findChild<QLabel *>(u"rawTitle"_s)->text(), u"RAW:"_s);
        QCOMPARE(block.buttons().size(), 2);
        QCOMPARE(block.buttons().at(0)->textButton()->text(), link);
        QCOMPARE(block.buttons().at(0)->height(), RawButton::kHeight);
        QVERIFY(!block.buttons().at(0)->infoButton());
        QVERIFY(block.buttons().at(1)->infoButton());
    }

    // The folder goes to the explorer as one path, whatever it holds; a missing folder and a
    // failing explorer are told; "-" does nothing.
    void clickShowsTheFolder() {
        WayTest::App app;
        S::load(u"en"_s); // the root starts in its default language
        QStringList told;
        connect(app.root->snackBarHost(), &SnackBarHost::queued, this,
                [&told](const QString &text) { told.append(text); });
        const QString folder = m_dir.filePath(u"drive 1; rm -rf ~/Проезд"_s);
        const QString gone = m_dir.filePath(u"moved away"_s);
        RawWidget block({LORVANS_UNITY_ID::rawRecord(folder + u"/clip \"1\".mov"_s),
                         LORVANS_UNITY_ID::rawRecord(gone + u"/clip.mov"_s),
                         LORVANS_UNITY_ID::rawRecord(u"-"_s)});
        useExplorer();
        block.buttons().at(0)->textButton()->click();
        QVERIFY(waitUntil([&] { return !m_folders.isEmpty(); }));
        QCOMPARE(m_folders, QStringList{folder});

        block.buttons().at(1)->textButton()->click();
        QVERIFY(waitUntil([&] { return told.contains(u"Path not exist: "_s + gone); }));
        block.buttons().at(2)->textButton()->click();
        useExplorer(u"no file manager"_s);
        block.buttons().at(0)->textButton()->click();
        QVERIFY(waitUntil([&] { return !m_folders.isEmpty(); }));
        QVERIFY(waitUntil([&] { return told.contains(u"Error opening folder: no file manager"_s); }));
        QCOMPARE(m_folders, QStringList{folder});
        // The unknown path told nothing and asked the explorer nothing.
        QCOMPARE(told.size(), 2);
    }

    void infoOpensTheDescription() {
        WayTest::App app({{u"language_code"_s, u"en"_s}});
        app.root->start(u"/"_s);
        QVERIFY(waitUntil([&] { return app.root->started(); }));
        RawWidget block({LORVANS_UNITY_ID::rawRecord(u"-"_s, u"codec: h264\nsize: 4K"_s)});
        block.buttons().first()->infoButton()->click();
        OpenInfoRawFilePage *page = nullptr;
        QVERIFY(waitUntil(
            [&] { return (page = qobject_cast<OpenInfoRawFilePage *>(app.router()->currentScreen())); }));
        QCOMPARE(page->findChild<QLabel *>(u"rawInfoText"_s)->text(), u"codec: h264\nsize: 4K"_s);
    }
};

LORVANS_TEST_MAIN(RawWidgetTest)
#include "tst_rawwidget.moc"
