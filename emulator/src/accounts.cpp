// Sign-in, registration, sign-out and deleting the account.
#include "accountfields.h"
#include "database.h"
#include "modules.h"
#include "onetimecodes.h"
#include "router.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {

// Registration failures carry just one word under "data", without the "log" and "info" of
// Reply::failure.
Reply registrationError(const char *word) {
    return {400, QJsonObject{{u"data"_s, QString::fromLatin1(word)}}};
}

// The comparison is exact, so "ru" in lower case is refused.
bool knownCountry(const QString &country) {
    return country == u"RU" || country == u"CH" || country == u"EU" || country == u"US" || country == u"OT";
}

// Both fields are looked at before answering, so a body without either gets two errors at once. An
// empty text counts as present here and goes on to the password check.
Reply login(ApiCall &call) {
    const auto username = field::text(call.body, u"username"_s);
    const auto password = field::text(call.body, u"password"_s);
    if (!username || !password) {
        QJsonObject errors;
        for (const auto &[key, value] :
             {std::pair{u"username"_s, username}, std::pair{u"password"_s, password}}) {
            if (!value)
                errors.insert(key, QJsonArray{u"This field is required."_s});
        }
        return {400, errors};
    }
    const auto user = call.context.users.checkPassword(*username, *password);
    // An unknown name and a wrong password get the same answer, so the reply does not tell which
    // of the two was wrong.
    if (!user)
        return {400, QJsonObject{{u"non_field_errors"_s,
                                  QJsonArray{u"Unable to log in with provided credentials."_s}}}};
    return Reply::ok({{u"auth_token"_s, call.context.users.issueToken(user->id)}});
}

// The first check that fails picks the word: missing or malformed fields, then differing
// passwords, then a name or email already in use.
Reply registration(ApiCall &call) {
    NewUser user;
    const auto username = field::text(call.body, u"username"_s);
    const auto password = field::text(call.body, u"password"_s);
    const auto repeated = field::text(call.body, u"password1"_s);
    const auto email = field::text(call.body, u"email"_s);
    const auto name = field::text(call.body, u"name"_s);
    const auto country = field::text(call.body, u"country"_s);
    if (!username || !password || !repeated || !email || !name || !country)
        return registrationError("data_not_correct");
    // A name of blanks alone is refused, but the name is stored untrimmed, and its limit of 150
    // counts the outer blanks too.
    if (!accountfields::validUsername(*username) || password->isEmpty() ||
        !accountfields::validEmail(*email) || name->trimmed().isEmpty() || name->size() > 150 ||
        !knownCountry(*country))
        return registrationError("data_not_correct");
    if (*password != *repeated)
        return registrationError("passwords_not_match");

    user.username = *username;
    user.password = *password;
    user.email = *email;
    user.name = *name;
    user.country = *country;
    UserStore::CreateError error = UserStore::CreateError::None;
    // Opened after the input checks, so a malformed request starts no transaction. The account and
    // its first token are written inside it, and the error returns below leave without a commit.
    Database::Transaction transaction(call.context.db);
    const auto created = call.context.users.create(user, &error);
    if (error == UserStore::CreateError::UsernameTaken)
        return registrationError("username_exist");
    if (error == UserStore::CreateError::EmailTaken)
        return registrationError("email_exist");
    // Any further CreateError value needs its own return above this line, because created is
    // dereferenced here.
    const QString token = call.context.users.issueToken(created->id);
    transaction.commit();
    return Reply::ok({{u"data"_s, token}});
}

// Ends this sign-in only; the account's other tokens keep working.
Reply logout(ApiCall &call) {
    call.context.users.revokeToken(call.tokenDigest);
    return Reply::ok({{u"log"_s, u""_s}, {u"info"_s, u"logout"_s}, {u"data"_s, true}});
}

Reply deleteAccount(ApiCall &call) {
    // An explicit true, so that a stray empty request deletes nothing.
    if (call.body.value(u"data"_s) != QJsonValue(true))
        return Reply::failure(400, u"data_not_correct"_s, u"data must be true"_s);
    // The route is registered with Access::Required, so viewer is set by the time this runs.
    const std::int64_t userId = call.viewer->id;
    Database &db = call.context.db;
    Database::Transaction transaction(db);
    call.context.users.deleteAccount(userId);
    // Nobody can buy the account's ways any more; those who bought them keep them.
    db.prepare("DELETE FROM cart_items WHERE way_id IN (SELECT id FROM ways WHERE user_id = ?1)")
        .with(userId)
        .run();
    transaction.commit();
    // Comes after the commit, so a deletion that stops earlier leaves the account's codes in
    // place.
    call.context.codes.forgetUser(userId);
    return Reply::ok({{u"log"_s, u""_s}, {u"info"_s, u"deleted"_s}, {u"data"_s, true}});
}

} // namespace

// The access mode is part of each handler's contract: logout reads tokenDigest and deleteAccount
// reads viewer, so neither can move to NoToken.
void registerAccounts(Router &router) {
    router.api("POST", "/user/login", Access::NoToken, login);
    router.api("POST", "/user/register", Access::NoToken, registration);
    router.api("POST", "/user/logout", Access::Required, logout);
    router.api("POST", "/user/delete", Access::Required, deleteAccount);
}
