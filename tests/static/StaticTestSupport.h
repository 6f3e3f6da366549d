#pragma once
// Shared set-up of the static page tests: the application root on a recording store,
// a launcher that records what it was asked to open, and a page opened by id.

#include "TestSupport.h"

#include "facilities/Facilities.h"
#include "facilities/UrlLauncher.h"
#include "main/LocaleProvider.h"
#include "main/Main.h"
#include "main/Router.h"
#include "pages/common/StaticPages.h"
#include "pages/static/StaticPage.h"
#include "pages/static/StaticPageState.h"
#include "pages/static/widgets/PageBrowser.h"
#include "theme/SnackBar.h"

#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <memory>

namespace StaticTest {

class RecordingLauncher final : public UrlLauncher {
public:
    explicit RecordingLauncher(QList<QUrl> *log, bool answer = true)
        : m_log(log)
        , m_answer(answer) {}
    QCoro::Task<bool> launch(QUrl url) override {
        m_log->append(url);
        co_return m_answer &&isLaunchableUrl(url);
    }
    QList<QUrl> *m_log;
    bool m_answer;
};

class App {
public:
    explicit App(const QString &language, QList<QUrl> *launched, bool launcherSucceeds = true) {
        TestSupport::installRecordingStore({{QStringLiteral("read_rules"), QStringLiteral("true")},
                                            {QStringLiteral("language_code"), language}});
        Facilities::setUrlLauncher(std::make_unique<RecordingLauncher>(launched, launcherSucceeds));
        root = std::make_unique<Main>();
        root->resize(1280, 720);
        root->show();
        root->start(QStringLiteral("/index"));
        QVERIFY(TestSupport::waitUntil([&] { return root->started(); }));
    }

    // Opens the page through the one entry the screens use and returns its screen.
    StaticPage *open(const QString &id) {
        openStaticPage(id);
        StaticPage *page = nullptr;
        TestSupport::waitUntil(
            [&] { return (page = qobject_cast<StaticPage *>(root->router()->currentScreen())); });
        return page;
    }
    bool waitShown(StaticPage *page, int timeoutMs = 10000) {
        return TestSupport::waitUntil(
            [&] { return page->state()->phase() != StaticPageState::Phase::Loading; }, timeoutMs);
    }
    QString snack() const { return root->snackBarHost()->currentText(); }

    std::unique_ptr<Main> root;
};

// The document's text without the lines the screen adds.
inline QString pageText(const PageBrowser *browser) {
    return browser->document()->toPlainText();
}
inline QString lastLine(const PageBrowser *browser) {
    return browser->document()->lastBlock().text();
}

// Clicks the link whose text is `text`, as a user does. False when it is not in the page.
inline bool clickLink(PageBrowser *browser, const QString &text) {
    const QTextCursor found = browser->document()->find(text);
    if (found.isNull())
        return false;
    browser->setTextCursor(found);
    browser->ensureCursorVisible();
    QTextCursor middle(found);
    middle.setPosition(found.selectionStart() + int(text.size() / 2));
    const QPoint at = browser->cursorRect(middle).center();
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, at);
    return true;
}

} // namespace StaticTest
