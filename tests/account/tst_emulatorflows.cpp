// Verification and recovery end to end against the emulator: the codes come from
// its control surface, as they would from the mail, and the changed password signs in.

#include "AccountTestSupport.h"
#include "ScreenTest.h"
#include "TestMain.h"
#include "support/Emulator.h"

#include "controls/PassInputFieldContainer.h"
#include "controls/SimpleButtonBorder.h"
#include "controls/SimpleInputFieldContainer.h"
#include "pages/account/ForgotPassword.h"
#include "pages/account/ForgotVerifyPage.h"
#include "pages/account/Login.h"
#include "pages/account/UpdatePassword.h"
#include "pages/account/VerifyPage.h"

#include <QUrlQuery>

using namespace Qt::StringLiterals;
using AccountTest::labelText;
using AccountTest::typeKeys;
using TestSupport::waitUntil;

// Each case creates an account on the emulator, opens the application at a page and walks through
// a code flow with typed keys. The codes are read back from the emulator by address and purpose
// once the code page shows its form. The outcome is checked on both sides: the screen and snack
// bar in the application, and the remaining code or a new sign-in on the server.
class EmulatorFlowsTest : public ScreenTest {
    Q_OBJECT

    std::unique_ptr<AccountTest::App> m_app;

    // The live code of this address and purpose, as the mail would bring it.
    QString codeFor(const QString &email, const QString &purpose) const {
        // The query is built and fully encoded so that the address can travel in the URL.
        QUrlQuery query;
        query.addQueryItem(u"email"_s, email);
        const QJsonArray codes =
            m_emulator.call("GET", u"/__emulator/codes?"_s + query.toString(QUrl::FullyEncoded))
                .body.toObject()
                .value(u"codes"_s)
                .toArray();
        // One address may have codes for several purposes, so the first with the wanted purpose is
        // taken. An empty string means there is none, which is how a case sees that a code has
        // been used up.
        for (const QJsonValue &c : codes) {
            if (c.toObject().value(u"purpose"_s).toString() == purpose)
                return c.toObject().value(u"code"_s).toString();
        }
        return {};
    }
    // Gives a well-formed code that is sure to be wrong: "000000", or "111111" when the real code
    // happens to be "000000".
    static QString otherThan(const QString &code) { return code == u"000000" ? u"111111"_s : u"000000"_s; }

public:
    EmulatorFlowsTest()
        : ScreenTest({.server = Server::Emulator, .language = u"ru"_s}) {}

private slots:
    void cleanup() {
        // The application is destroyed before the base class cleans up.
        m_app.reset();
        ScreenTest::cleanup();
    }

    void confirmingTheEmail() {
        const QString email = u"unconfirmed@example.com"_s;
        const QString token = m_emulator.createUser({{u"username"_s, u"unconfirmed"_s},
                                                     {u"password"_s, u"pw-123456"_s},
                                                     {u"email"_s, email},
                                                     {u"verify_email"_s, false}});
        QVERIFY(!token.isEmpty());
        // The token returned by createUser() goes into the settings, so the application starts
        // signed in as the unconfirmed user.
        m_app =
            std::make_unique<AccountTest::App>(u"en"_s, true, QHash<QString, QString>{{u"token"_s, token}});
        m_app->router()->go(u"/user/verify"_s);
        QVERIFY(waitUntil([&] { return qobject_cast<VerifyPage *>(m_app->current()); }));
        auto *page = qobject_cast<VerifyPage *>(m_app->current());
        // The keys below go to whatever has the focus, so the form has to be there before anything
        // is typed.
        QVERIFY(AccountTest::waitForForm(page));
        QVERIFY(labelText(page, u"verificationDescription"_s)
                    .startsWith(u"Enter the verification code sent to your Email: "_s));
        const QString code = codeFor(email, u"verify"_s);
        QCOMPARE(code.size(), 6);

        // No Enter follows: the sixth digit alone hands the code in.
        typeKeys(otherThan(code));
        QVERIFY(waitUntil([&] { return AccountTest::labelShown(page, u"codeMessage"_s); }));
        QCOMPARE(labelText(page, u"codeMessage"_s), u"Code not found, please try again"_s);
        // The refused code leaves six filled cells with the focus on the last. The first Backspace
        // clears that cell in place and the other five each move back one cell and clear it, so
        // the right code starts in an empty first cell.
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        typeKeys(code);
        QVERIFY(waitUntil([&] { return m_app->router()->currentLocation() == u"/index"; }, 8000));
        QVERIFY(m_app->waitForSnack(u"Contact confirmed"_s, 3));
        // Used up: the code no longer stands.
        QCOMPARE(codeFor(email, u"verify"_s), QString());
    }

    void recoveringThePasswordFromTheSignInScreen() {
        const QString email = u"forgetful@example.com"_s;
        QVERIFY(
            !m_emulator
                 .createUser(
                     {{u"username"_s, u"forgetful"_s}, {u"password"_s, u"old-pass-1"_s}, {u"email"_s, email}})
                 .isEmpty());
        m_app = std::make_unique<AccountTest::App>(u"en"_s);
        m_app->router()->go(u"/user/login"_s);
        QVERIFY(waitUntil([&] { return qobject_cast<Login *>(m_app->current()); }));
        auto *login = qobject_cast<Login *>(m_app->current());
        login->findChild<SimpleButtonBorder *>(u"forgotButton"_s)->click();
        QVERIFY(waitUntil([&] { return qobject_cast<ForgotPassword *>(m_app->current()); }));
        // Relies on the recovery page giving its address field the focus when it opens.
        typeKeys(email);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(waitUntil([&] { return qobject_cast<ForgotVerifyPage *>(m_app->current()); }));
        auto *codePage = qobject_cast<ForgotVerifyPage *>(m_app->current());
        QVERIFY(AccountTest::waitForForm(codePage));
        const QString code = codeFor(email, u"forgot"_s);
        QCOMPARE(code.size(), 6);
        typeKeys(code);
        // Typing the sixth digit submits the code, and the longer limit of 8000 ms leaves time for
        // the answer and the change of page.
        QVERIFY(waitUntil([&] { return qobject_cast<UpdatePassword *>(m_app->current()); }, 8000));
        auto *update = qobject_cast<UpdatePassword *>(m_app->current());
        QTest::keyClicks(update->passField()->lineEdit(), u"new-pass-2"_s);
        QTest::keyClicks(update->repeatField()->lineEdit(), u"new-pass-2"_s);
        QTest::keyClick(update->repeatField()->lineEdit(), Qt::Key_Return);
        // Back on the sign-in screen, which opened the recovery.
        QVERIFY(waitUntil([&] { return m_app->router()->depth() == 1; }, 8000));
        QCOMPARE(m_app->current(), login);
        QVERIFY(m_app->waitForSnack(u"Your password has been changed."_s, 4));
        // signIn() gives an empty token when refused, so the pair shows that the new password
        // works and the old one no longer does.
        QVERIFY(!m_emulator.signIn(u"forgetful"_s, u"new-pass-2"_s).isEmpty());
        QVERIFY(m_emulator.signIn(u"forgetful"_s, u"old-pass-1"_s).isEmpty());
    }
};

LORVANS_TEST_MAIN(EmulatorFlowsTest)
#include "tst_emulatorflows.moc"
