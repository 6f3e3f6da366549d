#include "TokenStore.h"

#include "common/Log.h"

#include "facilities/Facilities.h"
#include "facilities/SettingsStore.h"

#include <algorithm>
#include <exception>

namespace {
QString tokenKey() {
    return QStringLiteral("token");
}
} // namespace

namespace TokenStore {

bool acceptable(const QString &token) {
    if (token.isEmpty() || token.size() > kMaxLength)
        return false;
    // RFC 9110 token characters (letters, digits and !#$%&'*+-.^_`|~) and the '/' and '='
    // of base64 credentials: nothing that ends a header or a field.
    static const QByteArray marks = QByteArrayLiteral("!#$%&'*+-.^_`|~/=");
    return std::all_of(token.cbegin(), token.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') ||
               (u < 0x80 && marks.contains(char(u)));
    });
}

QCoro::Task<std::optional<QString>> read() {
    try {
        std::optional<QString> token = co_await Facilities::settingsStore().read(tokenKey());
        if (token && token->isEmpty())
            token.reset();
        if (token && !acceptable(*token)) {
            // Never sent; the length only, the value may be anything.
            qCWarning(lcApi, "stored token refused (%lld characters): deleted", qint64(token->size()));
            token.reset();
            co_await Facilities::settingsStore().write(tokenKey(), std::nullopt);
        }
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
