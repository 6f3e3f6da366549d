// Account flows end to end against the emulator: the profile module signed in and
// not, editing the profile, logout and account deletion ending the session on both
// sides, and no password or token in the error log or the settings.

#include "Emulator.h"
#include "ScreenTest.h"
#include "TestMain.h"
#include "TestSupport.h"

#include "api/HttpClient.h"
#include "api/Urls.h"
#include "controls/PassInputFieldContainer.h"
#include "controls/SimpleButton.h"
#include "controls/SimpleInputFieldContainer.h"
#include "controls/TextFieldWidget.h"
#include "generated/S.h"
#include "main/LocaleProvider.h"
#include "main/Main.h"
#include "main/Router.h"
#include "pages/account/Login.h"
#include "pages/common/AccountGate.h"
#include "pages/common/LorvanListModel.h"
#include "pages/common/NameBigWidget.h"
#include "pages/index/Index.h"
#include "pages/profile/ChangeProfilePage.h"
#include "pages/profile/Profile.h"
#include "pages/profile/ProfileMenu.h"
#include "pages/profile/SelectProfile.h"
#include "pages/profile/SelectProfileState.h"
#include "pages/profile/Settings.h"
#include "pages/profile/widgets/ProfileMenuButton.h"
#include "theme/SnackBar.h"

#include <QDialog>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using TestSupport::Emulator;
using TestSupport::waitUntil;

// These cases run a whole application root against the emulator, drive it with clicks, keys and
// page methods, and then check the screen, the settings store and the server's answers. A case
// first prepares an account or token on the emulator, then calls start(), which fills m_store and
// m_root. The helpers that read the current screen, the snack bar, the menu or the dialog work on
// that root, so they are usable only after start(). Results arrive asynchronously, so a case waits
// for a visible effect before it reads labels or stored values.
class AccountFlowsTest : public ScreenTest {
    Q_OBJECT

    std::unique_ptr<Main> m_root;
    // Null until start() installs a store. It is read after the session has ended, to see what the
    // application left behind in its settings.
    TestSupport::RecordingSettingsStore *m_store = nullptr;
    int m_serial = 0;

    // The two fixed settings are inserted last, so they replace whatever a caller passed under the
    // same keys. The store is installed before the root is built, so the root meets the prepared
    // settings, such as a token, from the outset.
    void start(const QString &location, QHash<QString, QString> stored = {}) {
        stored.insert(u"read_rules"_s, u"true"_s);
        stored.insert(u"language_code"_s, u"en"_s);
        m_store = TestSupport::installRecordingStore(stored);
        m_root = std::make_unique<Main>();
        m_root->resize(1280, 720);
        m_root->show();
        m_root->start(location);
        LocaleProvider::shared().loadLocale(); // as start-up does
        // Callers read current<T>() straight after this helper, so it returns only once the root
        // reports that it has started. A failed check here leaves the helper alone, not the
        // calling case, and so the cases test the screen pointer themselves.
        QVERIFY(waitUntil([&] { return m_root->started(); }));
    }
    // Null when the screen on top is of another type. The waits rely on that: a condition such as
    // current<ChangeProfilePage>() stays false until navigation has reached the page.
    template <typename T> T *current() const { return qobject_cast<T *>(m_root->router()->currentScreen()); }
    QString snack() const { return m_root->snackBarHost()->currentText(); }

    // A fresh account; returns its user name (password "pw-" + name).
    QString newUser(QJsonObject extra = {}) {
        // The counter keeps names apart within a run and the clock part makes a clash with an
        // earlier run unlikely. With serial 3 and a clock ending in 45678 the name is
        // "flow3x45678"; the "x" keeps serial 1 with 23 distinct from serial 12 with 3.
        const QString name = u"flow%1x%2"_s.arg(++m_serial).arg(QDateTime::currentMSecsSinceEpoch() % 100000);
        QJsonObject user{{u"username"_s, name},
                         {u"password"_s, QString(u"pw-"_s + name)},
                         {u"name"_s, QString(u"Flow "_s + name)}};
        // Inserting under an existing key replaces its value, so a caller can override the
        // defaults as well as add fields such as "about".
        for (auto it = extra.begin(); it != extra.end(); ++it)
            user.insert(it.key(), it.value());
        m_emulator.createUser(user);
        return name;
    }

    // Selects module 4, the profile, and waits until its gate shows the menu. The result is null
    // when the main screen is not on top or the menu does not appear in time, for example because
    // the gate still shows the sign-in form.
    ProfileMenu *openMenu() {
        auto *index = current<Index>();
        if (!index)
            return nullptr;
        index->select(4);
        auto *profile = qobject_cast<Profile *>(index->currentModule());
        ProfileMenu *menu = nullptr;
        // The wait's own result can be dropped because the condition assigns the pointer on each
        // poll: after a timeout it holds null, which the caller checks.
        waitUntil(
            [&] { return profile && (menu = qobject_cast<ProfileMenu *>(profile->gate()->current())); });
        return menu;
    }

    // Accepts the confirmation dialog. The dialog is looked up anew on each poll because it
    // appears only after the preceding click, and one that exists but is still hidden does not
    // count.
    void confirm() {
        QDialog *dialog = nullptr;
        QVERIFY(waitUntil([&] {
            return (dialog = m_root->findChild<QDialog *>(u"confirmDialog"_s)) && dialog->isVisible();
        }));
        QTest::mouseClick(dialog->findChild<SimpleButton *>(u"yesButton"_s), Qt::LeftButton);
    }

public:
    AccountFlowsTest()
        : ScreenTest({.server = Server::Emulator}) {}

private slots:
    void init() {
        ScreenTest::init();
        // Faults and recorded requests of the previous case are dropped, so the search of the
        // error log at the end of the logout case sees only requests made since this point.
        m_emulator.clearFaults();
        m_emulator.clearRequests();
    }
    void cleanup() {
        // The application is destroyed first, so it is already gone when the base class does its
        // own clean-up.
        m_root.reset();
        ScreenTest::cleanup();
    }

    void signInFromTheProfileModule() {
        const QString name = newUser();
        // No token is stored, so the gate of the profile module shows the sign-in form instead of
        // the menu.
        start(u"/index"_s);
        auto *index = current<Index>();
        QVERIFY(index);
        index->select(4);
        auto *profile = qobject_cast<Profile *>(index->currentModule());
        Login *login = nullptr;
        QVERIFY(waitUntil([&] { return (login = qobject_cast<Login *>(profile->gate()->current())); }));
        auto *user = login->findChild<SimpleInputFieldContainer *>(u"loginField"_s);
        auto *pass = login->findChild<PassInputFieldContainer *>(u"passField"_s);
        user->lineEdit()->setFocus();
        QTest::keyClicks(user->lineEdit(), name);
        QTest::keyClicks(pass->lineEdit(), u"pw-"_s + name);
        QTest::keyClick(pass->lineEdit(), Qt::Key_Return);
        // Signed in: a new main screen (the feed first); the profile module now shows the menu.
        QVERIFY(waitUntil([&] { return current<Index>() && current<Index>() != index; }));
        ProfileMenu *menu = openMenu();
        QVERIFY(menu);
        QCOMPARE(menu->findChild<NameBigWidget *>(u"profileHeader"_s)->subtitle(), u"Flow "_s + name);
    }

    void editTheOwnChannel() {
        const QString name = newUser({{u"about"_s, u"Old words"_s}});
        // The session is made on the server and its token put in the settings, so the application
        // starts signed in without passing through the form. The id -1 in the location stands for
        // the signed-in user's own channel.
        const QString token = m_emulator.signIn(name, u"pw-"_s + name);
        start(u"/user/profile?id=-1"_s, {{u"token"_s, token}});
        SelectProfile *page = current<SelectProfile>();
        QVERIFY(page);
        QVERIFY(waitUntil([&] { return page->state()->answered(); }));
        QVERIFY(page->findChild<QLabel *>(u"channelAbout"_s)->text().startsWith(u"Old words"_s));
        QTest::mouseClick(page->findChild<QToolButton *>(u"editProfile"_s), Qt::LeftButton);
        ChangeProfilePage *editor = nullptr;
        // The editor can be the current screen before its fields exist, so the wait also asks for
        // a text field. Without that the lookup of "aboutField" below could give null.
        QVERIFY(waitUntil([&] {
            return (editor = current<ChangeProfilePage>()) && editor->findChild<TextFieldWidget *>();
        }));
        editor->findChild<TextFieldWidget *>(u"aboutField"_s)
            ->textEdit()
            ->setPlainText(u"Roads of the Urals"_s);
        editor->save();
        // The comparison is with the earlier pointer: saving must return to the same channel page,
        // not open a second one. Its text may be refreshed later than the navigation, hence the
        // separate wait that follows.
        QVERIFY(waitUntil([&] { return current<SelectProfile>() == page; }));
        QVERIFY(waitUntil([&] {
            return page->findChild<QLabel *>(u"channelAbout"_s)->text().startsWith(u"Roads of the Urals"_s);
        }));
    }

    void demoChannelPagesThroughItsWays() {
        // The demo author's channel, seen by someone else, pages until its last page.
        const auto demo =
            m_emulator.call("GET", u"/api/user/my?id=-1"_s, {}, m_emulator.signIn(u"demo"_s, u"demo123"_s));
        const QString uuid = demo.body.toObject().value(u"data"_s).toObject().value(u"id"_s).toString();
        QVERIFY(!uuid.isEmpty());
        // Started without a token, so the visitor is signed out and cannot be the owner of the
        // channel.
        start(u"/user/profile?id="_s + uuid);
        SelectProfile *page = current<SelectProfile>();
        QVERIFY(page);
        QVERIFY(waitUntil([&] { return page->state()->answered(); }));
        // The bound of ten keeps a page number that never rises from looping for ever; the
        // comparison after the loop then fails. From page 1 of 3 the body runs twice, and each
        // load must finish before the next is asked for.
        for (int i = 0; i < 10 && page->state()->page() < page->state()->maxPage(); ++i) {
            page->state()->loadNextPage();
            QVERIFY(waitUntil([&] { return !page->state()->pageLoading(); }));
        }
        QCOMPARE(page->state()->page(), page->state()->maxPage());
        QVERIFY(page->state()->ways()->rowCount() > 0);
        QVERIFY(!page->findChild<QToolButton *>(u"editProfile"_s)->isVisibleTo(page));
    }

    void logoutAndDeletionEndTheSession_data() {
        // The button column does double duty: it names the widget to click and later decides which
        // status a fresh sign-in must get.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        QTest::newRow("logout") << u"logout"_s << u"logout is successful"_s;
        QTest::newRow("delete") << u"removeAccount"_s << u"Account is deleted"_s;
    }
    void logoutAndDeletionEndTheSession() {
        QFETCH(QString, button);
        QFETCH(QString, message);
        const QString name = newUser();
        const QString password = u"pw-"_s + name;
        const QString token = m_emulator.signIn(name, password);
        // A project id is stored next to the token because ending the session must remove both.
        start(u"/index"_s, {{u"token"_s, token}, {u"project_id"_s, u"some-project"_s}});
        ProfileMenu *menu = openMenu();
        QVERIFY(menu);
        QTest::mouseClick(menu->findChild<ProfileMenuButton *>(u"settings"_s), Qt::LeftButton);
        SettingMenu *settings = nullptr;
        QVERIFY(waitUntil([&] { return (settings = m_root->findChild<SettingMenu *>()); }));
        QTest::mouseClick(settings->findChild<ProfileMenuButton *>(button), Qt::LeftButton);
        confirm();
        // The message marks the end of the request, so the checks of the store below can be made
        // at once, without waits of their own.
        QVERIFY(waitUntil([&] { return snack() == message; }));
        QVERIFY(!m_store->values.contains(u"token"_s));
        QVERIFY(!m_store->values.contains(u"project_id"_s));
        QVERIFY(current<Index>());
        // The server refuses the old token now.
        QCOMPARE(m_emulator.call("GET", u"/api/user/my?id=-1"_s, {}, token).status, 400);
        const int again = m_emulator
                              .call("POST", u"/api/user/login"_s,
                                    QJsonObject{{u"username"_s, name}, {u"password"_s, password}})
                              .status;
        // Logout ends only the session, so the same name and password still sign in (200). After
        // deletion the account is gone and the sign-in is refused (400).
        QCOMPARE(again, button == u"logout" ? 200 : 400);
        // Nothing secret reached the error log or the store.
        for (const auto &entry : m_emulator.requests(u"/api/logs/data/"_s)) {
            // The entry is turned back into text so that one search covers its fields at any
            // depth.
            const QByteArray logged = QJsonDocument(entry.json.toObject()).toJson();
            QVERIFY(!logged.contains(password.toUtf8()));
            QVERIFY(!logged.contains(token.toUtf8()));
        }
        // Values are searched as well as keys, so a token kept under some other name would also be
        // caught.
        for (const QString &value : m_store->values)
            QVERIFY(!value.contains(password) && !value.contains(token));
    }
};

LORVANS_TEST_MAIN(AccountFlowsTest)
#include "tst_account_flows.moc"
