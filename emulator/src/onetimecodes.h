#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QString>

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

// The six-digit codes that confirm an e-mail address or start a password recovery, and the
// one-time tokens a recovery code is exchanged for. They live in memory only: nothing usable is
// written to the data folder, and a restart simply voids them.
class OneTimeCodes {
public:
    enum class Purpose { Verify, Forgot };

    static constexpr int kCodeLifetimeS = 10 * 60;
    static constexpr int kResetLifetimeS = 15 * 60;
    // At most this many codes for one account or address within the window.
    static constexpr int kIssuesPerWindow = 5;
    static constexpr int kWindowS = 15 * 60;
    // A code is void after this many wrong guesses.
    static constexpr int kWrongAttempts = 5;

    struct Recipient {
        std::int64_t userId = 0;
        QString username;
        QString email;
    };

    enum class Issue { Issued, NoRecipient, TooMany };

    // A new code for the key (an account for Verify, an address for Forgot) replaces the one before.
    // Every call counts against the key's limit, with a recipient or without, so that unknown
    // addresses are limited exactly like known ones; without a recipient no code is made.
    Issue issue(Purpose purpose, const QString &key, const std::optional<Recipient> &recipient,
                const QDateTime &now, QString *code);
    // The recipient of the key's code when the code matches and is still valid; it is used up then.
    std::optional<Recipient> take(Purpose purpose, const QString &key, const QString &code,
                                  const QDateTime &now);

    QString issueResetToken(std::int64_t userId, const QDateTime &now);
    std::optional<std::int64_t> resetTokenUser(const QString &token, const QDateTime &now);
    void dropResetToken(const QString &token);

    // Voids every code and token of the account (after a password change or a deletion).
    void forgetUser(std::int64_t userId);

    // The codes still valid, for the test control surface.
    QJsonArray live(const QDateTime &now) const;

    static QString verifyKey(std::int64_t userId) { return QString::number(userId); }
    static QString forgotKey(const QString &email) { return email.trimmed().toLower(); }

private:
    struct Code {
        Recipient recipient;
        QString code;
        QDateTime issued;
        QDateTime expires;
        int wrong = 0;
    };
    struct Reset {
        std::int64_t userId = 0;
        QDateTime expires;
    };
    using Key = std::pair<Purpose, QString>;

    mutable std::mutex m_mutex;
    std::map<Key, Code> m_codes;
    std::map<Key, std::deque<QDateTime>> m_issued;
    std::map<QString, Reset> m_resets; // by the token's digest
};
