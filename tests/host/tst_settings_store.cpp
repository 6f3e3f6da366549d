// The desktop settings store: the token in a real Secret Service, the other
// keys in a per-user file, and what happens when either is not usable.

#include "TestMain.h"
#include "plugins/KeychainSettingsStore.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Drives the settings store against a real Secret Service and real files, with readKey and
// writeKey turning its coroutines into blocking calls. A restart is played by opening a second
// store with the same service name and path: what it reads must come from the vault or the file,
// not from the first store's memory. The case without a vault needs a different bus address, so it
// starts this executable as a child, and LORVANS_STORE_CHILD decides which cases skip themselves.
// The cases share one service name, so those that leave a token in the vault delete it before they
// end.
std::optional<QString> readKey(KeychainSettingsStore &s, const QString &key) {
    return QCoro::waitFor(s.read(key));
}
// A nullopt value removes the key. The call returns only when the write has completed, so a store
// opened next can rely on it.
void writeKey(KeychainSettingsStore &s, const QString &key, std::optional<QString> value) {
    QCoro::waitFor(s.write(key, std::move(value)));
}
// A file that cannot be opened gives the same empty result as an empty one, so a check that some
// text is absent also holds when no file was written.
QByteArray fileText(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// Only the variable's presence counts, not its value.
bool childMode() {
    return qEnvironmentVariableIsSet("LORVANS_STORE_CHILD");
}
} // namespace

// The temporary directory serves the whole run and is removed with this object, so cases keep
// apart by file name. A child process builds its own directory and service name, which is why it
// gets its file path through the environment.
class SettingsStoreTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // A service name of its own, so runs never see each other's secrets.
    QString m_service = u"lorvans-test-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);

    QString file(const QString &name = u"settings.json"_s) const { return m_dir.filePath(name); }

private slots:
    void initTestCase() {
        if (childMode())
            return;
        // A failure here makes QtTest skip every case, which gives one clear message instead of a
        // row of vault errors.
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QFAIL("needs a D-Bus session with gnome-keyring: run it through scripts/test");
    }

    void tokenLivesInTheVaultAcrossRestarts() {
        if (childMode())
            QSKIP("parent-only case");
        const QString secret = u"tok-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
        {
            KeychainSettingsStore store(m_service, file());
            // The service name is new in this run, so the vault cannot hold a token for it yet.
            QCOMPARE(readKey(store, u"token"_s), std::nullopt);
            writeKey(store, u"token"_s, secret);
            QCOMPARE(readKey(store, u"token"_s), secret);
            // Asked after the operations: the value came back through the vault and not through
            // the in-memory fallback, which would have passed the read as well.
            QVERIFY(!store.vaultUnavailable());
        }
        QVERIFY(!fileText(file()).contains(secret.toUtf8()));
        {
            KeychainSettingsStore restarted(m_service, file());
            QCOMPARE(readKey(restarted, u"token"_s), secret);
            // Removal gets its own restart: the third store must find nothing, so deleting has to
            // reach the vault and not just this object.
            writeKey(restarted, u"token"_s, std::nullopt);
        }
        KeychainSettingsStore again(m_service, file());
        QCOMPARE(readKey(again, u"token"_s), std::nullopt);
    }

    void plainKeysPersistInTheFile() {
        if (childMode())
            QSKIP("parent-only case");
        const QString path = file(u"plain.json"_s);
        {
            KeychainSettingsStore store(m_service, path);
            QCOMPARE(readKey(store, u"read_rules"_s), std::nullopt);
            writeKey(store, u"read_rules"_s, u"true"_s);
            writeKey(store, u"language_code"_s, u"en"_s);
            writeKey(store, u"project_id"_s, u"4"_s);
            // Written and then removed, so the restarted store shows that removal reaches the file
            // too and the old "4" does not return.
            writeKey(store, u"project_id"_s, std::nullopt);
            QCOMPARE(readKey(store, u"language_code"_s), u"en"_s);
        }
        KeychainSettingsStore restarted(m_service, path);
        QCOMPARE(readKey(restarted, u"read_rules"_s), u"true"_s);
        QCOMPARE(readKey(restarted, u"language_code"_s), u"en"_s);
        QCOMPARE(readKey(restarted, u"project_id"_s), std::nullopt);
        // The settings are private to the user: neither the group nor others may read the file.
        QVERIFY(!(QFile::permissions(path) & (QFileDevice::ReadOther | QFileDevice::ReadGroup)));
    }

    void readRightAfterAnUnawaitedWriteSeesIt() {
        if (childMode())
            QSKIP("parent-only case");
        KeychainSettingsStore store(m_service, file(u"race.json"_s));
        // The write has started but is not awaited. The read below must already give the new value
        // and not whatever the vault held before.
        auto pending = store.write(u"token"_s, u"newest"_s);
        QCOMPARE(readKey(store, u"token"_s), u"newest"_s);
        // Awaited before the token is removed; a write still under way could otherwise land after
        // the removal and bring the token back.
        QCoro::waitFor(std::move(pending));
        writeKey(store, u"token"_s, std::nullopt);
    }

    // The window closed (and the store went) while the vault was still answering: the
    // waiting read and write end quietly instead of touching the store that is gone.
    void vaultAnswersAfterTheStoreIsGone() {
        if (childMode())
            QSKIP("parent-only case");
        {
            KeychainSettingsStore store(m_service, file(u"gone.json"_s));
            // Gives the vault a known older value, so the last read can tell whether the late
            // write arrived ("late") or was lost ("kept").
            writeKey(store, u"token"_s, u"kept"_s);
        }
        // Held by pointer so that it can be destroyed in mid-case, while both operations are still
        // waiting for the vault.
        auto store = std::make_unique<KeychainSettingsStore>(m_service, file(u"gone.json"_s));
        auto read = store->read(u"token"_s);
        auto write = store->write(u"token"_s, u"late"_s);
        store.reset();
        // The vault does hold a token, yet the read gives nullopt: an answer that comes after the
        // store is gone is dropped.
        QCOMPARE(QCoro::waitFor(std::move(read)), std::nullopt);
        QCoro::waitFor(std::move(write));
        // The write had reached the vault before the store went.
        KeychainSettingsStore again(m_service, file(u"gone.json"_s));
        QCOMPARE(readKey(again, u"token"_s), u"late"_s);
        writeKey(again, u"token"_s, std::nullopt);
    }

    void unusableFilesReadAsEmpty_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expectedRules"); // "<absent>" when none
        QTest::newRow("garbage") << QByteArray("\x01\x02 not json {") << u"<absent>"_s;
        QTest::newRow("empty") << QByteArray() << u"<absent>"_s;
        QTest::newRow("array") << QByteArray("[1, 2]") << u"<absent>"_s;
        QTest::newRow("truncated") << QByteArray("{\"read_rules\": \"tr") << u"<absent>"_s;
        // Only strings count as values; the number 5 is treated as an absent key and not turned
        // into "5".
        QTest::newRow("number value ignored") << QByteArray("{\"read_rules\": 5}") << u"<absent>"_s;
        QTest::newRow("valid") << QByteArray("{\"read_rules\": \"true\"}") << u"true"_s;
        // The vault is the only source for the token. One found in the file is passed over, while
        // the other keys beside it are still read.
        QTest::newRow("token in file ignored")
            << QByteArray("{\"token\": \"leaked\", \"read_rules\": \"true\"}") << u"true"_s;
    }
    void unusableFilesReadAsEmpty() {
        if (childMode())
            QSKIP("parent-only case");
        QFETCH(QByteArray, content);
        QFETCH(QString, expectedRules);
        // Each row gets a file of its own, named after its tag: "number value ignored" becomes
        // corrupt-number_value_ignored.json.
        const QString path =
            file(u"corrupt-"_s + QString::fromUtf8(QTest::currentDataTag()).replace(u' ', u'_') + u".json"_s);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        KeychainSettingsStore store(m_service, path);
        const auto rules = readKey(store, u"read_rules"_s);
        QCOMPARE(rules.value_or(u"<absent>"_s), expectedRules);
        QVERIFY(readKey(store, u"token"_s) != u"leaked"_s);
        // Bad content must not block later writes: the file is replaced with a good one, which the
        // restarted store then reads.
        writeKey(store, u"language_code"_s, u"ru"_s);
        KeychainSettingsStore restarted(m_service, path);
        QCOMPARE(readKey(restarted, u"language_code"_s), u"ru"_s);
    }

    void directoryInPlaceOfTheFile() {
        if (childMode())
            QSKIP("parent-only case");
        const QString path = file(u"is-a-dir"_s);
        // A directory at the file's path makes both reading and writing fail, whatever rights the
        // user running the test has.
        QVERIFY(QDir().mkpath(path));
        KeychainSettingsStore store(m_service, path);
        QCOMPARE(readKey(store, u"read_rules"_s), std::nullopt);
        writeKey(store, u"read_rules"_s, u"true"_s); // cannot persist, must not crash
        // Asked of the same store, since only its memory can hold the value; a restarted one would
        // find nothing.
        QCOMPARE(readKey(store, u"read_rules"_s), u"true"_s);
    }

    // The folder and the file are owner-only from the moment they exist: nothing is created
    // with the default mode and narrowed afterwards (inotify would see that change of mode).
    void folderAndFileAreOwnerOnlyFromTheStart() {
        if (childMode())
            QSKIP("parent-only case");
        const QString folder = m_dir.filePath(u"config/lorvans"_s);
        const QString path = folder + u"/settings.json"_s;
        // Only the parent is made here. The store has to create the lorvans folder itself, which
        // is the step being watched.
        QVERIFY(QDir().mkpath(m_dir.filePath(u"config"_s)));
        // Non-blocking, so the loop below ends when the queue is empty instead of waiting for
        // another event.
        const int watch = inotify_init1(IN_NONBLOCK);
        QVERIFY(watch >= 0);
        const auto closeWatch = qScopeGuard([watch] { ::close(watch); });
        // A watch on a directory also reports its direct entries, so a later chmod of the new
        // folder shows up as IN_ATTRIB with the folder's name. It must be in place before the
        // store's first write.
        QVERIFY(inotify_add_watch(watch, QFile::encodeName(m_dir.filePath(u"config"_s)).constData(),
                                  IN_CREATE | IN_ATTRIB) >= 0);
        KeychainSettingsStore store(m_service, path);
        writeKey(store, u"read_rules"_s, u"true"_s);
        // Watch the new folder too, then write again: the second write replaces the file.
        QVERIFY(inotify_add_watch(watch, QFile::encodeName(folder).constData(), IN_CREATE | IN_ATTRIB) >= 0);
        writeKey(store, u"language_code"_s, u"en"_s);

        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(folder).constData(), &info), 0);
        // The mask keeps the permission bits and leaves out the file type that st_mode also
        // carries.
        QCOMPARE(info.st_mode & 0777, mode_t(0700));
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, mode_t(0600));
        QStringList changedModes;
        // The events are read in place through a cast pointer, so the buffer needs the alignment
        // of inotify_event.
        alignas(inotify_event) char buffer[8192];
        ssize_t n;
        // One read may return several events. With the queue empty it gives -1, which ends the
        // loop.
        while ((n = ::read(watch, buffer, sizeof buffer)) > 0) {
            for (char *p = buffer; p < buffer + n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(p);
                // Creation events are skipped. A length of 0 means the watched directory itself
                // changed; it adds an empty name, which still makes the list non-empty and fails
                // the case.
                if (event->mask & IN_ATTRIB)
                    changedModes << QString::fromLocal8Bit(event->len ? event->name : "");
                // Records vary in length, and len already includes the padding after the name.
                // With a 16-byte header and a len of 16 the next record starts 32 bytes on.
                p += sizeof(inotify_event) + event->len;
            }
        }
        QVERIFY2(changedModes.isEmpty(), qPrintable(changedModes.join(u", "_s)));
        // No temporary file left behind.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{u"settings.json"_s});
        KeychainSettingsStore restarted(m_service, path);
        QCOMPARE(readKey(restarted, u"language_code"_s), u"en"_s);
    }

    void withoutAVaultTheTokenStaysInMemory() {
        if (childMode())
            QSKIP("runs in the parent");
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"LORVANS_STORE_CHILD"_s, u"1"_s);
        // The child's path is chosen here so that the parent can inspect the file after the child
        // has ended.
        env.insert(u"LORVANS_STORE_FILE"_s, file(u"novault.json"_s));
        env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path=/nonexistent/bus"_s);
        // D-Bus can find or launch a session bus through the X display, which would get round the
        // dead address above.
        env.remove(u"DISPLAY"_s);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    TestMain::childArguments({u"childWithoutVault"_s}));
        QVERIFY(child.waitForFinished(60000));
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        const QString err = QString::fromUtf8(child.readAllStandardError());
        QVERIFY2(child.exitCode() == 0, qPrintable(QString(out + err)));
        // A skipped case also exits with 0; only the PASS line proves that the child's checks ran.
        QVERIFY2(out.contains(u"PASS   : SettingsStoreTest::childWithoutVault"_s), qPrintable(out));
        // One warning, wherever the child's test log puts it (QtTest takes over its messages).
        QCOMPARE(QString(out + err).count(u"no credential vault"_s), 1);
        QVERIFY(!QString(out + err).contains(u"s3cr3t-token"_s));
        // The fallback is memory only: the token must not slip into the plain file when the vault
        // is missing.
        QVERIFY(!fileText(file(u"novault.json"_s)).contains("s3cr3t-token"));
    }

    void childWithoutVault() {
        if (!childMode())
            QSKIP("runs only as the child of withoutAVaultTheTokenStaysInMemory");
        KeychainSettingsStore store(m_service, qEnvironmentVariable("LORVANS_STORE_FILE"));
        writeKey(store, u"token"_s, u"s3cr3t-token"_s);
        // Asked after the first write, when the store has already tried to reach the vault.
        QVERIFY(store.vaultUnavailable());
        QCOMPARE(readKey(store, u"token"_s), u"s3cr3t-token"_s);
        writeKey(store, u"token"_s, u"second"_s); // one warning, however many operations
        QCOMPARE(readKey(store, u"token"_s), u"second"_s);
        // Plain keys do not depend on the vault and keep working without it.
        writeKey(store, u"read_rules"_s, u"true"_s);
        QCOMPARE(readKey(store, u"read_rules"_s), u"true"_s);
    }
};

LORVANS_TEST_GUILESS_MAIN(SettingsStoreTest)
#include "tst_settings_store.moc"
