/*
 * Issues, checks and voids short-lived codes and reset tokens, all held in maps behind one mutex.
 * A code is stored per purpose and key, and a successful take consumes it. A reset token is looked
 * up by its digest and stays usable until it is dropped or expires, so the caller must drop it
 * after use. Times come in as arguments, so the callers decide what "now" is.
 */
#include "onetimecodes.h"

#include "crypto.h"

#include <QJsonObject>

#include <openssl/crypto.h>

using namespace Qt::StringLiterals;

namespace {

QString sixDigits() {
    // Drawn without the bias a plain modulo would give the low numbers.
    for (;;) {
        const QByteArray bytes = crypto::randomBytes(4);
        const quint32 value = quint32(quint8(bytes[0])) << 24 | quint32(quint8(bytes[1])) << 16 |
                              quint32(quint8(bytes[2])) << 8 | quint32(quint8(bytes[3]));
        constexpr quint32 kLimit = 4294000000u; // a multiple of 10^6
        // The 967296 values from the limit up to 2^32 are drawn again, leaving each remainder
        // equally likely. Padding keeps leading zeros: 42 becomes "000042".
        if (value < kLimit)
            return u"%1"_s.arg(value % 1000000u, 6, 10, QChar(u'0'));
    }
}

// CRYPTO_memcmp takes the same time wherever the first difference lies. It reads the same number
// of bytes from both sides, so the lengths must be compared first.
bool sameText(const QString &a, const QString &b) {
    const QByteArray left = a.toUtf8();
    const QByteArray right = b.toUtf8();
    return left.size() == right.size() &&
           CRYPTO_memcmp(left.constData(), right.constData(), left.size()) == 0;
}

QString purposeName(OneTimeCodes::Purpose purpose) {
    return purpose == OneTimeCodes::Purpose::Verify ? u"verify"_s : u"forgot"_s;
}

} // namespace

OneTimeCodes::Issue OneTimeCodes::issue(Purpose purpose, const QString &key,
                                        const std::optional<Recipient> &recipient, const QDateTime &now,
                                        QString *code) {
    std::lock_guard guard(m_mutex);
    auto &times = m_issued[{purpose, key}];
    // The window slides: an entry exactly 900 seconds old no longer counts.
    while (!times.empty() && times.front().secsTo(now) >= kWindowS)
        times.pop_front();
    // A refused call is not recorded, so it does not prolong the wait, and the code issued before
    // stays valid.
    if (int(times.size()) >= kIssuesPerWindow)
        return Issue::TooMany;
    times.push_back(now);
    if (!recipient) {
        m_codes.erase({purpose, key});
        return Issue::NoRecipient;
    }
    // The caller's copy must be taken before fresh is moved into the map.
    Code fresh{*recipient, sixDigits(), now, now.addSecs(kCodeLifetimeS)};
    *code = fresh.code;
    m_codes[{purpose, key}] = std::move(fresh);
    return Issue::Issued;
}

std::optional<OneTimeCodes::Recipient> OneTimeCodes::take(Purpose purpose, const QString &key,
                                                          const QString &code, const QDateTime &now) {
    std::lock_guard guard(m_mutex);
    const auto it = m_codes.find({purpose, key});
    if (it == m_codes.end())
        return std::nullopt;
    // A code is already void at the very second it expires.
    if (now >= it->second.expires) {
        m_codes.erase(it);
        return std::nullopt;
    }
    if (!sameText(it->second.code, code)) {
        // The fifth wrong guess erases the code; after four, the right one is still accepted.
        if (++it->second.wrong >= kWrongAttempts)
            m_codes.erase(it);
        return std::nullopt;
    }
    // Copied out first, because erasing the entry destroys its recipient.
    const Recipient recipient = it->second.recipient;
    m_codes.erase(it);
    return recipient;
}

QString OneTimeCodes::issueResetToken(std::int64_t userId, const QDateTime &now) {
    const QString token = crypto::randomHex(24);
    std::lock_guard guard(m_mutex);
    // Only the digest is kept, so the returned token is the one readable copy.
    m_resets[crypto::sha256Hex(token.toUtf8())] = Reset{userId, now.addSecs(kResetLifetimeS)};
    return token;
}

std::optional<std::int64_t> OneTimeCodes::resetTokenUser(const QString &token, const QDateTime &now) {
    std::lock_guard guard(m_mutex);
    const auto it = m_resets.find(crypto::sha256Hex(token.toUtf8()));
    if (it == m_resets.end())
        return std::nullopt;
    if (now >= it->second.expires) {
        m_resets.erase(it);
        return std::nullopt;
    }
    return it->second.userId;
}

void OneTimeCodes::dropResetToken(const QString &token) {
    std::lock_guard guard(m_mutex);
    m_resets.erase(crypto::sha256Hex(token.toUtf8()));
}

void OneTimeCodes::forgetUser(std::int64_t userId) {
    std::lock_guard guard(m_mutex);
    // m_issued is left alone, so the account's issue limit outlasts this call.
    std::erase_if(m_codes, [userId](const auto &entry) { return entry.second.recipient.userId == userId; });
    std::erase_if(m_resets, [userId](const auto &entry) { return entry.second.userId == userId; });
}

QJsonArray OneTimeCodes::live(const QDateTime &now) const {
    std::lock_guard guard(m_mutex);
    QJsonArray list;
    for (const auto &[key, code] : m_codes) {
        if (now >= code.expires)
            continue;
        list.append(QJsonObject{
            {u"purpose"_s, purposeName(key.first)},
            {u"username"_s, code.recipient.username},
            {u"email"_s, code.recipient.email},
            {u"code"_s, code.code},
            {u"issued_at"_s, code.issued.toString(Qt::ISODateWithMs)},
            {u"expires_at"_s, code.expires.toString(Qt::ISODateWithMs)},
            {u"wrong_attempts"_s, code.wrong},
        });
    }
    return list;
}
