#pragma once
// Shared set-up of the projects and moderation screen tests: the application root on
// a recording store, a recording share sheet, and every snack bar with its seconds.

#include "TestSupport.h"

#include "facilities/Facilities.h"
#include "facilities/ShareSheet.h"
#include "main/LocaleProvider.h"
#include "main/Main.h"
#include "main/Router.h"
#include "theme/SnackBar.h"

#include <QStringList>
#include <memory>

namespace ProjectsTest {

class RecordingShare final : public ShareSheet {
public:
    explicit RecordingShare(QStringList *log)
        : m_log(log) {}
    QCoro::Task<> share(QString text) override {
        m_log->append(text);
        co_return;
    }
    QStringList *m_log;
};

// The root started at a location, in English, with the rules accepted.
struct App {
    App(const QString &location, QHash<QString, QString> stored = {}) {
        stored.insert(QStringLiteral("read_rules"), QStringLiteral("true"));
        stored.insert(QStringLiteral("language_code"), QStringLiteral("en"));
        store = TestSupport::installRecordingStore(stored);
        Facilities::setShareSheet(std::make_unique<RecordingShare>(&shared));
        root = std::make_unique<Main>();
        root->resize(1280, 720);
        QObject::connect(root->snackBarHost(), &SnackBarHost::queued, root.get(),
                         [this](const QString &text, int seconds) {
                             snacks << text + QStringLiteral(" (") + QString::number(seconds) + u')';
                         });
        root->show();
        root->start(location);
        LocaleProvider::shared().loadLocale();
        TestSupport::waitUntil([&] { return root->started(); });
    }
    Router *router() const { return root->router(); }
    template <typename T> T *current() const { return qobject_cast<T *>(router()->currentScreen()); }
    // Waits until a snack bar "text (seconds)" was asked for.
    bool snacked(const QString &textAndSeconds, int timeoutMs = 5000) const {
        return TestSupport::waitUntil([&] { return snacks.contains(textAndSeconds); }, timeoutMs);
    }

    TestSupport::RecordingSettingsStore *store;
    std::unique_ptr<Main> root;
    QStringList shared;
    QStringList snacks;
};

} // namespace ProjectsTest
