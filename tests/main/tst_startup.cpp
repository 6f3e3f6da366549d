// Start-up's first reads of the store: the vault's (the token) never holds the first frame.

#include "TestMain.h"
#include "TestSupport.h"

#include "facilities/Facilities.h"
#include "facilities/SettingsStore.h"
#include "main/Main.h"
#include "main/Router.h"
#include "main/Startup.h"
#include "pages/start/RulesWidget.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QTest>
#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;
using TestSupport::waitUntil;

namespace {

// A store whose vault read (the token) answers only when the test says so, as a vault
// that is starting a bus and a keyring daemon, or waiting for its unlock password.
class Gate : public QObject {
    Q_OBJECT
signals:
    void opened();
};

class SlowVaultStore final : public SettingsStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override {
        log << u"read "_s + key;
        if (key == u"token") {
            co_await qCoro(&gate, &Gate::opened);
            if (failVault)
                throw std::runtime_error("the vault is locked");
            co_return u"stored-token"_s;
        }
        co_return values.contains(key) ? std::optional<QString>(values.value(key)) : std::nullopt;
    }
    QCoro::Task<> write(QString key, std::optional<QString> value) override {
        log << u"write "_s + key;
        if (value)
            values.insert(key, *value);
        else
            values.remove(key);
        co_return;
    }

    Gate gate;
    bool failVault = false;
    QHash<QString, QString> values;
    QStringList log;
};

// Notes the log as it stood when the root painted for the first time.
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget *w, const QStringList &log)
        : m_log(log) {
        w->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            logAtFirstPaint = m_log;
        }
        return false;
    }
    bool painted = false;
    QStringList logAtFirstPaint;

private:
    const QStringList &m_log;
};

// Runs the start-up to its end (the first screen standing); false if it never gets there.
bool startUp(Main *root) {
    bool done = false;
    auto run = [](Main *r, bool &flag) -> QCoro::Task<> {
        co_await runStartup(r, u"/"_s);
        flag = true;
    }(root, done);
    return waitUntil([&] { return done; });
}

} // namespace

class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void firstFrameDoesNotWaitForTheVault_data() {
        QTest::addColumn<bool>("failVault");
        QTest::newRow("vault answers late") << false;
        QTest::newRow("vault fails late") << true;
    }
    void firstFrameDoesNotWaitForTheVault() {
        QFETCH(bool, failVault);
        auto *store = new SlowVaultStore;
        store->failVault = failVault;
        Facilities::setSettingsStore(std::unique_ptr<SettingsStore>(store));

        auto root = std::make_unique<Main>();
        root->resize(800, 600);
        PaintWatch watch(root.get(), store->log);
        QVERIFY(startUp(root.get()));
        // The whole start-up ran while the vault had not answered.
        QVERIFY(qobject_cast<RulesWidget *>(root->router()->currentScreen()));
        QVERIFY(root->started());
        QVERIFY(!store->log.contains(u"read token"_s));
        QVERIFY(store->log.contains(u"read read_rules"_s));

        root->show();
        QVERIFY(waitUntil([&] { return watch.painted; }));
        QVERIFY2(!watch.logAtFirstPaint.contains(u"read token"_s),
                 qPrintable(watch.logAtFirstPaint.join(u", ")));
        // Once the frame is out, the token is read, once.
        QVERIFY(waitUntil([&] { return store->log.contains(u"read token"_s); }));
        if (failVault)
            QTest::ignoreMessage(QtWarningMsg, "settings store: the vault is locked");
        emit store->gate.opened();
        root->update();
        TestSupport::expectQuiet(50);
        QCOMPARE(store->log.count(u"read token"_s), 1);
        QVERIFY(qobject_cast<RulesWidget *>(root->router()->currentScreen()));
        root.reset();
        Facilities::clear();
    }

    // A root that goes before its first frame never starts the read.
    void rootGoneBeforeItsFirstFrame() {
        auto *store = new SlowVaultStore;
        Facilities::setSettingsStore(std::unique_ptr<SettingsStore>(store));
        auto root = std::make_unique<Main>();
        QVERIFY(startUp(root.get()));
        root.reset();
        TestSupport::expectQuiet(50);
        QVERIFY(!store->log.contains(u"read token"_s));
        Facilities::clear();
    }
};

LORVANS_TEST_MAIN(StartupTest)
#include "tst_startup.moc"
