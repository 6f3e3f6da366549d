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
};

struct NewUser {
    QString username;
    QString password;
    QString email;
    QString name;
    QString country = QStringLiteral("OT");
    bool verifyEmail = false;
};

// Accounts and their tokens. Callers hold the database lock.
class UserStore {
public:
    enum class CreateError { None, UsernameTaken, EmailTaken };

    explicit UserStore(Database &db)
        : m_db(db) {}

    std::optional<UserRecord> create(const NewUser &user, CreateError *error = nullptr);
    std::optional<UserRecord> checkPassword(const QString &username, const QString &password);
    std::optional<UserRecord> byUsername(const QString &username);
    std::optional<UserRecord> byId(std::int64_t id);
    bool usernameTaken(const QString &username);
    bool emailTaken(const QString &email);

    // A fresh random token for the user; only its digest is stored.
    QString issueToken(std::int64_t userId);
    std::optional<UserRecord> byToken(const QString &token);

private:
    Database &m_db;
};
