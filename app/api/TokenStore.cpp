#include "TokenStore.h"

#include "common/Log.h"

#include "facilities/Facilities.h"
#include "facilities/SettingsStore.h"

#include <exception>

namespace {
QString tokenKey() {
    return QStringLiteral("token");
}
} // namespace

namespace TokenStore {

QCoro::Task<std::optional<QString>> read() {
    try {
        std::optional<QString> token = co_await Facilities::settingsStore().read(tokenKey());
        if (token && token->isEmpty())
            token.reset();
        co_return token;
    } catch (const std::exception &e) {
        // The reason only; a store error never carries the value itself.
        qCWarning(lcApi, "token read failed: %s", e.what());
        co_return std::nullopt;
    }
}

QCoro::Task<bool> write(std::optional<QString> token) {
    try {
        co_await Facilities::settingsStore().write(tokenKey(), std::move(token));
        co_return true;
    } catch (const std::exception &e) {
        qCWarning(lcApi, "token write failed: %s", e.what());
        co_return false;
    }
}

} // namespace TokenStore
