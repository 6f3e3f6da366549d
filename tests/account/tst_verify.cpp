// The contact verification page (route /user/verify) against a scripted server:
// what it asks for, what it shows for each answer, the code check, the resend
// countdown, and answers that come early, late or after the page has gone.

#include "AccountTestSupport.h"
#include "ScreenTest.h"
#include "TestMain.h"

#include "api/ApiGetBloc.h"
#include "api/ApiPostBloc.h"
#include "api/ApiTransport.h"
#include "pages/account/VerifyPage.h"
#include "theme/AppBar.h"
#include "theme/Spinner.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using AccountTest::labelShown;
using AccountTest::labelText;
using AccountTest::typeKeys;
using AccountTest::visible;
using TestSupport::RecordedRequest;
using TestSupport::ScriptedAnswer;
using TestSupport::waitUntil;

namespace {

// Drives the page inside a whole application root by keys, clicks and route changes, and judges it
// by what it shows and by what the server recorded. A GET on the path below asks for a code and a
// POST checks one, and both take answers from the same queue, so an answer has to be queued before
// the action that needs it and in the order the requests will come. The open helpers mount the
// root and hand back the page, the request helpers split the record by method, and cleanup takes
// the root down before the next test.
const QString verifyPath = u"/api/user/verify"_s;
// The usual answer to a request for a code. The masked address in it is what the page shows in its
// description, also when the type is Phone.
const QJsonObject sent{{u"email"_s, u"t***@example.com"_s}, {u"info"_s, u"successfully"_s}};

// A held answer lets the request arrive and be recorded but keeps the reply back until
// releaseHeld(), so a test can look at the page while the request is still running. The argument
// is a copy, so the caller's answer stays as it was.
ScriptedAnswer held(ScriptedAnswer answer) {
    answer.held = true;
    return answer;
}

// Keeps the order of arrival, so index 1 of the result is the second request of that method even
// when requests of the other method came in between.
QList<RecordedRequest> withMethod(const QList<RecordedRequest> &requests, const QByteArray &method) {
    QList<RecordedRequest> out;
    for (const RecordedRequest &r : requests) {
        if (r.method == method)
            out << r;
    }
    return out;
}

} // namespace

// One root lives for one test: open() makes it and cleanup() destroys it. Page pointers handed out
// by the helpers belong to that root and die with it, or earlier when the route changes.
class VerifyPageTest : public ScreenTest {
    Q_OBJECT

    std::unique_ptr<AccountTest::App> m_app;

    // Reads the server's record afresh on each call, so it can be polled inside waitUntil().
    QList<RecordedRequest> codeRequests() const { return withMethod(m_server.requests(verifyPath), "GET"); }
    QList<RecordedRequest> checks() const { return withMethod(m_server.requests(verifyPath), "POST"); }

    // The root in the language, on the given location, with the code answer queued first.
    VerifyPage *open(const ScriptedAnswer &codeAnswer, const QString &location = u"/user/verify"_s,
                     const QString &language = u"en"_s, bool shown = true) {
        // The page asks for its code as soon as it opens, so the answer must be in the queue
        // before go() is called.
        m_server.enqueue(verifyPath, codeAnswer);
        m_app = std::make_unique<AccountTest::App>(language, shown);
        m_app->router()->go(location);
        VerifyPage *page = nullptr;
        // The cast gives null until the current page is a VerifyPage, and the assignment inside
        // the condition keeps the last result. If the wait runs out, the null goes back to the
        // caller.
        waitUntil([&] { return (page = qobject_cast<VerifyPage *>(m_app->current())); });
        return page;
    }
    // Opened with the form standing and the countdown under the test's hand.
    VerifyPage *openForm(AccountTest::ManualTicker **ticker = nullptr) {
        // Uses the default location and English. The first queued answer is used up here, so
        // whatever a test queues afterwards serves its next request, be it a check or a resend.
        VerifyPage *page = open(ScriptedAnswer::json(200, sent));
        if (!AccountTest::waitForForm(page))
            return nullptr;
        // The ticker is swapped once the form stands and before a resend can have started it, so
        // no countdown is running on the old one. Seconds then pass when the test calls fire().
        auto *manual = new AccountTest::ManualTicker;
        page->state()->setTicker(manual);
        if (ticker)
            *ticker = manual;
        return page;
    }

public:
    // The language given here is not the one the pages appear in: open() hands the root its own,
    // English unless a test asks for another.
    VerifyPageTest()
        : ScreenTest({.server = Server::Scripted, .language = u"ru"_s}) {}

private slots:
    // This slot takes the place of the base class's cleanup, which therefore has to be called by
    // hand. The root goes first, while the server and the rest of the base's set-up are still
    // there for it.
    void cleanup() {
        m_app.reset();
        ScreenTest::cleanup();
    }

    // The type column is expected twice over, in the query of the request and as a word in the
    // description. Without a type in the location both say Email.
    void requestsTheCodeForTheTypeInTheLanguage_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("title");
        QTest::newRow("no type, English")
            << u"/user/verify"_s << u"en"_s << u"Email"_s
            << u"Enter the verification code sent to your Email: t***@example.com"_s << u"Verify Code"_s;
        QTest::newRow("no type, Russian")
            << u"/user/verify"_s << u"ru"_s << u"Email"_s
            << u"Введите код подтверждения, отправленный на ваш Email: t***@example.com"_s
            << u"Подтверждение кода"_s;
        // The answer is the same as in the other rows, so the text names Phone but still shows the
        // masked e-mail address: the word comes from the location and the address from the server.
        QTest::newRow("type from the query")
            << u"/user/verify?type=Phone"_s << u"en"_s << u"Phone"_s
            << u"Enter the verification code sent to your Phone: t***@example.com"_s << u"Verify Code"_s;
    }
    void requestsTheCodeForTheTypeInTheLanguage() {
        QFETCH(QString, location);
        QFETCH(QString, language);
        QFETCH(QString, type);
        QFETCH(QString, description);
        QFETCH(QString, title);
        VerifyPage *page = open(ScriptedAnswer::json(200, sent), location, language);
        QVERIFY(AccountTest::waitForForm(page));
        const QList<RecordedRequest> requests = codeRequests();
        // Exactly one, so opening the page must not ask for a second code.
        QCOMPARE(requests.size(), 1);
        // The items are compared as a list of pairs, which fixes their order too: lang first, then
        // type.
        QCOMPARE(requests[0].queryItems(),
                 (QList<std::pair<QString, QString>>{{u"lang"_s, language}, {u"type"_s, type}}));
        QCOMPARE(page->state()->hiddenMail(), u"t***@example.com"_s);
        QCOMPARE(labelText(page, u"verificationDescription"_s), description);
        QCOMPARE(page->findChild<AppBar *>()->titleLabel()->text(), title);
        // The form as it first stands: cells ready, the link there, no countdown, no error.
        QVERIFY(page->codeInput()->isEnabled());
        QVERIFY(visible(page->findChild<QPushButton *>(u"resendLink"_s)));
        QVERIFY(!labelShown(page, u"resendCountdown"_s));
        QVERIFY(!labelShown(page, u"codeMessage"_s));
        QVERIFY(!visible(page->findChild<Spinner *>(u"checkingSpinner"_s)));
        // Alone on the stack, the arrow leads to the main screen.
        QVERIFY(visible(page->findChild<QWidget *>(u"backButton"_s)));
        // The cells have the keyboard.
        QCOMPARE(QApplication::focusWidget(), page->codeInput()->cell(0));
    }

    void failedSendingShowsOnlyTheMessage() {
        const QJsonObject body{{u"detail"_s, u"Too many codes"_s}};
        VerifyPage *page = open(ScriptedAnswer::json(429, body));
        QVERIFY(waitUntil([&] { return page->body() == CodePage::Body::Failed; }));
        // An answer without a word known to the page is shown in display form, with braces and
        // without quotes, and not as raw JSON.
        QCOMPARE(labelText(page, u"sendError"_s), u"{detail: Too many codes}"_s);
        QVERIFY(!visible(page->codeInput()));
        QVERIFY(!visible(page->findChild<QPushButton *>(u"resendLink"_s)));
    }

    void spinnerWhileTheCodeIsSent() {
        VerifyPage *page = open(held(ScriptedAnswer::json(200, sent)));
        QVERIFY(page);
        // Waits until the server has the request, so the state checked next is that of a request
        // under way and not of a page that has yet to send it.
        QVERIFY(waitUntil([&] { return codeRequests().size() == 1; }));
        QCOMPARE(page->body(), CodePage::Body::Sending);
        QVERIFY(visible(page->findChild<QWidget *>(u"sendingSpinner"_s)));
        m_server.releaseHeld();
        QVERIFY(AccountTest::waitForForm(page));
    }

    void fiveDigitsSendNothingTheSixthChecksAtOnce() {
        VerifyPage *page = open(ScriptedAnswer::json(200, sent), u"/user/verify?type=Phone"_s);
        QVERIFY(AccountTest::waitForForm(page));
        // Held, so that the closed cells and the spinner can be checked before the answer moves
        // the application on to the main screen.
        m_server.enqueue(verifyPath,
                         held(ScriptedAnswer::json(200, QJsonObject{{u"info"_s, u"successfully"_s}})));
        typeKeys(u"12345"_s);
        // A count of zero means little right after typing, because a request takes time to arrive.
        // The short wait gives a wrongly sent one the chance to show up.
        TestSupport::expectQuiet(50);
        QCOMPARE(checks().size(), 0);
        typeKeys(u"6"_s);
        QVERIFY(waitUntil([&] { return checks().size() == 1; }));
        // Always the e-mail, whatever the page verifies.
        QCOMPARE(checks()[0].json().toObject(),
                 (QJsonObject{{u"code"_s, u"123456"_s}, {u"type"_s, u"Email"_s}}));
        // While the check runs: cells closed, spinner turning, no message.
        QVERIFY(!page->state()->idle());
        QVERIFY(!page->codeInput()->isEnabled());
        QVERIFY(visible(page->findChild<Spinner *>(u"checkingSpinner"_s)));
        QVERIFY(!labelShown(page, u"codeMessage"_s));
        // Enter on the closed cells sends nothing more.
        page->state()->submit(u"123456"_s);
        // submit() was called directly, past the disabled cells, so the refusal has to come from
        // the state object itself and not from the widget.
        TestSupport::expectQuiet(50);
        QCOMPARE(checks().size(), 1);
        m_server.releaseHeld();
        QVERIFY(waitUntil([&] { return m_app->router()->currentLocation() == u"/index"; }));
    }

    void wrongCodeShowsItsMessageUnderTheCells() {
        VerifyPage *page = openForm();
        QVERIFY(page);
        const QJsonObject body{{u"info"_s, u"code_no_found"_s}, {u"log"_s, u"no such code"_s}};
        // Of this body only the info word decides the message under the cells. The log text does
        // not appear there.
        m_server.enqueue(verifyPath, ScriptedAnswer::json(400, body));
        typeKeys(u"654321"_s);
        QVERIFY(waitUntil([&] { return labelShown(page, u"codeMessage"_s); }));
        QCOMPARE(labelText(page, u"codeMessage"_s), u"Code not found, please try again"_s);
        QCOMPARE(page->state()->ons(), u"code_no_found"_s);
        QVERIFY(page->codeInput()->isEnabled());
        QVERIFY(page->codeInput()->hasError());
        // The digits stay for the user to correct, and the keyboard is back in the cells.
        QCOMPARE(page->codeInput()->code(), u"654321"_s);
        // With six digits entered the keyboard belongs in the last cell, index 5, where Backspace
        // removes the digit typed last.
        QCOMPARE(QApplication::focusWidget(), page->codeInput()->cell(5));
        QCOMPARE(m_app->router()->currentLocation(), u"/user/verify"_s);
        // Deleting a digit takes the message away.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        // Five digits are left, too few for a check, so the server gets nothing until the sixth is
        // typed.
        QCOMPARE(page->codeInput()->code(), u"65432"_s);
        QVERIFY(!labelShown(page, u"codeMessage"_s));
        QVERIFY(!page->codeInput()->hasError());
        // The corrected code is checked again.
        m_server.enqueue(verifyPath, ScriptedAnswer::json(200, QJsonObject{}));
        typeKeys(u"0"_s);
        QVERIFY(waitUntil([&] { return checks().size() == 2; }));
        // 654321 less its last digit, plus the 0 just typed, gives 654320. Index 1 is the second
        // check, the first having carried the wrong code.
        QCOMPARE(checks()[1].json().toObject().value(u"code"_s).toString(), u"654320"_s);
    }

    // An empty message means that no text may appear under the cells. The first and last rows send
    // the same word and differ in status, so 400 gives the message and 401 does not.
    void errorWordsAndTheirMessages_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("anonymous") << 400 << QJsonObject{{u"info"_s, u"anonymous"_s}}
                                   << u"You are not logged in or registered"_s;
        QTest::newRow("unknown word") << 400 << QJsonObject{{u"info"_s, u"weird"_s}} << QString();
        QTest::newRow("no info") << 422 << QJsonObject{{u"detail"_s, u"x"_s}} << QString();
        // 401 carries the sign-in text, which names no word.
        QTest::newRow("401") << 401 << QJsonObject{{u"info"_s, u"anonymous"_s}} << QString();
    }
    void errorWordsAndTheirMessages() {
        QFETCH(int, status);
        QFETCH(QJsonObject, body);
        QFETCH(QString, message);
        VerifyPage *page = openForm();
        QVERIFY(page);
        m_server.enqueue(verifyPath, ScriptedAnswer::json(status, body));
        typeKeys(u"111111"_s);
        // Waits for the error state and not for the label, because in three of the four rows the
        // label does not appear.
        QVERIFY(waitUntil([&] { return page->state()->checkBloc()->state().is<ApiErrorState>(); }));
        QCOMPARE(labelText(page, u"codeMessage"_s), message);
        QCOMPARE(labelShown(page, u"codeMessage"_s), !message.isEmpty());
        QVERIFY(page->codeInput()->isEnabled());
        // The cells are marked as wrong even when there is no text to explain it.
        QCOMPARE(page->codeInput()->hasError(), true);
        // A server's raw answer is no snack bar.
        TestSupport::expectQuiet(50);
        QVERIFY(m_app->snacks.isEmpty());
    }

    void connectionFailureReenablesTheCellsWithoutAMessage() {
        VerifyPage *page = openForm();
        QVERIFY(page);
        // The 150 ms limit makes the unanswered check fail quickly. The timeouts are set through a
        // static call and not on this page's request, so they have to be put back below.
        ApiTransport::setTimeouts({5000ms, 150ms});
        m_server.enqueue(verifyPath, ScriptedAnswer::never());
        typeKeys(u"123123"_s);
        QVERIFY(waitUntil([&] { return page->state()->checkBloc()->state().is<ApiErrorState>(); }));
        QVERIFY(page->codeInput()->isEnabled());
        QVERIFY(!labelShown(page, u"codeMessage"_s));
        // The word stays empty because no answer came to take one from, and without a word there
        // is no message under the cells.
        QCOMPARE(page->state()->ons(), QString());
        // The transport's text is told the way request failures are.
        QVERIFY(m_app->waitForSnack(u"The server took too long to answer."_s, 4));
        // The digits must survive the failure, since the retry below presses Enter without typing
        // them again.
        QCOMPARE(page->codeInput()->code(), u"123123"_s);
        // Enter tries the same code again.
        ApiTransport::setTimeouts({});
        m_server.enqueue(verifyPath, ScriptedAnswer::json(200, QJsonObject{}));
        // Goes to whichever widget has the focus, so this also needs the keyboard to have come
        // back to the cells after they were closed for the check.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(waitUntil([&] { return m_app->router()->currentLocation() == u"/index"; }));
    }

    void rightCodeOpensTheMainScreen() {
        VerifyPage *page = openForm();
        QVERIFY(page);
        m_server.enqueue(verifyPath, ScriptedAnswer::json(200, QJsonObject{{u"info"_s, u"successfully"_s}}));
        // Seven characters with a space in the middle: the paste has to find the six digits among
        // them for the check to go out.
        QApplication::clipboard()->setText(u"777 777"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        QVERIFY(waitUntil([&] { return m_app->router()->currentLocation() == u"/index"; }));
        // A depth of 1 means the verification page was replaced and not left underneath, so there
        // is no way back to it.
        QCOMPARE(m_app->router()->depth(), 1);
        QVERIFY(m_app->waitForSnack(u"Contact confirmed"_s, 3));
        // Pasting fills six cells at once but must send one check, not one for each cell.
        QCOMPARE(checks().size(), 1);
    }

    void resendCountsDownAMinute() {
        // Fired by hand, the ticker runs through the whole minute without real waiting.
        AccountTest::ManualTicker *ticker = nullptr;
        VerifyPage *page = openForm(&ticker);
        QVERIFY(page);
        // The pointer is used to the end of the test, through the sending state and back, so the
        // page has to hide and show this one button and not build a new one.
        auto *link = page->findChild<QPushButton *>(u"resendLink"_s);
        m_server.enqueue(verifyPath, held(ScriptedAnswer::json(200, sent)));
        // The language of the moment goes with the new request.
        QCoro::waitFor(LocaleProvider::shared().setLocale(u"ru"_s));
        link->click();
        QVERIFY(waitUntil([&] { return codeRequests().size() == 2; }));
        QCOMPARE(codeRequests()[1].queryItems(),
                 (QList<std::pair<QString, QString>>{{u"lang"_s, u"ru"_s}, {u"type"_s, u"Email"_s}}));
        QCOMPARE(page->body(), CodePage::Body::Sending);
        m_server.releaseHeld();
        QVERIFY(AccountTest::waitForForm(page));
        QVERIFY(ticker->isActive());
        QVERIFY(!visible(link));
        QCOMPARE(labelText(page, u"resendCountdown"_s),
                 u"Повторно письмо сможете отправить через 60 секунд"_s);
        // Changing the language must rewrite the countdown at once, without waiting for the next
        // tick, and must not change the number.
        QCoro::waitFor(LocaleProvider::shared().setLocale(u"en"_s));
        QCOMPARE(labelText(page, u"resendCountdown"_s), u"You can resend the email in 60 seconds"_s);
        // A second resend within the minute does nothing.
        page->state()->resend();
        // resend() was called directly because the link is hidden now. The running countdown is
        // what has to stop it.
        TestSupport::expectQuiet(50);
        QCOMPARE(codeRequests().size(), 2);
        // The countdown starts at 60, so 59 ticks take it through 59 down to 1 with the link still
        // hidden, and the tick after the loop, the sixtieth, brings it to 0.
        for (int left = 59; left >= 1; --left) {
            ticker->fire();
            QCOMPARE(page->state()->resendTimer(), left);
            QCOMPARE(labelText(page, u"resendCountdown"_s),
                     u"You can resend the email in %1 seconds"_s.arg(left));
            QVERIFY(!visible(link));
        }
        ticker->fire();
        QCOMPARE(page->state()->resendTimer(), 0);
        // At zero the ticker must stop by itself, otherwise further ticks would keep coming with
        // nothing left to count.
        QVERIFY(!ticker->isActive());
        QVERIFY(visible(link));
        QVERIFY(!labelShown(page, u"resendCountdown"_s));
        // And the link works again.
        m_server.enqueue(verifyPath, ScriptedAnswer::json(200, sent));
        link->click();
        QVERIFY(waitUntil([&] { return codeRequests().size() == 3; }));
        // The second countdown starts from the full 60 again, not from where the first one ended.
        QCOMPARE(page->state()->resendTimer(), 60);
    }

    void realTickerTicksOnceASecond() {
        // Uses open() and not openForm(), which would replace the real ticker this test is about.
        VerifyPage *page = open(ScriptedAnswer::json(200, sent));
        QVERIFY(AccountTest::waitForForm(page));
        auto *ticker = qobject_cast<SecondTicker *>(page->state()->ticker());
        QVERIFY(ticker);
        QVERIFY(!ticker->isActive());
        m_server.enqueue(verifyPath, ScriptedAnswer::json(200, sent));
        page->findChild<QPushButton *>(u"resendLink"_s)->click();
        QVERIFY(ticker->isActive());
        // Checks the interval instead of waiting a real second for a tick.
        QCOMPARE(ticker->intervalMs(), 1000);
        QVERIFY(waitUntil([&] { return codeRequests().size() == 2; }));
        // Closing the page stops the countdown with it.
        QPointer<SecondTicker> alive(ticker);
        m_app->router()->go(u"/index"_s);
        QVERIFY(waitUntil([&] {
            // A deleteLater() may stay queued while a test polls, so deferred deletions are pushed
            // through on each round. The guarded pointer turns null once the ticker is destroyed.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return alive.isNull();
        }));
    }

    void answerBeforeTheWindowIsShown() {
        // The last argument keeps the window hidden, so the answer arrives and the form is built
        // before anything is on the screen.
        VerifyPage *page = open(ScriptedAnswer::json(200, sent), u"/user/verify"_s, u"en"_s, false);
        QVERIFY(AccountTest::waitForForm(page));
        QVERIFY(!page->isVisible());
        m_app->show();
        QVERIFY(visible(page->codeInput()));
        // The focus comes with the activation of the window, which happens some time after show(),
        // so it has to be waited for.
        QVERIFY(waitUntil([&] { return QApplication::focusWidget() == page->codeInput()->cell(0); }));
        typeKeys(u"1"_s);
        QCOMPARE(page->codeInput()->code(), u"1"_s);
    }

    void pageLeftWhileItsRequestsRun_data() {
        QTest::addColumn<bool>("duringCheck");
        QTest::newRow("sending the code") << false;
        QTest::newRow("checking the code") << true;
    }
    void pageLeftWhileItsRequestsRun() {
        QFETCH(bool, duringCheck);
        // For the check the form must stand first, with its code answer already used. For the
        // sending case that first answer is itself the held one.
        VerifyPage *page = duringCheck ? openForm() : open(held(ScriptedAnswer::json(200, sent)));
        QVERIFY(page);
        if (duringCheck) {
            m_server.enqueue(verifyPath, held(ScriptedAnswer::json(200, QJsonObject{})));
            typeKeys(u"123456"_s);
            QVERIFY(waitUntil([&] { return checks().size() == 1; }));
        } else {
            // Leaving before the request has reached the server would test a page with nothing
            // under way.
            QVERIFY(waitUntil([&] { return codeRequests().size() == 1; }));
        }
        QPointer<VerifyPage> alive(page);
        m_app->router()->go(u"/rules"_s);
        // The page must be gone before the answers are released, so that they arrive with nobody
        // left to take them.
        QVERIFY(waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return alive.isNull();
        }));
        m_server.releaseHeld();
        TestSupport::expectQuiet(150);
        // A right code normally leads to the main screen and a snack bar. Here the late answer may
        // do neither, and the user stays on the page chosen since.
        QCOMPARE(m_app->router()->currentLocation(), u"/rules"_s);
        QVERIFY(m_app->snacks.isEmpty());
    }
};

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included after it.
LORVANS_TEST_MAIN(VerifyPageTest)
#include "tst_verify.moc"
