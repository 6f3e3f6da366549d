#include "AppActivity.h"

#include "FilePrivate.h"

#include <QGuiApplication>
#include <QPointer>

namespace {
namespace LORVANS_UNITY_ID {

class ApplicationStateActivity final : public AppActivity {
public:
    explicit ApplicationStateActivity(QObject *parent)
        : AppActivity(parent)
        , m_active(isActive()) {
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this] {
            // Inactive, hidden and suspended all mean the user is elsewhere.
            const bool active = isActive();
            if (active == m_active)
                return;
            m_active = active;
            emit activeChanged(active);
        });
    }
    bool isActive() const override { return QGuiApplication::applicationState() == Qt::ApplicationActive; }

private:
    bool m_active;
};

QPointer<AppActivity> &installed() {
    static QPointer<AppActivity> activity;
    return activity;
}

} // namespace LORVANS_UNITY_ID
} // namespace

AppActivity &AppActivity::current() {
    if (AppActivity *activity = LORVANS_UNITY_ID::installed())
        return *activity;
    // Made on first use, once the application object exists, and gone with it.
    static QPointer<AppActivity> own;
    if (!own)
        own = new LORVANS_UNITY_ID::ApplicationStateActivity(qGuiApp);
    return *own;
}

void AppActivity::install(AppActivity *activity) {
    LORVANS_UNITY_ID::installed() = activity;
}
