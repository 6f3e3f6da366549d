// The locale holder: what it stores, when it notifies, what it answers.

#include "TestMain.h"
#include "TestSupport.h"

#include "main/LocaleProvider.h"

#include <QCoro/QCoroTask>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using TestSupport::installRecordingStore;

// Drives LocaleProvider against a recording store that each test installs before it creates a
// provider, since the provider is never handed one. Coroutine calls run to completion through
// QCoro::waitFor, after which the tests compare three things: the provider's own locale, the
// stored language_code and the number of changed signals. The load cases are table-driven and also
// check the index derived from the stored code.
class LocaleTest : public QObject {
    Q_OBJECT
private slots:
    void startsRussianAndGetLocaleDefaults() {
        auto *store = installRecordingStore();
        LocaleProvider p;
        QCOMPARE(p.locale(), u"ru"_s);
        QCOMPARE(QCoro::waitFor(LocaleProvider::getLocale()), u"ru"_s);
        // The value goes in behind the provider's back: the static getLocale must read it from the
        // store, while p keeps its own ru.
        store->values.insert(u"language_code"_s, u"en"_s);
        QCOMPARE(QCoro::waitFor(LocaleProvider::getLocale()), u"en"_s);
        QCOMPARE(p.locale(), u"ru"_s); // getLocale changes nothing
    }

    void setLocaleWritesThenNotifies() {
        auto *store = installRecordingStore();
        LocaleProvider p;
        QStringList seen;
        connect(&p, &LocaleProvider::changed, this, [&] {
            seen << store->values.value(u"language_code"_s); // the write is complete when listeners hear
        });
        QCoro::waitFor(p.setLocale(u"en"_s));
        // One entry means one notification, and a signal sent ahead of the write would have
        // recorded an empty string here.
        QCOMPARE(seen, QStringList{u"en"_s});
        QCOMPARE(p.locale(), u"en"_s);
        QCoro::waitFor(p.setLocale(u"en_GB"_s));
        QCOMPARE(store->values.value(u"language_code"_s), u"en"_s); // canonical language code
    }

    void settingTheCurrentLocaleDoesNothing() {
        auto *store = installRecordingStore();
        LocaleProvider p;
        QSignalSpy spy(&p, &LocaleProvider::changed);
        QCoro::waitFor(p.setLocale(u"ru"_s));
        QCOMPARE(spy.count(), 0);
        QVERIFY(store->log.isEmpty());
    }

    void loadLocale_data() {
        QTest::addColumn<QString>("stored"); // "<absent>" when nothing is stored
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("notifications");
        QTest::addColumn<int>("index"); // -1: no index produced
        QTest::newRow("nothing stored") << u"<absent>"_s << u"ru"_s << 0 << -1;
        QTest::newRow("ru, unchanged, still notifies") << u"ru"_s << u"ru"_s << 1 << 0;
        QTest::newRow("en") << u"en"_s << u"en"_s << 1 << 1;
        // Indexes exist for ru (0) and en (1) here; de is adopted and announced, yet yields no
        // index, which value_or turns into -1.
        QTest::newRow("other code still becomes the locale") << u"de"_s << u"de"_s << 1 << -1;
    }
    void loadLocale() {
        QFETCH(QString, stored);
        QFETCH(QString, locale);
        QFETCH(int, notifications);
        QFETCH(int, index);
        QHash<QString, QString> initial;
        // The marker leaves the key out altogether, because a missing key and a stored ru differ:
        // the first gives no signal, the second gives one.
        if (stored != u"<absent>")
            initial.insert(u"language_code"_s, stored);
        installRecordingStore(initial);

        LocaleProvider p;
        QSignalSpy spy(&p, &LocaleProvider::changed);
        QCoro::waitFor(p.loadLocale());
        QCOMPARE(p.locale(), locale);
        QCOMPARE(spy.count(), notifications);

        // A second provider starts from the defaults, so the index cannot come from what p loaded.
        // With nothing stored, locale() says ru but both index calls still come back empty.
        LocaleProvider q;
        const std::optional<int> got = QCoro::waitFor(q.loadLocaleIndex());
        QCOMPARE(got.value_or(-1), index);
        QCOMPARE(q.selectInt().value_or(-1), index);
    }
};

LORVANS_TEST_GUILESS_MAIN(LocaleTest)
#include "tst_locale.moc"
