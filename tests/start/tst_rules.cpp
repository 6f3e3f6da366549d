// The rules screen inside the real application root.

#include "TestMain.h"
#include "TestSupport.h"

#include "controls/SimpleButton.h"
#include "main/LocaleProvider.h"
#include "main/Main.h"
#include "main/Router.h"
#include "pages/index/Index.h"
#include "pages/start/LanguageToggle.h"
#include "pages/start/RulesWidget.h"
#include "pages/static/StaticPage.h"
#include "theme/SnackBar.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using TestSupport::installRecordingStore;
using TestSupport::RecordingSettingsStore;
using TestSupport::waitUntil;

// Runs the complete application root on a recording settings store for each case and works the
// rules screen through its child widgets, which are looked up by object name. startOnRules() has
// to come first in a case: it fills m_store and m_root, and the case then compares what the screen
// shows with the router's location and with what reached the store. The functions ending in _data
// supply the rows for the case of the same name. cleanup() runs after every row, so no root is
// carried over to the next one.
class RulesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<Main> m_root;
    // Not deleted here. It points to the store installed by the latest startOnRules() call.
    RecordingSettingsStore *m_store = nullptr;

    // Starts at /index with no read_rules value unless the caller passes one, and expects to land
    // on the rules screen instead. Returns null when the start times out or another screen is
    // current, so callers verify the result before using it.
    RulesWidget *startOnRules(QHash<QString, QString> stored = {}) {
        // The store goes in before Main is built, so that whatever the start reads from settings
        // comes from `stored`.
        m_store = installRecordingStore(stored);
        m_root = std::make_unique<Main>();
        m_root->resize(1280, 720);
        m_root->show();
        m_root->start(u"/index"_s);
        if (!waitUntil([&] { return m_root->started(); }))
            return nullptr;
        return qobject_cast<RulesWidget *>(m_root->router()->currentScreen());
    }

private slots:
    void cleanup() {
        // The root goes before the locale changes, so no screen of the finished case is left to
        // react to it.
        m_root.reset();
        // Back to Russian for the next case.
        QCoro::waitFor(LocaleProvider::shared().setLocale(u"ru"_s));
    }

    // The row with both boxes ticked is left out because acceptingOpensTheMainScreen() covers it.
    void acceptNeedsBothBoxes_data() {
        QTest::addColumn<bool>("licence");
        QTest::addColumn<bool>("policy");
        QTest::newRow("none") << false << false;
        QTest::newRow("licence only") << true << false;
        QTest::newRow("policy only") << false << true;
    }
    void acceptNeedsBothBoxes() {
        QFETCH(bool, licence);
        QFETCH(bool, policy);
        RulesWidget *rules = startOnRules();
        QVERIFY(rules);
        // The point (9, 9) aims near the top left corner of the box; without it QTest would click
        // the centre of the widget.
        if (licence)
            QTest::mouseClick(rules->findChild<QCheckBox *>(u"eulaBox"_s), Qt::LeftButton, {}, QPoint(9, 9));
        if (policy)
            QTest::mouseClick(rules->findChild<QCheckBox *>(u"policyBox"_s), Qt::LeftButton, {},
                              QPoint(9, 9));
        QCOMPARE(rules->eulaAccepted(), licence);
        QCOMPARE(rules->policyAccepted(), policy);
        // Drops what was logged during the start, so the check for writes below sees only what
        // pressing the button causes.
        m_store->log.clear();
        QTest::mouseClick(rules->findChild<SimpleButton *>(u"acceptButton"_s), Qt::LeftButton);
        // Waiting for the message shows that the click was handled. Without it the checks that
        // nothing was written could pass merely because nothing had happened yet.
        QVERIFY(waitUntil([&] { return !m_root->snackBarHost()->currentText().isEmpty(); }));
        QCOMPARE(m_root->snackBarHost()->currentText(),
                 u"Все пункты обязательны для использования приложения."_s);
        QVERIFY(!m_store->values.contains(u"read_rules"_s));
        QVERIFY(m_store->log.filter(u"write"_s).isEmpty());
        QCOMPARE(m_root->router()->currentLocation(), u"/rules"_s);
    }

    void acceptingOpensTheMainScreen() {
        RulesWidget *rules = startOnRules();
        QVERIFY(rules);
        rules->findChild<QCheckBox *>(u"eulaBox"_s)->click();
        rules->findChild<QCheckBox *>(u"policyBox"_s)->click();
        auto *accept = rules->findChild<SimpleButton *>(u"acceptButton"_s);
        accept->setFocus();
        QTest::keyClick(accept, Qt::Key_Return);
        QVERIFY(waitUntil([&] { return m_root->router()->currentLocation() == u"/index"; }));
        QCOMPARE(m_store->values.value(u"read_rules"_s), u"true"_s);
        // A depth of 1 means the main screen took the place of the rules, leaving no entry to go
        // back to.
        QCOMPARE(m_root->router()->depth(), 1);
        QVERIFY(qobject_cast<Index *>(m_root->router()->currentScreen()));
    }

    void linksOpenThePageOfTheStoredLanguage_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("licencePage");
        QTest::addColumn<QString>("policyPage");
        QTest::newRow("ru") << u"ru"_s << u"4"_s << u"6"_s;
        QTest::newRow("en") << u"en"_s << u"5"_s << u"2"_s;
        // "<absent>" is a marker for the test body and never reaches the store. Both this row and
        // "de" expect the Russian pages, 4 and 6.
        QTest::newRow("nothing") << u"<absent>"_s << u"4"_s << u"6"_s;
        QTest::newRow("other") << u"de"_s << u"4"_s << u"6"_s;
    }
    void linksOpenThePageOfTheStoredLanguage() {
        QFETCH(QString, stored);
        QFETCH(QString, licencePage);
        QFETCH(QString, policyPage);
        QHash<QString, QString> values;
        if (stored != u"<absent>")
            values.insert(u"language_code"_s, stored);
        RulesWidget *rules = startOnRules(values);
        QVERIFY(rules);
        // Emits the label's signal directly, so the position of the link inside the text does not
        // matter.
        rules->findChild<QLabel *>(u"eulaLink"_s)->linkActivated(u"#"_s);
        QVERIFY(waitUntil([&] { return m_root->router()->depth() == 2; }));
        QCOMPARE(m_root->router()->currentLocation(), u"StaticPage?id="_s + licencePage);
        QCOMPARE(qobject_cast<StaticPage *>(m_root->router()->currentScreen())->pageId(), licencePage);
        // Back to depth 1 first; otherwise the next wait for depth 2 would be met at once by the
        // licence page. `rules` is used again afterwards, so the screen must stay alive beneath
        // the opened page.
        m_root->router()->pop();
        rules->findChild<QLabel *>(u"policyLink"_s)->linkActivated(u"#"_s);
        QVERIFY(waitUntil([&] { return m_root->router()->depth() == 2; }));
        QCOMPARE(m_root->router()->currentLocation(), u"StaticPage?id="_s + policyPage);
        QCOMPARE(qobject_cast<StaticPage *>(m_root->router()->currentScreen())->pageId(), policyPage);
    }

    void toggleStartsAtTheStoredLanguage_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("position");
        QTest::newRow("nothing") << u"<absent>"_s << 0;
        QTest::newRow("ru") << u"ru"_s << 0;
        QTest::newRow("en") << u"en"_s << 1;
        QTest::newRow("other") << u"fr"_s << 0;
    }
    void toggleStartsAtTheStoredLanguage() {
        QFETCH(QString, stored);
        QFETCH(int, position);
        QHash<QString, QString> values;
        if (stored != u"<absent>")
            values.insert(u"language_code"_s, stored);
        RulesWidget *rules = startOnRules(values);
        QVERIFY(rules);
        auto *toggle = rules->findChild<LanguageToggle *>();
        // Position 0 is Russian and 1 is English; a missing or unknown code such as "fr" gives 0.
        QVERIFY(waitUntil([&] { return toggle->selectLang() == position; }));
        QCOMPARE(toggle->findChild<QPushButton *>(u"langEn"_s)->isChecked(), position == 1);
    }

    void movingTheToggleSwitchesEveryText() {
        RulesWidget *rules = startOnRules();
        QVERIFY(rules);
        auto *title = rules->findChild<QLabel *>(u"rulesTitle"_s);
        QCOMPARE(title->text(), u"Пользовательское соглашение"_s);
        QTest::mouseClick(rules->findChild<QPushButton *>(u"langEn"_s), Qt::LeftButton);
        // The same label is watched throughout, so the switch has to change its text in place and
        // not rebuild the screen.
        QVERIFY(waitUntil([&] { return title->text() == u"User Agreement"; }));
        QCOMPARE(m_store->values.value(u"language_code"_s), u"en"_s);
        QCOMPARE(rules->findChild<SimpleButton *>(u"acceptButton"_s)->text(), u"I accept"_s);
        QVERIFY(rules->findChild<QLabel *>(u"policyLink"_s)->text().contains(u"Privacy Policy"_s));
        // Russian again.
        QTest::mouseClick(rules->findChild<QPushButton *>(u"langRu"_s), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return title->text() == u"Пользовательское соглашение"; }));
        QCOMPARE(m_store->values.value(u"language_code"_s), u"ru"_s);
    }

    // A wider font than the theme's wraps the title inside the card: the card must grow for
    // it at every window width, not be laid out for a title on one line.
    void aWrappedTitleGetsTheHeightItNeeds_data() {
        QTest::addColumn<QSize>("window");
        // This is the size startOnRules() already gave the window, so here the larger font alone
        // has to bring about the new layout.
        QTest::newRow("wide") << QSize(1280, 720);
        QTest::newRow("narrow") << QSize(420, 600);
    }
    void aWrappedTitleGetsTheHeightItNeeds() {
        QFETCH(QSize, window);
        RulesWidget *rules = startOnRules();
        QVERIFY(rules);
        auto *title = rules->findChild<QLabel *>(u"rulesTitle"_s);
        QFont wide = title->font();
        wide.setPixelSize(44);
        title->setFont(wide);
        m_root->resize(window);
        // Makes sure the title really takes two lines before its height is judged. With a font
        // height of 50 the limit is 99: one line needs about 50 and fails, two need about 100 and
        // pass.
        QVERIFY(waitUntil([&] {
            return title->width() > 0 &&
                   title->heightForWidth(title->width()) > 2 * title->fontMetrics().height() - 1;
        }));
        QVERIFY(waitUntil([&] { return title->height() >= title->heightForWidth(title->width()); }));
        // Nothing above it is drawn over: the title starts below the logo.
        const QWidget *card = rules->findChild<QWidget *>(u"rulesCard"_s);
        QVERIFY(title->geometry().top() >= card->layout()->contentsMargins().top());
    }
};

LORVANS_TEST_MAIN(RulesTest)
#include "tst_rules.moc"
