// The sign-in and registration screens against the emulator (real accounts) and a
// scripted server (exact failures): focus and keyboard, one request per sign-in,
// what is stored, what the user is told, and that nothing secret leaks.

#include "ApiFixture.h"
#include "Emulator.h"
#include "ScreenTest.h"
#include "ScriptedServer.h"
#include "TestMain.h"
#include "TestSupport.h"

#include "api/ApiLoginBloc.h"
#include "api/ExceptionText.h"
#include "api/HttpClient.h"
#include "api/Urls.h"
#include "controls/PassInputFieldContainer.h"
#include "controls/SimpleButton.h"
#include "controls/SimpleButtonBorder.h"
#include "controls/SimpleInputFieldContainer.h"
#include "generated/S.h"
#include "main/LocaleProvider.h"
#include "main/Main.h"
#include "main/Router.h"
#include "pages/account/Login.h"
#include "pages/account/LoginState.h"
#include "pages/account/Register.h"
#include "pages/account/widgets/CountryField.h"
#include "pages/index/Index.h"
#include "pages/profile/InfoPage.h"
#include "pages/start/LanguageToggle.h"
#include "theme/SnackBar.h"

#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using TestSupport::Emulator;
using TestSupport::ScriptedAnswer;
using TestSupport::ScriptedServer;
using TestSupport::waitUntil;

// Drives the sign-in and registration screens inside a complete Main window and checks the
// requests sent, the screen on top, the message shown and the stored values. A test first picks
// its server with useEmulator or useScripted, then calls openScreen, which installs a fresh
// recording store, builds the window and waits for the wanted screen. The emulator serves the
// cases that need real accounts and refusals, while the scripted server gives exact or held
// answers. Results are awaited by polling, since answers and screen changes arrive through the
// event loop. The window and the screens in it live until cleanup.
class SignInScreensTest : public ScreenTest {
    Q_OBJECT

    ScriptedServer &m_scripted = m_server;
    // Screens returned by openScreen are found through this window's router, so they must not be
    // used once it has been reset.
    std::unique_ptr<Main> m_root;
    // Not deleted here. It is null until openScreen installs a store, so a test reads it only
    // after opening a screen.
    TestSupport::RecordingSettingsStore *m_store = nullptr;

    // Starts the application's window at a route, with the given stored values. Returns null if a
    // screen of type T is not on top within the time limit, so callers check the result.
    template <typename T> T *openScreen(const QString &location, QHash<QString, QString> stored = {}) {
        // This replaces a value passed by the caller, while language_code below is only filled in
        // when it is missing, which lets a test start in Russian.
        stored.insert(u"read_rules"_s, u"true"_s);
        if (!stored.contains(u"language_code"_s))
            stored.insert(u"language_code"_s, u"en"_s);
        // The store has to be in place before Main is built and started, so that start-up already
        // finds the stored values.
        m_store = TestSupport::installRecordingStore(stored);
        m_root = std::make_unique<Main>();
        m_root->resize(1280, 720);
        m_root->show();
        m_root->start(location);
        // As start-up does: the shared holder follows the stored language.
        LocaleProvider::shared().loadLocale();
        T *screen = nullptr;
        waitUntil(
            [&] {
                // Assigned on each poll: the cast gives null while another kind of screen is on
                // top, so after a timeout the function returns null and not a wrong screen.
                screen = qobject_cast<T *>(m_root->router()->currentScreen());
                return screen != nullptr;
            },
            20000);
        return screen;
    }

    // Only the message on show at this moment; one still waiting behind it is not seen. That is
    // why tests wait for a text and do not read it once.
    QString snack() const { return m_root->snackBarHost()->currentText(); }
    bool snackShown(const QString &text) const {
        // The emulator answers late on a busy machine; a message ahead in the queue may
        // stand its seconds first.
        return waitUntil([&] { return snack() == text; }, 20000);
    }

    // Also takes the password fields, which convert to the base container. Keys are added to the
    // text already in the field.
    static void type(SimpleInputFieldContainer *field, const QString &text) {
        field->lineEdit()->setFocus();
        QTest::keyClicks(field->lineEdit(), text);
    }
    // The search starts from the given screen because names repeat: both Login and Register have a
    // loginField, and both can be on the stack at once. Gives null for an unknown name, which
    // callers do not check.
    static SimpleInputFieldContainer *field(QWidget *screen, const QString &name) {
        return screen->findChild<SimpleInputFieldContainer *>(name);
    }

    // Called before openScreen, so the screen's first request already goes to the emulator.
    // Clearing the recorded requests lets a test expect a count of exactly 1.
    void useEmulator() {
        Urls::overrideServerOrigin(m_emulator.origin());
        m_emulator.clearFaults();
        m_emulator.clearRequests();
    }
    // The counterpart for scripted answers. Tests call it before they enqueue anything, so that
    // the reset cannot touch their own answers.
    void useScripted() { ApiFixture::resetServer(m_scripted); }

public:
    SignInScreensTest()
        : ScreenTest({.server = Server::EmulatorAndScripted}) {}

private slots:
    // QtTest calls only the most derived cleanup, so the base one is called by hand, after the
    // window and its screens are gone.
    void cleanup() {
        m_root.reset();
        ScreenTest::cleanup();
    }

    void signInWithTheKeyboard() {
        useEmulator();
        auto *login = openScreen<Login>(u"/user/login"_s);
        QVERIFY(login);
        // The user name field has the focus when the screen opens; Tab goes on to the password.
        QVERIFY(waitUntil([&] { return field(login, u"loginField"_s)->lineEdit()->hasFocus(); }));
        // Typed into whatever has the focus, not into a named field, so that a wrong starting
        // focus or Tab order makes the test fail.
        QTest::keyClicks(QApplication::focusWidget(), u"demo"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        auto *pass = login->findChild<PassInputFieldContainer *>(u"passField"_s);
        QVERIFY(pass->lineEdit()->hasFocus());
        QCOMPARE(pass->lineEdit()->echoMode(), QLineEdit::Password);
        QTest::keyClicks(pass->lineEdit(), u"demo123"_s);
        // Enter pressed twice before the answer: one request.
        QTest::keyClick(pass->lineEdit(), Qt::Key_Return);
        // The answer cannot have been handled between the two key presses, as the event loop does
        // not wait here. The form itself has to ignore the second one.
        QTest::keyClick(pass->lineEdit(), Qt::Key_Return);
        QVERIFY(waitUntil([&] { return qobject_cast<Index *>(m_root->router()->currentScreen()); }));
        QCOMPARE(m_emulator.requests(u"/api/user/login"_s).size(), 1);
        const QJsonObject body = m_emulator.requests(u"/api/user/login"_s).first().json.toObject();
        QCOMPARE(body.value(u"username"_s).toString(), u"demo"_s);
        // The emulator makes up the token, so the test can only ask that there is one;
        // heldAnswerShowsWaiting checks an exact value.
        QVERIFY(!m_store->values.value(u"token"_s).isEmpty());
        // Depth 1 shows that the main screen took the place of the form, so going back cannot lead
        // to it.
        QCOMPARE(m_root->router()->depth(), 1);
        // The password is nowhere in the store.
        for (const QString &value : m_store->values)
            QVERIFY(!value.contains(u"demo123"_s));
    }

    void heldAnswerShowsWaiting() {
        useScripted();
        // The lambda is called on the spot, just to set held on the answer before it is queued.
        m_scripted.enqueue(u"/api/user/login"_s, [] {
            ScriptedAnswer a = ScriptedAnswer::json(200, QJsonObject{{u"auth_token"_s, u"t-1"_s}});
            a.held = true;
            return a;
        }());
        auto *login = openScreen<Login>(u"/user/login"_s);
        QVERIFY(login);
        auto *button = login->findChild<SimpleButton *>(u"loginButton"_s);
        QCOMPARE(button->text(), u"Login"_s);
        // Nothing has been typed, and the request is still expected: the form does not hold back
        // empty fields.
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return button->text() == S::of(nullptr).waiting(); }));
        QTest::mouseClick(button, Qt::LeftButton);
        // Goes round the button, so the block on a second request has to sit in the form's own
        // submit and not only in how the button behaves.
        login->submit();
        // The first request reaches the server; the presses while it runs add none.
        QVERIFY(waitUntil([&] { return m_scripted.requests(u"/api/user/login"_s).size() >= 1; }));
        // Gives a wrong second request time to reach the server before the exact count; the wait
        // above would be content with two.
        TestSupport::expectQuiet(100);
        QCOMPARE(m_scripted.requests(u"/api/user/login"_s).size(), 1);
        m_scripted.releaseHeld();
        QVERIFY(waitUntil([&] { return qobject_cast<Index *>(m_root->router()->currentScreen()); }));
        // The auth_token field of the answer is what ends up in the store as token.
        QCOMPARE(m_store->values.value(u"token"_s), u"t-1"_s);
    }

    void failuresKeepTheForm_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("expectedSnack"); // empty: any non-empty text
        // The account demo exists with the password demo123, and the test types wrong-secret-1, so
        // this refusal comes from the emulator.
        QTest::newRow("wrong password (emulator)") << u"emulator"_s << QString();
        // The word state is a marker, not a text: the message must then equal the one in the
        // state's error. The rows with an empty text accept any message.
        QTest::newRow("404: the state's message") << u"404"_s << u"state"_s;
        QTest::newRow("500 html page") << u"500"_s << QString();
        QTest::newRow("garbage 200") << u"garbage"_s << QString();
        // Points the client at port 1 of the local machine, where normally nothing listens, so the
        // connection fails without any answer.
        QTest::newRow("server down") << u"down"_s << QString();
    }
    void failuresKeepTheForm() {
        QFETCH(QString, how);
        QFETCH(QString, expectedSnack);
        if (how == u"emulator") {
            useEmulator();
        } else {
            useScripted();
            if (how == u"404")
                m_scripted.enqueue(
                    u"/api/user/login"_s,
                    ScriptedAnswer::json(404, QJsonObject{{u"detail"_s, u"no such account"_s}}));
            else if (how == u"500")
                m_scripted.enqueue(u"/api/user/login"_s,
                                   ScriptedAnswer::text(500, "<html>Bad gateway</html>"));
            else if (how == u"garbage")
                m_scripted.enqueue(u"/api/user/login"_s, ScriptedAnswer::text(200, "\x01\x02not json"));
            else if (how == u"down")
                Urls::overrideServerOrigin(u"http://127.0.0.1:1"_s);
        }
        auto *login = openScreen<Login>(u"/user/login"_s);
        QVERIFY(login);
        type(field(login, u"loginField"_s), u"demo"_s);
        type(login->findChild<PassInputFieldContainer *>(u"passField"_s), u"wrong-secret-1"_s);
        login->submit();
        // Waits for the state to carry the error first, because the lines below read its message
        // and would otherwise follow a null pointer.
        QVERIFY(waitUntil([&] { return login->state()->error() != nullptr; }));
        if (expectedSnack == u"state")
            QVERIFY2(snackShown(login->state()->error()->message), qPrintable(snack()));
        else
            QVERIFY(waitUntil([&] { return !snack().isEmpty(); }));
        // Whatever the server or the client has to say, the typed password must not be repeated in
        // the message.
        QVERIFY(!snack().contains(u"wrong-secret-1"_s));
        // Still the sign-in screen, the texts as typed, the button ready again, nothing stored.
        QCOMPARE(m_root->router()->currentScreen(), login);
        // Both the form's own value and the text in the edit are compared, since the two could
        // drift apart after a failure.
        QCOMPARE(login->login(), u"demo"_s);
        QCOMPARE(field(login, u"loginField"_s)->lineEdit()->text(), u"demo"_s);
        QCOMPARE(login->findChild<SimpleButton *>(u"loginButton"_s)->text(), u"Login"_s);
        // Asks that the key is missing altogether, so even an empty token written after a failure
        // would be caught.
        QVERIFY(!m_store->values.contains(u"token"_s));
    }

    void languageToggleSwitchesTheScreen() {
        useScripted();
        auto *login = openScreen<Login>(u"/user/login"_s, {{u"language_code"_s, u"ru"_s}});
        QVERIFY(login);
        QVERIFY(waitUntil([&] { return LocaleProvider::shared().locale() == u"ru"_s; }));
        auto *toggle = login->findChild<LanguageToggle *>();
        // Position 0 is Russian and 1 is English. Waiting for 0 makes sure that the toggle has
        // taken up the stored language before it is changed.
        QVERIFY(waitUntil([&] { return toggle->selectLang() == 0; }));
        auto *title = login->findChild<QLabel *>(u"loginTitle"_s);
        // Kept from before the switch, so the test can show that the title really changed and was
        // not English from the start.
        const QString russian = title->text();
        toggle->select(1);
        // The choice has to reach the store as well as the screen, so that the next start can pick
        // it up.
        QVERIFY(waitUntil([&] { return m_store->values.value(u"language_code"_s) == u"en"_s; }));
        QVERIFY(waitUntil([&] { return title->text() == u"Entry"_s; }));
        QVERIFY(russian != title->text());
        QCOMPARE(login->findChild<SimpleButton *>(u"loginButton"_s)->text(), u"Login"_s);
        // The loaded language belongs to S and not to the window, so it outlives this screen. The
        // test ends with English loaded, which other tests expect in their texts.
        S::load(u"en"_s);
    }

    void registerSendsTheFormAndSignsIn() {
        useEmulator();
        auto *login = openScreen<Login>(u"/user/login"_s);
        QVERIFY(login);
        QTest::mouseClick(login->findChild<SimpleButtonBorder *>(u"registerButton"_s), Qt::LeftButton);
        Register *reg = nullptr;
        // The lambda assigns and tests in one go, so reg is set as soon as the wait succeeds.
        QVERIFY(
            waitUntil([&] { return (reg = qobject_cast<Register *>(m_root->router()->currentScreen())); }));
        QCOMPARE(m_root->router()->depth(), 2);
        QVERIFY(waitUntil([&] { return field(reg, u"loginField"_s)->lineEdit()->hasFocus(); }));
        // The emulator refuses a user name that is taken, so each run needs a new one. A clock
        // reading that ends in 12345 gives newcomer12345; the number comes round again after
        // 100000 ms, or 100 seconds.
        const QString name = u"newcomer%1"_s.arg(QDateTime::currentMSecsSinceEpoch() % 100000);
        type(field(reg, u"loginField"_s), name);
        // Cyrillic arrives as committed input-method text, as from a real keyboard layout.
        QLineEdit *nameEdit = field(reg, u"nameField"_s)->lineEdit();
        nameEdit->setFocus();
        // A local object is enough, because sendEvent delivers the event before it returns and
        // does not take ownership of it.
        QInputMethodEvent input;
        input.setCommitString(u"Новый Пользователь"_s);
        QApplication::sendEvent(nameEdit, &input);
        type(field(reg, u"emailField"_s), name + u"@example.com"_s);
        type(reg->findChild<PassInputFieldContainer *>(u"passField"_s), u"s3cret-pass"_s);
        type(reg->findChild<PassInputFieldContainer *>(u"repeatField"_s), u"s3cret-pass"_s);
        // The focus is still in the repeat field after typing, so this also shows that Enter in
        // the last field sends the form.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(snackShown(u"Register"_s));
        const auto sent = m_emulator.requests(u"/api/user/register"_s);
        QCOMPARE(sent.size(), 1);
        const QJsonObject body = sent.first().json.toObject();
        QCOMPARE(body.value(u"country"_s).toString(), u"RU"_s); // never touched
        QCOMPARE(body.value(u"username"_s).toString(), name);
        QCOMPARE(body.value(u"password1"_s).toString(), u"s3cret-pass"_s);
        QCOMPARE(body.value(u"name"_s).toString(), u"Новый Пользователь"_s);
        // Signed in: the token is stored and the main screen replaced the forms; the feed then
        // sends the unconfirmed user to verification, over the main screen.
        QVERIFY(waitUntil([&] { return !m_store->values.value(u"token"_s).isEmpty(); }));
        QVERIFY(waitUntil([&] { return m_root->router()->currentLocation().startsWith(u"/user/verify"_s); },
                          8000));
        // Exactly two entries: both the sign-in and the registration form have left the stack, and
        // going back from verification leads to the main screen.
        QCOMPARE(m_root->router()->stackLocations(), (QStringList{u"/index"_s, u"/user/verify"_s}));
    }

    // The word column holds the server's error word. The test turns it into the text on screen
    // through ExceptionText, so the rows do not depend on the wording.
    void registrationRefusals_data() {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<QString>("word");
        QTest::newRow("taken user name")
            << u"demo"_s << u"x1@example.com"_s << u"pw"_s << u"username_exist"_s;
        // The password typed is pw in all filled rows, so only here does the repeat differ from
        // it.
        QTest::newRow("passwords differ")
            << u"fresh1"_s << u"x2@example.com"_s << u"other"_s << u"passwords_not_match"_s;
        QTest::newRow("bad e-mail") << u"fresh2"_s << u"not-an-address"_s << u"pw"_s << u"data_not_correct"_s;
        // An empty login means that no field is touched at all, not just that the name is left
        // out.
        QTest::newRow("empty fields") << QString() << QString() << QString() << u"data_not_correct"_s;
    }
    // The refusals come from the emulator, so even differing passwords and empty fields have to be
    // sent; the form does not stop them itself.
    void registrationRefusals() {
        QFETCH(QString, login);
        QFETCH(QString, email);
        QFETCH(QString, repeat);
        QFETCH(QString, word);
        useEmulator();
        auto *reg = openScreen<Register>(u"/register"_s);
        QVERIFY(reg);
        if (!login.isEmpty()) {
            type(field(reg, u"loginField"_s), login);
            type(field(reg, u"nameField"_s), u"Name"_s);
            type(field(reg, u"emailField"_s), email);
            type(reg->findChild<PassInputFieldContainer *>(u"passField"_s), u"pw"_s);
            type(reg->findChild<PassInputFieldContainer *>(u"repeatField"_s), repeat);
        }
        // A country chosen from the list is what goes out.
        auto *combo = reg->findChild<CountryField *>(u"countryField"_s)->comboBox();
        QCOMPARE(combo->count(), 5);
        combo->setCurrentIndex(3);
        // QComboBox emits activated only when the user picks an entry, not on setCurrentIndex, so
        // the signal is sent by hand to stand for that pick. Index 3 is US.
        emit combo->activated(3);
        QCOMPARE(reg->country(), u"US"_s);
        reg->submit();
        QVERIFY(snackShown(ExceptionText::standardExceptionTextError(word)));
        // Read only after the message has appeared, when the request is sure to be recorded;
        // last() on an empty list would be an error.
        QCOMPARE(m_emulator.requests(u"/api/user/register"_s)
                     .last()
                     .json.toObject()
                     .value(u"country"_s)
                     .toString(),
                 u"US"_s);
        QCOMPARE(m_root->router()->currentScreen(), reg);
        // A refusal must leave what was typed, so the user can correct one field and send again.
        QCOMPARE(field(reg, u"loginField"_s)->lineEdit()->text(), login);
        QVERIFY(!m_store->values.contains(u"token"_s));
    }

    void backToLoginSendsNothing() {
        useScripted();
        auto *login = openScreen<Login>(u"/user/login"_s);
        QVERIFY(login);
        m_root->router()->push(u"/register"_s);
        Register *reg = nullptr;
        QVERIFY(
            waitUntil([&] { return (reg = qobject_cast<Register *>(m_root->router()->currentScreen())); }));
        QTest::mouseClick(reg->findChild<SimpleButtonBorder *>(u"backToLogin"_s), Qt::LeftButton);
        // The pointer comparison asks for the form that was there before, not a new one opened on
        // top.
        QVERIFY(waitUntil([&] { return m_root->router()->currentScreen() == login; }));
        QVERIFY(m_scripted.requests(u"/api/user/register"_s).isEmpty());
    }

    // The sign-in form reaches the information page by its route, and back leads to the form.
    void infoButtonOpensTheInformationPage() {
        useScripted();
        auto *login = openScreen<Login>(u"/user/login"_s);
        QVERIFY(login);
        QTest::mouseClick(login->findChild<SimpleButtonBorder *>(u"infoButton"_s), Qt::LeftButton);
        // The page opens over the form, as the depth of 2 below confirms, which is why going back
        // finds the same Login object.
        QVERIFY(waitUntil([&] { return qobject_cast<InfoPage *>(m_root->router()->currentScreen()); }));
        QCOMPARE(m_root->router()->currentLocation(), u"/info"_s);
        QCOMPARE(m_root->router()->depth(), 2);
        m_root->router()->back();
        QVERIFY(waitUntil([&] { return m_root->router()->currentScreen() == login; }));
    }
};

// The class with Q_OBJECT is declared in this source file, so its moc output is included right
// after the test's main.
LORVANS_TEST_MAIN(SignInScreensTest)
#include "tst_signin_screens.moc"
