#pragma once
// Shared set-up of the account screen tests: the application root on a recording
// store (rules accepted) in the chosen language, pointed at a scripted server, and
// a countdown ticker the test drives by hand.

#include "ApiFixture.h"
#include "TestSupport.h"

#include "main/LocaleProvider.h"
#include "main/Main.h"
#include "main/Router.h"
#include "pages/account/CodePage.h"
#include "pages/account/CodePageState.h"
#include "pages/account/widgets/CodeInput.h"
#include "theme/SnackBar.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace AccountTest {

// One tick per call of tick(); never fires by itself.
class ManualTicker final : public ResendTicker {
public:
    void start() override { m_active = true; }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    void fire() { emit tick(); }

private:
    bool m_active = false;
};

struct App {
    explicit App(const QString &language = QStringLiteral("en"), bool shown = true,
                 QHash<QString, QString> settings = {}) {
        settings.insert(QStringLiteral("read_rules"), QStringLiteral("true"));
        store = TestSupport::installRecordingStore(settings);
        QCoro::waitFor(LocaleProvider::shared().setLocale(language));
        root = std::make_unique<Main>();
        QObject::connect(root->snackBarHost(), &SnackBarHost::queued, root.get(),
                         [this](const QString &text, int seconds, SnackKind kind) {
                             snacks.append({text, seconds});
                             if (kind == SnackKind::Success)
                                 successes.append(text);
                         });
        root->resize(1280, 720);
        if (shown)
            show();
    }
    void show() {
        root->show();
        root->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(root.get()));
    }
    Router *router() const { return root->router(); }
    QWidget *current() const { return router()->currentScreen(); }
    // Waits until a snack bar with this text and duration has been asked for.
    bool waitForSnack(const QString &text, int seconds) const {
        return TestSupport::waitUntil([&] { return snacks.contains(std::pair{text, seconds}); });
    }
    QStringList snackTexts() const {
        QStringList out;
        for (const auto &[text, seconds] : snacks)
            out << text;
        return out;
    }

    TestSupport::RecordingSettingsStore *store;
    std::unique_ptr<Main> root;
    // Every snack bar asked for, with its seconds.
    QList<std::pair<QString, int>> snacks;
    // The texts of those drawn as successes.
    QStringList successes;
};

// Types into whatever has the focus, key by key, as a user does.
inline void typeKeys(const QString &text) {
    for (QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

inline bool visible(const QWidget *w) {
    return w && w->isVisibleTo(w->window());
}

inline QString labelText(const QWidget *in, const QString &name) {
    const auto *label = in->findChild<QLabel *>(name);
    return label ? label->text() : QString();
}

inline bool labelShown(const QWidget *in, const QString &name) {
    return visible(in->findChild<QLabel *>(name));
}

// Waits until the code page shows its form.
inline bool waitForForm(CodePage *page) {
    return page && TestSupport::waitUntil([page] { return page->body() == CodePage::Body::Form; });
}

} // namespace AccountTest
