/*
 * Keeps accounts and their sign-in tokens in the users and tokens tables. Most look-ups go through
 * findOne, which adds the test for deleted accounts and selects the columns in the order readUser
 * expects; byToken does the same over a join. Passwords are stored as hashes and tokens as
 * digests, so both are checked by computing, not by reading back. Several methods run more than
 * one statement without a transaction of their own and rely on the lock the caller holds.
 */
#include "userstore.h"

#include "crypto.h"
#include "database.h"

#include <QDateTime>

namespace {

// readUser reads these by position, so a change here needs the same change there. The prefix means
// that every query using the list must name the users table u.
constexpr const char *kColumns = "u.id, u.uuid, u.username, u.email, u.name, u.country, u.verify_email, "
                                 "u.about, u.site, u.public_email, u.phone, u.birthday";

UserRecord readUser(const SqlStatement &row) {
    UserRecord user;
    user.id = row.integer(0);
    user.uuid = row.text(1);
    user.username = row.text(2);
    user.email = row.text(3);
    user.name = row.text(4);
    user.country = row.text(5);
    user.verifyEmail = row.integer(6) != 0;
    user.about = row.text(7);
    user.site = row.text(8);
    user.publicEmail = row.text(9);
    user.phone = row.text(10);
    user.birthday = row.optionalText(11);
    return user;
}

// Turns an empty text into no value, so that a cleared profile field is stored as NULL and not as
// an empty string.
std::optional<QString> nonEmpty(const QString &text) {
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

} // namespace

// The user name is tested first, so when both are taken the answer is UsernameTaken. A given error
// is also written on success, as None.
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
              crypto::hashPassword(user.password), user.verifyEmail, utcTimestamp())
        .run();
    // The account is read back to return what was stored, including the uuid made above. No other
    // insert may come between on this connection, or the id would be a different row's.
    return byId(m_db.lastInsertId());
}

// The condition becomes part of the SQL text, so it must be a fixed string with ?1 in it; whatever
// comes from a request belongs in value, which is bound.
template <class Value>
std::optional<UserRecord> UserStore::findOne(const char *condition, const Value &value) {
    const QByteArray sql =
        QByteArray("SELECT ") + kColumns + " FROM users u WHERE u.deleted_at IS NULL AND " + condition;
    auto row = m_db.prepare(sql.constData());
    row.with(value);
    if (!row.next())
        return std::nullopt;
    return readUser(row);
}

// An unknown name and a wrong password both give no value, so the caller cannot tell them apart.
std::optional<UserRecord> UserStore::checkPassword(const QString &username, const QString &password) {
    std::int64_t id = 0;
    QString encoded;
    {
        // The inner block ends this statement before the password is checked and byId runs its own
        // query; only the id and the hash are carried out of it.
        auto row = m_db.prepare("SELECT id, password FROM users WHERE username = ?1 AND deleted_at IS NULL");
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
    return findOne("u.username = ?1", username);
}

std::optional<UserRecord> UserStore::byId(std::int64_t id) {
    return findOne("u.id = ?1", id);
}

std::optional<UserRecord> UserStore::byUuid(const QString &uuid) {
    return findOne("u.uuid = ?1", uuid);
}

std::optional<UserRecord> UserStore::byEmail(const QString &email) {
    // The column compares without case.
    return findOne("u.email = ?1", email);
}

// Unlike the look-ups this also counts deleted rows. A deleted account still does not hold its old
// name, because deleteAccount overwrites it.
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

void UserStore::markEmailVerified(std::int64_t userId) {
    m_db.prepare("UPDATE users SET verify_email = 1 WHERE id = ?1").with(userId).run();
}

void UserStore::changePassword(std::int64_t userId, const QString &password) {
    m_db.prepare("UPDATE users SET password = ?2 WHERE id = ?1")
        .with(userId, crypto::hashPassword(password))
        .run();
    // byToken does not look at the password, so tokens issued earlier would go on working if they
    // were not removed here.
    m_db.prepare("DELETE FROM tokens WHERE user_id = ?1").with(userId).run();
}

// Writes all four fields each time. A caller who changes just one must pass the present texts of
// the others, or they are cleared.
void UserStore::updateProfile(std::int64_t userId, const ProfileTexts &texts) {
    m_db.prepare("UPDATE users SET about = ?2, site = ?3, public_email = ?4, phone = ?5 WHERE id = ?1")
        .with(userId, nonEmpty(texts.about), nonEmpty(texts.site), nonEmpty(texts.publicEmail),
              nonEmpty(texts.phone))
        .run();
}

// The uuid within the replacement name and address keeps them different for each deleted account.
void UserStore::deleteAccount(std::int64_t userId) {
    // The stand-in names cannot be chosen at registration: user names have no blanks there, and
    // ".invalid" is a domain that never receives mail.
    m_db.prepare("UPDATE users SET username = 'deleted ' || uuid, email = uuid || '@deleted.invalid', "
                 "name = '', password = '!', verify_email = 0, phone = NULL, birthday = NULL, about = NULL, "
                 "site = NULL, public_email = NULL, deleted_at = ?2 WHERE id = ?1")
        .with(userId, utcTimestamp())
        .run();
    // byToken already refuses the account once deleted_at is set; this also removes the digests
    // themselves.
    m_db.prepare("DELETE FROM tokens WHERE user_id = ?1").with(userId).run();
}

QString UserStore::tokenDigest(const QString &token) {
    return crypto::sha256Hex(token.toUtf8());
}

// The returned text is the one chance to hand the token out, since it cannot be worked out again
// from the stored digest.
QString UserStore::issueToken(std::int64_t userId) {
    const QString token = crypto::randomHex(20);
    m_db.prepare("INSERT INTO tokens(digest, user_id, created_at) VALUES(?1, ?2, ?3)")
        .with(tokenDigest(token), userId, utcTimestamp())
        .run();
    return token;
}

// The token is digested in the same way as in issueToken, otherwise no row would match. This query
// does not pass through findOne and so repeats the test for deleted accounts.
std::optional<UserRecord> UserStore::byToken(const QString &token) {
    const QByteArray sql = QByteArray("SELECT ") + kColumns +
                           " FROM tokens t JOIN users u ON u.id = t.user_id "
                           "WHERE t.digest = ?1 AND u.deleted_at IS NULL";
    auto row = m_db.prepare(sql.constData());
    row.with(tokenDigest(token));
    if (!row.next())
        return std::nullopt;
    return readUser(row);
}

// Expects the digest, as tokenDigest returns it. A plain token would match no row and stay valid.
void UserStore::revokeToken(const QString &digest) {
    m_db.prepare("DELETE FROM tokens WHERE digest = ?1").with(digest).run();
}
