#include "userstore.h"

#include "crypto.h"
#include "database.h"

#include <QDateTime>

namespace {

UserRecord readUser(const SqlStatement &row) {
    UserRecord user;
    user.id = row.integer(0);
    user.uuid = row.text(1);
    user.username = row.text(2);
    user.email = row.text(3);
    user.name = row.text(4);
    user.country = row.text(5);
    user.verifyEmail = row.integer(6) != 0;
    return user;
}

QString now() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

} // namespace

std::optional<UserRecord> UserStore::create(const NewUser &user, CreateError *error) {
    CreateError failure = CreateError::None;
    if (usernameTaken(user.username))
        failure = CreateError::UsernameTaken;
    else if (emailTaken(user.email))
        failure = CreateError::EmailTaken;
    if (error)
        *error = failure;
    if (failure != CreateError::None)
        return std::nullopt;

    m_db.prepare(
            "INSERT INTO users(uuid, username, email, name, country, password, verify_email, created_at) "
            "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)")
        .with(crypto::randomUuid(), user.username, user.email, user.name, user.country,
              crypto::hashPassword(user.password), user.verifyEmail, now())
        .run();
    return byId(m_db.lastInsertId());
}

std::optional<UserRecord> UserStore::checkPassword(const QString &username, const QString &password) {
    std::int64_t id = 0;
    QString encoded;
    {
        auto row = m_db.prepare("SELECT id, password FROM users WHERE username = ?1");
        row.with(username);
        if (!row.next())
            return std::nullopt;
        id = row.integer(0);
        encoded = row.text(1);
    }
    if (!crypto::verifyPassword(password, encoded))
        return std::nullopt;
    return byId(id);
}

std::optional<UserRecord> UserStore::byUsername(const QString &username) {
    auto row = m_db.prepare("SELECT id, uuid, username, email, name, country, verify_email "
                            "FROM users WHERE username = ?1");
    row.with(username);
    if (!row.next())
        return std::nullopt;
    return readUser(row);
}

std::optional<UserRecord> UserStore::byId(std::int64_t id) {
    auto row = m_db.prepare("SELECT id, uuid, username, email, name, country, verify_email "
                            "FROM users WHERE id = ?1");
    row.with(id);
    if (!row.next())
        return std::nullopt;
    return readUser(row);
}

bool UserStore::usernameTaken(const QString &username) {
    auto row = m_db.prepare("SELECT 1 FROM users WHERE username = ?1");
    row.with(username);
    return row.next();
}

bool UserStore::emailTaken(const QString &email) {
    auto row = m_db.prepare("SELECT 1 FROM users WHERE email = ?1");
    row.with(email);
    return row.next();
}

QString UserStore::issueToken(std::int64_t userId) {
    const QString token = crypto::randomHex(20);
    m_db.prepare("INSERT INTO tokens(digest, user_id, created_at) VALUES(?1, ?2, ?3)")
        .with(crypto::sha256Hex(token.toLatin1()), userId, now())
        .run();
    return token;
}

std::optional<UserRecord> UserStore::byToken(const QString &token) {
    auto row = m_db.prepare("SELECT u.id, u.uuid, u.username, u.email, u.name, u.country, u.verify_email "
                            "FROM tokens t JOIN users u ON u.id = t.user_id WHERE t.digest = ?1");
    row.with(crypto::sha256Hex(token.toUtf8()));
    if (!row.next())
        return std::nullopt;
    return readUser(row);
}
