// How an answer's status becomes a state, machine by machine, against a scripted server:
// one body that tells every outcome apart (its display form, its error-record info, the
// reason under "data", the sign-in text, the "other" texts) sent with a status of each
// class, to each of the four machines. The notices of sign-in and registration and the
// console line each rule prints are checked with the state.

#include "ApiFixture.h"
#include "TestMain.h"
#include "api/ApiGetBloc.h"
#include "api/ApiLoginBloc.h"
#include "api/ApiPostBloc.h"
#include "api/ApiRegBloc.h"
#include "api/Notices.h"
#include "common/FilePrivate.h"

#include <QJsonObject>
#include <QMutex>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;
using namespace TestSupport;
using ApiFixture::StateLog;

namespace {

// Known to no table, so a message made from it shows which path made it.
const QJsonObject kRefusal{{u"info"_s, u"odd_word"_s},
                           {u"log"_s, QString()},
                           {u"data"_s, u"username_exist"_s},
                           {u"detail"_s, u"Gone"_s}};
const QString kDisplay = u"{data: username_exist, detail: Gone, info: odd_word, log: }"_s;
const QJsonObject kSuccess{{u"auth_token"_s, u"tok-1234567"_s}, {u"data"_s, u"tok-1234567"_s}};

QString signInText() {
    return u"Не верны логин и/или пароль"_s;
}
namespace LORVANS_UNITY_ID {
QString otherText() {
    return u"Необработанное исключение"_s;
}
QString unavailableText() {
    return u"Сервер сейчас недоступен. Попробуйте позже."_s;
}
} // namespace LORVANS_UNITY_ID
QString usernameTakenText() {
    return u"Данный юзернайм уже существует."_s;
}

QMutex g_linesLock;
QStringList g_lines;
QtMessageHandler g_previous = nullptr;

void keepApiLines(QtMsgType type, const QMessageLogContext &context, const QString &text) {
    if (context.category && qstrcmp(context.category, "lorvans.api") == 0) {
        QMutexLocker lock(&g_linesLock);
        g_lines << text;
    }
    g_previous(type, context, text);
}

} // namespace

class StatusMapTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        ApiFixture::setUpProcess();
        QVERIFY(m_server.listen());
        Notices::setHook(
            [this](const QString &text, int seconds) { m_notices << u"%1 (%2)"_s.arg(text).arg(seconds); });
        g_previous = qInstallMessageHandler(keepApiLines);
    }
    void cleanupTestCase() {
        qInstallMessageHandler(g_previous);
        Notices::setHook({});
    }
    void init() {
        ApiFixture::resetServer(m_server);
        m_store = installRecordingStore();
        ErrorLog::resetLastReport();
        m_notices.clear();
        QMutexLocker lock(&g_linesLock);
        g_lines.clear();
    }

    void statusToState_data() {
        QTest::addColumn<QString>("machine");
        QTest::addColumn<int>("status");
        // The error message; empty for the machine's success.
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("notice");
        // The console line the rule prints; empty: none of the rule lines.
        QTest::addColumn<QString>("line");

        const auto row = [](const char *machine, int status, const QString &message, const QString &notice,
                            const QString &line) {
            QTest::addRow("%s %d", machine, status)
                << QString::fromLatin1(machine) << status << message << notice << line;
        };
        const QString none;
        const QString wrongLogin = S::of(nullptr).o_error_login() + u" (4)"_s;
        const QString deleting = S::of(nullptr).remove_account() + u" (4)"_s;

        // GET: the body's message for class 400; an error record's info for the rest.
        row("get", 200, none, none, u"is ok _get"_s);
        row("get", 300, u"odd_word"_s, none, kDisplay);
        row("get", 400, kDisplay, none, none);
        row("get", 401, kDisplay, none, none);
        row("get", 403, kDisplay, none, none);
        row("get", 404, kDisplay, none, none);
        row("get", 500, u"odd_word"_s, none, kDisplay);
        row("get", 503, u"odd_word"_s, none, kDisplay);
        row("get", 600, u"odd_word"_s, none, kDisplay);

        // POST: the sign-in text for 401 and 403; the body's message for every other failure.
        const auto postLine = [](int status) {
            return u"_post error other  = %1 %2"_s.arg(status).arg(kDisplay);
        };
        row("post", 200, none, none, none);
        row("post", 300, kDisplay, none, postLine(300));
        row("post", 400, kDisplay, none, postLine(400));
        row("post", 401, signInText(), none, none);
        row("post", 403, signInText(), none, none);
        row("post", 404, kDisplay, none, postLine(404));
        row("post", 500, kDisplay, none, postLine(500));
        row("post", 503, LORVANS_UNITY_ID::unavailableText(), none, postLine(503));
        row("post", 600, kDisplay, none, postLine(600));

        // Sign-in: the sign-in text for 400 and 500 with a notice of each's own; the status's
        // text for the rest.
        row("login", 200, none, none, u"_login is ok"_s);
        row("login", 300, LORVANS_UNITY_ID::otherText(), none, u"_login error other  =300"_s);
        row("login", 400, signInText(), wrongLogin, kDisplay);
        row("login", 401, signInText(), wrongLogin, kDisplay);
        row("login", 403, signInText(), wrongLogin, kDisplay);
        row("login", 404, signInText(), wrongLogin, kDisplay);
        row("login", 500, signInText(), deleting, none);
        row("login", 503, signInText(), deleting, none);
        row("login", 600, LORVANS_UNITY_ID::otherText(), none, u"_login error other  =600"_s);

        // Registration: the reason under "data" for class 400; "!other" for the rest, after
        // the server's detail as a notice for class 500.
        row("register", 200, none, none, none);
        row("register", 300, u"!other"_s, none, none);
        row("register", 400, usernameTakenText(), none, none);
        row("register", 401, usernameTakenText(), none, none);
        row("register", 403, usernameTakenText(), none, none);
        row("register", 404, usernameTakenText(), none, none);
        row("register", 500, u"!other"_s, u"Gone (3)"_s, none);
        row("register", 503, u"!other"_s, u"Gone (3)"_s, none);
        row("register", 600, u"!other"_s, none, none);
    }

    void statusToState() {
        QFETCH(QString, machine);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(QString, notice);
        QFETCH(QString, line);
        m_server.enqueue(ScriptedAnswer::json(status, status == 200 ? kSuccess : kRefusal));

        std::unique_ptr<ApiBloc> bloc;
        if (machine == u"get") {
            auto *get = new ApiGetBloc;
            bloc.reset(get);
            get->add(ApiGetEvent(u"/probe"_s));
        } else if (machine == u"post") {
            auto *post = new ApiPostBloc;
            bloc.reset(post);
            post->add(ApiPostEvent(u"/probe"_s));
        } else if (machine == u"login") {
            auto *login = new ApiLoginBloc;
            bloc.reset(login);
            login->add(ApiLoginEvent(u"u"_s, u"pw-secret"_s));
        } else {
            auto *reg = new ApiRegBloc;
            bloc.reset(reg);
            reg->add(ApiRegisterEvent(u"u"_s, u"pw-secret"_s, u"pw-secret"_s, u"e@x.org"_s, u"N"_s, u"RU"_s));
        }
        QVERIFY(waitUntil(
            [&] { return !bloc->state().is<ApiAwaitState>() && !bloc->state().is<ApiInitial>(); }, 10000));

        const ApiState state = bloc->state();
        if (message.isEmpty()) {
            if (machine == u"login")
                QCOMPARE(state, ApiState(ApiLoginSuccessfulState{}));
            else if (machine == u"register")
                QCOMPARE(state, ApiState(ApiRegisterSuccessfulState{}));
            else
                QCOMPARE(state, ApiState(ApiSuccessfulState{kSuccess}));
        } else {
            QCOMPARE(state, ApiState(ApiErrorState{message, status}));
            QVERIFY(waitUntil([&] { return m_server.requests(u"/api/logs/data/"_s).size() == 1; }));
        }
        // Sign-in and registration store the token issued; nothing else touches it.
        const bool issues = message.isEmpty() && (machine == u"login" || machine == u"register");
        QCOMPARE(m_store->values.value(u"token"_s), issues ? u"tok-1234567"_s : QString());

        QCOMPARE(m_notices, notice.isEmpty() ? QStringList() : QStringList{notice});

        QStringList lines;
        {
            QMutexLocker lock(&g_linesLock);
            lines = g_lines;
        }
        if (!line.isEmpty()) {
            QVERIFY2(lines.contains(line), qPrintable(lines.join(u" | ")));
        } else {
            for (const QString &l : std::as_const(lines)) {
                QVERIFY2(l != kDisplay && !l.contains(u"error other"_s) && !l.contains(u"is ok"_s),
                         qPrintable(l));
            }
        }
    }

private:
    ScriptedServer m_server;
    RecordingSettingsStore *m_store = nullptr;
    QStringList m_notices;
};

LORVANS_TEST_GUILESS_MAIN(StatusMapTest)
#include "tst_statusmap.moc"
