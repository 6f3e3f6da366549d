// The command line, and the program itself: first line, clean stop, exit codes.
#include "options.h"
#include "testserver.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// CTest names the build folder; run by hand, the program sits in bin/ beside tests/.
QString program() {
    // The fallback applies only when the variable is unset. From build/tests it gives
    // build/tests/../bin/emulator, which is build/bin/emulator.
    const QString build =
        qEnvironmentVariable("LORVANS_TEST_BIN", QCoreApplication::applicationDirPath() + u"/.."_s);
    return build + u"/bin/emulator"_s;
}

} // namespace

// parse() calls parseOptions directly, so it is quick and sees each message. The slots named
// program... start the real executable, because exit codes, output streams and signals show only
// there.
class TstOptions : public QObject {
    Q_OBJECT

private slots:
    // A row fills either error or summary. The summary puts every option into one line, so a
    // single comparison also catches an option that changed when it should not have.
    void parse_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("error"); // part of the message; empty: accepted
        QTest::addColumn<QString>("summary");

        // Shows the defaults: loopback host, port 0, plain http, test control off, no seed, no
        // origin and no extra ways.
        QTest::newRow("data only") << QStringList{u"--data"_s, u"/tmp/x"_s} << QString()
                                   << u"127.0.0.1:0 /tmp/x http control=0 seed= origin= extra=0"_s;
        // The origin is given with a closing slash and expected without it, so the parser
        // normalises it. Options may come in any order, here with the port before the data folder.
        QTest::newRow("everything")
            << QStringList{u"--port"_s,
                           u"8443"_s,
                           u"--data"_s,
                           u"d"_s,
                           u"--https"_s,
                           u"--seed"_s,
                           u"demo"_s,
                           u"--test-control"_s,
                           u"--host"_s,
                           u"0.0.0.0"_s,
                           u"--public-origin"_s,
                           u"https://demo.example:8443/"_s}
            << QString()
            << u"0.0.0.0:8443 d https control=1 seed=demo origin=https://demo.example:8443 extra=0"_s;
        QTest::newRow("no data folder")
            << QStringList{u"--port"_s, u"1"_s} << u"--data DIR is required"_s << QString();
        QTest::newRow("port not a number")
            << QStringList{u"--data"_s, u"d"_s, u"--port"_s, u"http"_s} << u"--port must be"_s << QString();
        // One more than 65535, the largest TCP port.
        QTest::newRow("port too large")
            << QStringList{u"--data"_s, u"d"_s, u"--port"_s, u"65536"_s} << u"--port must be"_s << QString();
        QTest::newRow("value missing") << QStringList{u"--data"_s} << u"--data needs a value"_s << QString();
        QTest::newRow("unknown seed")
            << QStringList{u"--data"_s, u"d"_s, u"--seed"_s, u"big"_s} << u"--seed knows only"_s << QString();
        QTest::newRow("extra ways") << QStringList{u"--data"_s,       u"d"_s, u"--seed"_s, u"demo"_s,
                                                   u"--extra-ways"_s, u"64"_s}
                                    << QString()
                                    << u"127.0.0.1:0 d http control=0 seed=demo origin= extra=64"_s;
        // The same 64 that is accepted in the row above is refused here, because the number means
        // something only together with the demo set.
        QTest::newRow("extra ways without the demo set")
            << QStringList{u"--data"_s, u"d"_s, u"--extra-ways"_s, u"64"_s}
            << u"--extra-ways needs --seed demo"_s << QString();
        // The seed is given, so only the number can be at fault. The rows show 64 accepted and
        // 10001 refused; they do not pin the exact limit.
        QTest::newRow("extra ways out of range")
            << QStringList{u"--data"_s, u"d"_s, u"--seed"_s, u"demo"_s, u"--extra-ways"_s, u"10001"_s}
            << u"--extra-ways must be"_s << QString();
        // A lone closing slash is dropped, as in the row with everything, but a real path is
        // refused.
        QTest::newRow("origin with a path")
            << QStringList{u"--data"_s, u"d"_s, u"--public-origin"_s, u"http://h/api"_s}
            << u"--public-origin must be"_s << QString();
        QTest::newRow("unknown argument") << QStringList{u"--data"_s, u"d"_s, u"--verbose"_s}
                                          << u"unknown argument: --verbose"_s << QString();
    }

    void parse() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);
        QFETCH(QString, summary);

        const OptionsResult result = parseOptions(arguments);
        // An empty error column selects the accepting branch. A refusing row must therefore name
        // some part of its message.
        if (error.isEmpty()) {
            // Checked before the dereference below; on failure the parser's own message is
            // printed.
            QVERIFY2(result.options, qPrintable(result.error));
            const Options &o = *result.options;
            // Each arg() fills the lowest-numbered places still open, so the calls must keep the
            // order of the format. The calls with two strings fill two places at once, and the
            // cast makes the flag print as 0 or 1.
            QCOMPARE(u"%1:%2 %3 %4 control=%5 seed=%6 origin=%7 extra=%8"_s.arg(o.host)
                         .arg(o.port)
                         .arg(o.dataDir, o.https ? u"https"_s : u"http"_s)
                         .arg(int(o.testControl))
                         .arg(o.seed, o.publicOrigin)
                         .arg(o.extraWays),
                     summary);
        } else {
            QVERIFY(!result.options);
            // Only a part is compared, so the rest of a message can be reworded without touching
            // the rows.
            QVERIFY2(result.error.contains(error), qPrintable(result.error));
        }
    }

    void programPrintsAddressAndStopsOnSigterm() {
        // Declared before the process, so it is destroyed after it and the folder outlives the
        // program using it.
        QTemporaryDir data;
        QProcess process;
        // Port 0 lets the system choose a free one, so runs side by side do not collide. The
        // chosen port can be learned only from the line the program prints.
        process.start(program(), {u"--port"_s, u"0"_s, u"--data"_s, data.path()});
        QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));
        QVERIFY(process.waitForReadyRead(20000));
        const QString line = QString::fromUtf8(process.readLine()).trimmed();
        // Anchored at both ends, so the first line must hold the address and nothing else. The
        // trimming above removes the line break.
        static const QRegularExpression address(u"^listening on http://127\\.0\\.0\\.1:(\\d+)$"_s);
        const auto match = address.match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line));
        const int port = match.captured(1).toInt();
        QVERIFY(port > 0);
        // A request made right after the line appears must succeed, so the program may print it
        // only once it can answer.
        QCOMPARE(Http(port).get("/api/way/all").status, 200);

        process.terminate(); // SIGTERM
        QVERIFY(process.waitForFinished(10000));
        // A process that dies from the signal itself counts as crashed, so NormalExit shows that
        // the program caught SIGTERM and ended by itself.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
    }

    // Exit code 2 stands for wrong arguments and 1 for a failed start, as in the next test.
    // Standard output must stay empty, since callers read the address from there.
    void programRefusesBadArguments() {
        QProcess process;
        process.start(program(), {u"--port"_s, u"x"_s});
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 2);
        QVERIFY(process.readAllStandardError().contains("usage: emulator"));
        QVERIFY(process.readAllStandardOutput().isEmpty());
    }

    void programFailsOnBusyPort() {
        // Holds the port until the end of the test. The program gets a data folder of its own, so
        // the port is the only thing the two compete for.
        TestServer taken;
        QVERIFY(taken.start());
        QTemporaryDir data;
        QProcess process;
        process.start(program(), {u"--port"_s, QString::number(taken.port()), u"--data"_s, data.path()});
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 1);
        QVERIFY(process.readAllStandardError().contains("cannot listen"));
    }
};

static TestRegistration registerTest("options", [] { return new TstOptions; });

#include "tst_options.moc"
