// Password recovery against a scripted server, opened from a stand-in for the
// sign-in screen: the address, the code, the new password, and the whole stack
// closing with the result true; failures that keep the user where they are; answers
// that arrive after a screen has gone.

#include "AccountTestSupport.h"
#include "ScreenTest.h"
#include "TestMain.h"
#include "common/FilePrivate.h"

#include "api/ApiPostBloc.h"
#include "controls/PassInputFieldContainer.h"
#include "controls/SimpleButton.h"
#include "controls/SimpleButtonBorder.h"
#include "controls/SimpleInputFieldContainer.h"
#include "pages/account/ForgotPassword.h"
#include "pages/account/ForgotVerifyPage.h"
#include "pages/account/Login.h"
#include "pages/account/UpdatePassword.h"
#include "theme/Spinner.h"

#include <QPointer>

using namespace Qt::StringLiterals;
using AccountTest::labelText;
using AccountTest::typeKeys;
using AccountTest::visible;
using TestSupport::RecordedRequest;
using TestSupport::ScriptedAnswer;
using TestSupport::waitUntil;

namespace {

// Each path serves twice, as the key an answer is queued under and as the filter for the requests
// recorded, so both uses have to name the same string.
const QString forgotEmail = u"/api/user/forgot_email"_s;
const QString forgotVerify = u"/api/user/forgot_verify"_s;
const QString forgotChange = u"/api/user/forgot_change"_s;
const QString mail = u"driver@example.com"_s;
// The token enters through the answer to the code check and must come out again in the body of the
// change request; its unusual text also makes a masked echo easy to tell apart.
const QString token = u"one-time-token-5f2c"_s;

namespace LORVANS_UNITY_ID {
// Works on its own copy and marks it as held, so the server keeps the answer back until
// releaseHeld(). That gives a test time to look at a screen while its request is still running.
ScriptedAnswer held(ScriptedAnswer answer) {
    answer.held = true;
    return answer;
}
} // namespace LORVANS_UNITY_ID

// Stands for the screen that opens the recovery (the sign-in screen).
class Opener : public Screen {
public:
    // Suspends at pushScreen until the pushed screen has closed, then stores what it closed with.
    // The guard lives in the coroutine itself, because the opener may be destroyed while it is
    // suspended; results must not be touched after that.
    QCoro::Task<> openRecovery() {
        QPointer<Opener> self(this);
        const QVariant result =
            co_await Router::instance()->pushScreen(new ForgotPassword, QStringLiteral("ForgotPassword"));
        if (!self)
            co_return;
        results << result;
    }
    // One entry for each recovery that has ended, cancelled ones included. An empty list therefore
    // means that the recovery is still open.
    QList<QVariant> results;
};

} // namespace

// Each test builds its own application through m_app and plays the server by queueing answers
// under a path before the step that asks for them. Most tests enter through openForgot() or
// openUpdate() and then check three things: the requests sent, the screen on top and what m_opener
// received.
class RecoveryTest : public ScreenTest {
    Q_OBJECT

    std::unique_ptr<AccountTest::App> m_app;
    // A guarded pointer, as the opener goes away with the application's screens and not when a
    // test says so.
    QPointer<Opener> m_opener;

    // Gives null when the current screen is of another type. It works only for screens that
    // declare Q_OBJECT; Opener does not, so tests compare with m_opener instead.
    template <typename T> T *top() const { return qobject_cast<T *>(m_app->current()); }
    // The outcome of the wait is dropped on purpose: after a timeout the second look simply gives
    // null, so callers have to check the pointer before using it.
    template <typename T> T *waitForTop() const {
        waitUntil([&] { return top<T>(); });
        return top<T>();
    }

    // Leaves two screens on the stack, the opener and ForgotPassword above it. The language given
    // here is the one the application runs in.
    ForgotPassword *openForgot(const QString &language = u"en"_s) {
        m_app = std::make_unique<AccountTest::App>(language);
        m_opener = new Opener;
        m_app->router()->pushScreen(m_opener, u"opener"_s);
        // Not awaited, because it ends only when the recovery closes; waiting here would block the
        // test. The outcome is read later from m_opener->results.
        m_opener->openRecovery();
        return waitForTop<ForgotPassword>();
    }
    // Through steps 1 and 2 with the given answers to the code check.
    UpdatePassword *openUpdate() {
        // QVERIFY cannot be used in a function that returns a value, so a failed step is reported
        // as null and the calling test verifies the pointer.
        ForgotPassword *forgot = openForgot();
        if (!forgot)
            return nullptr;
        m_server.enqueue(forgotEmail,
                         ScriptedAnswer::json(200, QJsonObject{{u"email"_s, u"d***@example.com"_s}}));
        // Both answers are queued before the first key, since Return leads straight to the sending
        // of the code and the sixth digit to its check.
        m_server.enqueue(forgotVerify, ScriptedAnswer::json(200, QJsonObject{{u"data"_s, token}}));
        typeKeys(mail);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        auto *code = waitForTop<ForgotVerifyPage>();
        if (!AccountTest::waitForForm(code))
            return nullptr;
        typeKeys(u"246810"_s);
        return waitForTop<UpdatePassword>();
    }
    // Keys are added to what the fields already hold; nothing is cleared first. They are sent to
    // each line edit directly, so the repeat field needs no focus of its own.
    void typePasswords(UpdatePassword *page, const QString &pass, const QString &repeat) {
        page->passField()->lineEdit()->setFocus();
        QTest::keyClicks(page->passField()->lineEdit(), pass);
        QTest::keyClicks(page->repeatField()->lineEdit(), repeat);
    }

public:
    RecoveryTest()
        : ScreenTest({.server = Server::Scripted, .language = u"ru"_s}) {}

private slots:
    // The application goes first, so that no screen is left when the base class does its own
    // clean-up.
    void cleanup() {
        m_app.reset();
        ScreenTest::cleanup();
    }

    // Follows the successful path from end to end. The answers to the code check and to the
    // password change are held, so that the locked input and the spinner can be seen before each
    // step completes.
    void theWholeRecovery() {
        ForgotPassword *forgot = openForgot();
        QVERIFY(forgot);
        QCOMPARE(labelText(forgot, u"forgotTitle"_s), u"Forgot password?"_s);
        QCOMPARE(labelText(forgot, u"creditLine"_s), u"Created by Lorvans team"_s);
        QVERIFY(visible(forgot->findChild<QWidget *>(u"backButton"_s)));
        // The address field has the keyboard; step 1 sends nothing itself.
        QCOMPARE(QApplication::focusWidget(), forgot->mailField()->lineEdit());
        typeKeys(mail);
        // Counts requests to every path, so a request of any kind sent while typing would fail
        // here.
        QCOMPARE(m_server.requests().size(), 0);

        m_server.enqueue(forgotEmail,
                         ScriptedAnswer::json(200, QJsonObject{{u"email"_s, u"d***@example.com"_s}}));
        m_server.enqueue(forgotVerify,
                         LORVANS_UNITY_ID::held(ScriptedAnswer::json(200, QJsonObject{{u"data"_s, token}})));
        forgot->findChild<SimpleButton *>(u"restoreButton"_s)->click();
        auto *code = waitForTop<ForgotVerifyPage>();
        QVERIFY(AccountTest::waitForForm(code));
        QCOMPARE(m_server.requests(forgotEmail).size(), 1);
        // The language in the body is that of the application built by openForgot(), not the one
        // given to the fixture's constructor.
        QCOMPARE(m_server.requests(forgotEmail)[0].json().toObject(),
                 (QJsonObject{{u"mail"_s, mail}, {u"lang"_s, u"en"_s}}));
        // The address shown is the shortened one from the server's answer, not the one the user
        // typed.
        QCOMPARE(labelText(code, u"verificationDescription"_s),
                 u"Enter the verification code sent to your E-Mail: d***@example.com"_s);
        QCOMPARE(QApplication::focusWidget(), code->codeInput()->cell(0));

        // Five of the six digits must send nothing. The short quiet wait gives a premature request
        // time to turn up before the count is taken.
        typeKeys(u"24681"_s);
        TestSupport::expectQuiet(50);
        QCOMPARE(m_server.requests(forgotVerify).size(), 0);
        typeKeys(u"0"_s);
        QVERIFY(waitUntil([&] { return m_server.requests(forgotVerify).size() == 1; }));
        // The check carries the address as typed; the shortened form from the first answer is for
        // display only.
        QCOMPARE(m_server.requests(forgotVerify)[0].json().toObject(),
                 (QJsonObject{{u"code"_s, u"246810"_s}, {u"type"_s, u"Forgot"_s}, {u"mail"_s, mail}}));
        // Has to be checked before releaseHeld(), as the input is locked only while the check is
        // running.
        QVERIFY(!code->codeInput()->isEnabled());
        m_server.releaseHeld();

        auto *update = waitForTop<UpdatePassword>();
        QVERIFY(update);
        QVERIFY(m_app->waitForSnack(u"Contact confirmed"_s, 3));
        // Four screens: the opener, ForgotPassword, ForgotVerifyPage and UpdatePassword. The
        // earlier steps stay on the stack below the current one.
        QCOMPARE(m_app->router()->depth(), 4);
        QCOMPARE(labelText(update, u"updateTitle"_s), u"Forgot password?"_s);
        QCOMPARE(QApplication::focusWidget(), update->passField()->lineEdit());

        // Different texts never leave the client.
        typePasswords(update, u"n3w-Secret"_s, u"n3w-Secrex"_s);
        update->findChild<SimpleButton *>(u"restoreButton"_s)->click();
        QVERIFY(m_app->waitForSnack(u"Passwords not match"_s, 4));
        TestSupport::expectQuiet(50);
        QCOMPARE(m_server.requests(forgotChange).size(), 0);

        // Equal ones go with the token; Enter in the field sends them.
        QTest::keyClick(update->repeatField()->lineEdit(), Qt::Key_Backspace);
        // Backspace leaves n3w-Secre, and this key completes n3w-Secret, the text of the first
        // field.
        QTest::keyClicks(update->repeatField()->lineEdit(), u"t"_s);
        m_server.enqueue(forgotChange, LORVANS_UNITY_ID::held(ScriptedAnswer::json(
                                           200, QJsonObject{{u"data"_s, true}, {u"info"_s, u"changed"_s}})));
        QTest::keyClick(update->repeatField()->lineEdit(), Qt::Key_Return);
        QVERIFY(waitUntil([&] { return m_server.requests(forgotChange).size() == 1; }));
        QCOMPARE(
            m_server.requests(forgotChange)[0].json().toObject(),
            (QJsonObject{{u"token"_s, token}, {u"pass"_s, u"n3w-Secret"_s}, {u"rep"_s, u"n3w-Secret"_s}}));
        // While the change runs the spinner is shown and the button hidden; both are looked at
        // before the held answer is released.
        QVERIFY(visible(update->findChild<Spinner *>(u"changeSpinner"_s)));
        QVERIFY(!visible(update->findChild<SimpleButton *>(u"restoreButton"_s)));
        // Enter again while it runs sends nothing more.
        QTest::keyClick(update->repeatField()->lineEdit(), Qt::Key_Return);
        m_server.releaseHeld();

        // All three close at once, back to the opener, which gets true.
        QVERIFY(waitUntil([&] { return m_opener && m_opener->results.size() == 1; }));
        QCOMPARE(m_opener->results[0], QVariant(true));
        QCOMPARE(m_app->router()->depth(), 1);
        QCOMPARE(m_app->current(), m_opener.data());
        // Still one request, which proves that the second Enter above was ignored.
        QCOMPARE(m_server.requests(forgotChange).size(), 1);
        // The word "changed" has no sentence of its own, so the whole answer is printed as it
        // came, yet still drawn as a success.
        QVERIFY(m_app->waitForSnack(u"{data: true, info: changed}"_s, 4));
        QVERIFY(m_app->successes.contains(u"{data: true, info: changed}"_s));
    }

    // The server's word for a changed password reads as a sentence in the interface
    // language, drawn as a success; a refusal stays a failure.
    void changedPasswordSaysSoInTheLanguage() {
        UpdatePassword *update = openUpdate();
        QVERIFY(update);
        typePasswords(update, u"n3w-Secret"_s, u"n3w-Secret"_s);
        // The word password_changed does have a sentence. The empty log field would appear in a
        // raw print as "log: ", which is the form the last check rules out.
        m_server.enqueue(forgotChange,
                         ScriptedAnswer::json(200, QJsonObject{{u"data"_s, true},
                                                               {u"info"_s, u"password_changed"_s},
                                                               {u"log"_s, QString()}}));
        update->findChild<SimpleButton *>(u"restoreButton"_s)->click();
        QVERIFY(m_app->waitForSnack(u"Your password has been changed."_s, 4));
        QVERIFY(m_app->successes.contains(u"Your password has been changed."_s));
        QVERIFY(!m_app->snackTexts().contains(u"{data: true, info: password_changed, log: }"_s));
    }

    // Runs the same path with the real Login screen in place of Opener, so the result is seen only
    // through the stack: it shrinks back to one screen.
    void theSignInScreenOpensTheRecoveryAndGetsTheUserBack() {
        m_app = std::make_unique<AccountTest::App>(u"en"_s);
        m_app->router()->go(u"/user/login"_s);
        auto *login = waitForTop<Login>();
        QVERIFY(login);
        login->findChild<SimpleButtonBorder *>(u"forgotButton"_s)->click();
        QVERIFY(waitForTop<ForgotPassword>());
        // All three answers can be queued at once because each waits under its own path.
        m_server.enqueue(forgotEmail, ScriptedAnswer::json(200, QJsonObject{{u"email"_s, u"d***"_s}}));
        m_server.enqueue(forgotVerify, ScriptedAnswer::json(200, QJsonObject{{u"data"_s, token}}));
        m_server.enqueue(forgotChange, ScriptedAnswer::json(200, QJsonObject{{u"data"_s, true}}));
        typeKeys(mail);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(AccountTest::waitForForm(waitForTop<ForgotVerifyPage>()));
        typeKeys(u"975310"_s);
        UpdatePassword *update = waitForTop<UpdatePassword>();
        QVERIFY(update);
        typePasswords(update, u"p4ss-word"_s, u"p4ss-word"_s);
        QTest::keyClick(update->repeatField()->lineEdit(), Qt::Key_Return);
        QVERIFY(waitUntil([&] { return m_app->router()->depth() == 1; }));
        // Compares pointers: the very Login screen that opened the recovery must be on top again,
        // not a new one.
        QCOMPARE(m_app->current(), login);
    }

    // Each row gives a status, an answer and the snack bar text expected for it. None of the
    // answers holds the boolean true under data, so none may close the recovery.
    void answerWithoutTrueKeepsStepThree_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("snack");
        QTest::newRow("data false") << 200 << QJsonObject{{u"data"_s, false}, {u"info"_s, u"token_expired"_s}}
                                    << u"{data: false, info: token_expired}"_s;
        // A text "true" prints exactly like the boolean, but it does not count as success.
        QTest::newRow("data a text") << 200 << QJsonObject{{u"data"_s, u"true"_s}} << u"{data: true}"_s;
        QTest::newRow("no data") << 200 << QJsonObject{{u"info"_s, u"x"_s}} << u"{info: x}"_s;
        // A known word becomes a sentence. This one differs from "Passwords not match", which the
        // client shows by itself when the two fields differ.
        QTest::newRow("error answer, known word")
            << 400 << QJsonObject{{u"info"_s, u"passwords_not_match"_s}} << u"Passwords do not match"_s;
        QTest::newRow("error answer, unknown word")
            << 400 << QJsonObject{{u"info"_s, u"weak_password"_s}} << u"{info: weak_password}"_s;
        // An echo of what was sent is masked wherever the answer is shown.
        QTest::newRow("echo of the password")
            << 400 << QJsonObject{{u"pass"_s, u"n3w-Secret is too common"_s}}
            << u"{pass: *** is too common}"_s;
        QTest::newRow("echo of the token")
            << 200 << QJsonObject{{u"data"_s, false}, {u"token"_s, token}} << u"{data: false, token: ***}"_s;
    }
    void answerWithoutTrueKeepsStepThree() {
        QFETCH(int, status);
        QFETCH(QJsonObject, answer);
        QFETCH(QString, snack);
        UpdatePassword *update = openUpdate();
        QVERIFY(update);
        typePasswords(update, u"n3w-Secret"_s, u"n3w-Secret"_s);
        m_server.enqueue(forgotChange, ScriptedAnswer::json(status, answer));
        update->findChild<SimpleButton *>(u"restoreButton"_s)->click();
        QVERIFY(m_app->waitForSnack(snack, 4));
        // The quiet wait after the snack bar lets a late closing happen, if there is one, before
        // the stack is checked.
        TestSupport::expectQuiet(50);
        QCOMPARE(m_app->current(), update);
        QCOMPARE(m_app->router()->depth(), 4);
        QVERIFY(m_opener->results.isEmpty());
        QVERIFY(visible(update->findChild<SimpleButton *>(u"restoreButton"_s)));
        // The user may try again.
        m_server.enqueue(forgotChange, ScriptedAnswer::json(200, QJsonObject{{u"data"_s, true}}));
        // The passwords are not typed again, so this also shows that the fields keep their
        // contents after a refusal.
        update->findChild<SimpleButton *>(u"restoreButton"_s)->click();
        QVERIFY(waitUntil([&] { return m_opener->results.size() == 1; }));
        QCOMPARE(m_opener->results[0], QVariant(true));
    }

    void backOutOfTheRecoveryHandsBackNothing() {
        UpdatePassword *update = openUpdate();
        QVERIFY(update);
        // Escape steps back one screen at a time.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        auto *code = waitForTop<ForgotVerifyPage>();
        QVERIFY(code);
        // Coming back to the code page puts the focus in the last of the six cells, numbered from
        // 0.
        QCOMPARE(QApplication::focusWidget(), code->codeInput()->cell(5));
        code->findChild<QAbstractButton *>(u"backButton"_s)->click();
        QVERIFY(waitForTop<ForgotPassword>());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // Leaving the first screen ends the opener's wait as well, so an entry arrives even though
        // nothing was changed. Its value is left open, except that it must not be true.
        QVERIFY(waitUntil([&] { return m_opener->results.size() == 1; }));
        QVERIFY(m_opener->results[0] != QVariant(true));
        QCOMPARE(m_app->router()->depth(), 1);
        QCOMPARE(m_server.requests(forgotChange).size(), 0);
    }

    // The code page opens even though the sending fails; it then shows the error in place of the
    // form, and step one does not stop an empty address.
    void failedSendingShowsOnlyTheMessage() {
        ForgotPassword *forgot = openForgot();
        QVERIFY(forgot);
        m_server.enqueue(forgotEmail,
                         ScriptedAnswer::json(404, QJsonObject{{u"info"_s, u"user_not_found"_s}}));
        forgot->findChild<SimpleButton *>(u"restoreButton"_s)->click();
        auto *code = waitForTop<ForgotVerifyPage>();
        QVERIFY(code);
        QVERIFY(waitUntil([&] { return code->body() == CodePage::Body::Failed; }));
        QCOMPARE(labelText(code, u"sendError"_s), u"{info: user_not_found}"_s);
        QVERIFY(!visible(code->codeInput()));
        // As typed: nothing was typed.
        QCOMPARE(m_server.requests(forgotEmail)[0].json().toObject().value(u"mail"_s).toString(), QString());
    }

    // Run in Russian, to check the lang value sent and the texts shown. The refusal appears in the
    // label on the page and the user stays there.
    void wrongRecoveryCodeStaysOnTheCodePage() {
        ForgotPassword *forgot = openForgot(u"ru"_s);
        QVERIFY(forgot);
        m_server.enqueue(forgotEmail, ScriptedAnswer::json(200, QJsonObject{{u"email"_s, u"d***"_s}}));
        m_server.enqueue(forgotVerify,
                         ScriptedAnswer::json(400, QJsonObject{{u"info"_s, u"code_no_found"_s}}));
        typeKeys(mail);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        auto *code = waitForTop<ForgotVerifyPage>();
        QVERIFY(AccountTest::waitForForm(code));
        QCOMPARE(m_server.requests(forgotEmail)[0].json().toObject().value(u"lang"_s).toString(), u"ru"_s);
        QCOMPARE(labelText(code, u"verificationDescription"_s),
                 u"Введите код подтверждения, отправленный на ваш E-Mail: d***"_s);
        typeKeys(u"000000"_s);
        QVERIFY(waitUntil([&] { return AccountTest::labelShown(code, u"codeMessage"_s); }));
        QCOMPARE(labelText(code, u"codeMessage"_s), u"Код не найден, попробуйте ещё раз"_s);
        QCOMPARE(m_app->current(), code);
    }

    // Status 200 alone is not enough: without a token under data the answer counts as unreadable,
    // step three stays closed, and the input is enabled again for another attempt.
    void successWithoutATokenOpensNoForm() {
        ForgotPassword *forgot = openForgot();
        QVERIFY(forgot);
        m_server.enqueue(forgotEmail, ScriptedAnswer::json(200, QJsonObject{{u"email"_s, u"d***"_s}}));
        m_server.enqueue(forgotVerify,
                         ScriptedAnswer::json(200, QJsonObject{{u"info"_s, u"successfully"_s}}));
        typeKeys(mail);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        auto *code = waitForTop<ForgotVerifyPage>();
        QVERIFY(AccountTest::waitForForm(code));
        typeKeys(u"135790"_s);
        QVERIFY(m_app->waitForSnack(u"The server sent an answer that could not be read."_s, 4));
        QCOMPARE(m_app->current(), code);
        QVERIFY(code->codeInput()->isEnabled());
    }

    void codePageClosedWhileTheCheckRuns() {
        ForgotPassword *forgot = openForgot();
        QVERIFY(forgot);
        m_server.enqueue(forgotEmail, ScriptedAnswer::json(200, QJsonObject{{u"email"_s, u"d***"_s}}));
        m_server.enqueue(forgotVerify,
                         LORVANS_UNITY_ID::held(ScriptedAnswer::json(200, QJsonObject{{u"data"_s, token}})));
        typeKeys(mail);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        auto *code = waitForTop<ForgotVerifyPage>();
        QVERIFY(AccountTest::waitForForm(code));
        typeKeys(u"112233"_s);
        QVERIFY(waitUntil([&] { return m_server.requests(forgotVerify).size() == 1; }));
        QPointer<ForgotVerifyPage> alive(code);
        // Sent to the window and not to the focus widget, because the code input is disabled
        // during the check and may not hold the focus.
        QTest::keyClick(m_app->root.get(), Qt::Key_Escape);
        QVERIFY(waitUntil([&] {
            // Deferred deletions are delivered by hand, as a nested wait does not necessarily run
            // them. The page has to be really gone before the answer is released, or the test
            // would not cover a late answer.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return alive.isNull();
        }));
        m_server.releaseHeld();
        TestSupport::expectQuiet(150);
        QCOMPARE(m_app->current(), forgot);
        // No snack bar at all is allowed, not even the "Contact confirmed" that a successful check
        // brings while the page is open.
        QVERIFY(m_app->snacks.isEmpty());
    }

    void stepThreeClosedWhileTheChangeRuns() {
        UpdatePassword *update = openUpdate();
        QVERIFY(update);
        typePasswords(update, u"abc12345"_s, u"abc12345"_s);
        m_server.enqueue(forgotChange,
                         LORVANS_UNITY_ID::held(ScriptedAnswer::json(200, QJsonObject{{u"data"_s, true}})));
        update->findChild<SimpleButton *>(u"restoreButton"_s)->click();
        QVERIFY(waitUntil([&] { return m_server.requests(forgotChange).size() == 1; }));
        QPointer<UpdatePassword> alive(update);
        // The list is not empty here, since step two has already announced the confirmed contact;
        // so the test compares sizes instead of expecting none.
        const qsizetype snacksBefore = m_app->snacks.size();
        // Closes only step three, without a result, while its request is still held.
        m_app->router()->pop();
        QVERIFY(waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return alive.isNull();
        }));
        m_server.releaseHeld();
        TestSupport::expectQuiet(150);
        // The answer has no screen left to close: the code page stays, nothing is said.
        QVERIFY(top<ForgotVerifyPage>());
        QCOMPARE(m_app->snacks.size(), snacksBefore);
        QVERIFY(m_opener->results.isEmpty());
    }
};

LORVANS_TEST_MAIN(RecoveryTest)
#include "tst_recovery.moc"
