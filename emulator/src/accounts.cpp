// Sign-in and registration.
#include "database.h"
#include "modules.h"
#include "router.h"

#include <QJsonArray>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

Reply registrationError(const char *word) {
    return {400, QJsonObject{{u"data"_s, QString::fromLatin1(word)}}};
}

bool validUsername(const QString &username) {
    static const QRegularExpression pattern(u"^[\\w.@+-]{1,150}$"_s,
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(username).hasMatch();
}

bool validEmail(const QString &email) {
    static const QRegularExpression pattern(u"^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"_s);
    return email.size() <= 254 && pattern.match(email).hasMatch();
}

bool knownCountry(const QString &country) {
    return country == u"RU" || country == u"CH" || country == u"EU" || country == u"US" || country == u"OT";
}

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
    if (!user)
        return {400, QJsonObject{{u"non_field_errors"_s,
                                  QJsonArray{u"Unable to log in with provided credentials."_s}}}};
    return Reply::ok({{u"auth_token"_s, call.context.users.issueToken(user->id)}});
}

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
    if (!validUsername(*username) || password->isEmpty() || !validEmail(*email) ||
        name->trimmed().isEmpty() || name->size() > 150 || !knownCountry(*country))
        return registrationError("data_not_correct");
    if (*password != *repeated)
        return registrationError("passwords_not_match");

    user.username = *username;
    user.password = *password;
    user.email = *email;
    user.name = *name;
    user.country = *country;
    UserStore::CreateError error = UserStore::CreateError::None;
    Database::Transaction transaction(call.context.db);
    const auto created = call.context.users.create(user, &error);
    if (error == UserStore::CreateError::UsernameTaken)
        return registrationError("username_exist");
    if (error == UserStore::CreateError::EmailTaken)
        return registrationError("email_exist");
    const QString token = call.context.users.issueToken(created->id);
    transaction.commit();
    return Reply::ok({{u"data"_s, token}});
}

} // namespace

void registerAccounts(Router &router) {
    router.api("POST", "/user/login", Access::NoToken, login);
    router.api("POST", "/user/register", Access::NoToken, registration);
}
