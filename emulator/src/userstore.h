#pragma once

#include <QString>

#include <cstdint>
#include <optional>

class Database;

// A platform account as the handlers see it (never with its password).
struct UserRecord {
    std::int64_t id = 0;
    QString uuid;
    QString username;
    QString email;
    QString name;
    QString country;
    bool verifyEmail = false;
    // The public profile; empty when not filled in.
    QString about;
    QString site;
    QString publicEmail;
    QString phone;
    std::optional<QString> birthday;
};

struct NewUser {
    QString username;
    QString password;
    QString email;
    QString name;
    QString country = QStringLiteral("OT");
    bool verifyEmail = false;
};

// What the owner may change of the public profile; a value left empty is cleared.
struct ProfileTexts {
    QString about;
    QString site;
    QString publicEmail;
    QString phone;
};

// Accounts and their tokens. Callers hold the database lock. Deleted accounts are found by none
// of the look-ups.
class UserStore {
public:
    enum class CreateError { None, UsernameTaken, EmailTaken };

    explicit UserStore(Database &db)
        : m_db(db) {}

    std::optional<UserRecord> create(const NewUser &user, CreateError *error = nullptr);
    std::optional<UserRecord> checkPassword(const QString &username, const QString &password);
    std::optional<UserRecord> byUsername(const QString &username);
    std::optional<UserRecord> byId(std::int64_t id);
    std::optional<UserRecord> byUuid(const QString &uuid);
    // The address is compared without regard to case.
    std::optional<UserRecord> byEmail(const QString &email);
    bool usernameTaken(const QString &username);
    bool emailTaken(const QString &email);

    void markEmailVerified(std::int64_t userId);
    // Sets a new password and signs the account out everywhere.
    void changePassword(std::int64_t userId, const QString &password);
    void updateProfile(std::int64_t userId, const ProfileTexts &texts);
    // Keeps the row (ways others bought stay theirs) but removes everything that identifies the
    // person, frees the user name and e-mail, and refuses the account's tokens from now on.
    void deleteAccount(std::int64_t userId);

    // A fresh random token for the user; only its digest is stored.
    QString issueToken(std::int64_t userId);
    std::optional<UserRecord> byToken(const QString &token);
    static QString tokenDigest(const QString &token);
    void revokeToken(const QString &digest);

private:
    template <class Value> std::optional<UserRecord> findOne(const char *condition, const Value &value);

    Database &m_db;
};
