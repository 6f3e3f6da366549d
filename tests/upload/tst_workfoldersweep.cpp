// Start-up removes the working files a crashed run left, and never those of a run that
// is still working: another instance's (its claim lock is held) or this process's own.

#include "TestMain.h"
#include "main/Main.h"
#include "mediatools/WorkingFolder.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

bool sweepWrite(const QString &path, const QByteArray &bytes = "left over") {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A claim lock such as a run leaves when it crashes: written as a lock of this process's,
// with the number of a process that is gone.
bool sweepDeadClaim(const QString &folder) {
    QProcess child;
    child.start(u"true"_s, {});
    if (!child.waitForStarted(10000))
        return false;
    const qint64 pid = child.processId();
    if (!child.waitForFinished(10000))
        return false;
    const QString model = folder + u"/model.lock"_s;
    QByteArray contents;
    {
        QLockFile live(model);
        if (!live.tryLock(0))
            return false;
        QFile read(model);
        if (!read.open(QIODevice::ReadOnly))
            return false;
        contents = read.readAll();
    }
    QList<QByteArray> lines = contents.split('\n');
    lines[0] = QByteArray::number(pid);
    QFile lock(folder + u"/.run-dead.lock"_s);
    return lock.open(QIODevice::WriteOnly) && lock.write(lines.join('\n')) > 0;
}

QStringList sweepLeft(const QString &folder) {
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

} // namespace

class WorkFolderSweepTest : public QObject {
    Q_OBJECT

private slots:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    // Stale working files of a crashed run go (whatever their names); the folder, the
    // run's own claim and a subfolder stay.
    void crashLeftoversGo_data() {
        QTest::addColumn<bool>("deadClaim");
        QTest::newRow("no claim left") << false;
        QTest::newRow("a crashed run's claim") << true;
    }
    void crashLeftoversGo() {
        QFETCH(bool, deadClaim);
        const QString folder = m_dir->filePath(u"work"_s);
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(sweepWrite(folder + u"/5d1c.webm"_s));
        QVERIFY(sweepWrite(folder + u"/5d1c.webp"_s));
        QVERIFY(sweepWrite(folder + u"/watermark.png"_s));
        QVERIFY(sweepWrite(folder + u"/.hidden partial"_s));
        QVERIFY(QDir().mkdir(folder + u"/nested"_s));
        if (deadClaim)
            QVERIFY(sweepDeadClaim(folder));

        QCOMPARE(WorkingFolder::sweep(folder), 4);
        const QStringList left = sweepLeft(folder);
        QCOMPARE(left.size(), 1);
        QVERIFY(left.first().startsWith(u".run-"_s));
        QVERIFY(QFileInfo(folder + u"/nested"_s).isDir());
        // Only at start-up: later files belong to this run's jobs.
        QVERIFY(sweepWrite(folder + u"/job.webm"_s));
        QCOMPARE(WorkingFolder::sweep(folder), 0);
        QVERIFY(QFile::exists(folder + u"/job.webm"_s));
    }

    // Another instance's files stay while it runs, and so does its claim.
    void aLivingInstanceKeepsItsFiles() {
        const QString folder = m_dir->filePath(u"shared"_s);
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(sweepWrite(folder + u"/other.webm"_s));
        QLockFile other(folder + u"/.run-other.lock"_s);
        other.setStaleLockTime(0);
        QVERIFY(other.tryLock(0));
        QCOMPARE(WorkingFolder::sweep(folder), 0);
        QVERIFY(QFile::exists(folder + u"/other.webm"_s));
        QVERIFY(QFile::exists(folder + u"/.run-other.lock"_s));
    }

    // A folder this process's runner already uses is never swept: its job may be running.
    void aFolderInUseHereIsKept() {
        const QString folder = m_dir->filePath(u"used"_s);
        QVERIFY(WorkingFolder::ensure(folder));
        QVERIFY(sweepWrite(folder + u"/running.webm"_s));
        QCOMPARE(WorkingFolder::sweep(folder), 0);
        QVERIFY(QFile::exists(folder + u"/running.webm"_s));
    }

    // A missing folder or a link in its place is left alone.
    void nothingToSweep() {
        QCOMPARE(WorkingFolder::sweep(m_dir->filePath(u"missing"_s)), 0);
        const QString target = m_dir->filePath(u"target"_s);
        QVERIFY(QDir().mkdir(target));
        QVERIFY(sweepWrite(target + u"/keep.webm"_s));
        QVERIFY(QFile::link(target, m_dir->filePath(u"link"_s)));
        QCOMPARE(WorkingFolder::sweep(m_dir->filePath(u"link"_s)), 0);
        QVERIFY(QFile::exists(target + u"/keep.webm"_s));
    }

    // The application root sweeps the per-user working folder once it has painted its first
    // frame, which does not wait for it.
    void theRootSweepsAfterItsFirstFrame() {
        const QByteArray before = qgetenv("TMPDIR");
        qputenv("TMPDIR", m_dir->path().toUtf8());
        const QString folder = WorkingFolder::path();
        QVERIFY(folder.startsWith(m_dir->path()));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(sweepWrite(folder + u"crashed.webm"_s));
        {
            Main root;
            QCoreApplication::processEvents();
            QVERIFY(QFile::exists(folder + u"crashed.webm"_s));
            root.resize(400, 300);
            root.show();
            QTRY_VERIFY(!QFile::exists(folder + u"crashed.webm"_s));
        }
        if (before.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", before);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

LORVANS_TEST_MAIN(WorkFolderSweepTest)
#include "tst_workfoldersweep.moc"
