// The signed-in user's own data, public channels and profile editing.
#include "accountfields.h"
#include "database.h"
#include "mediafiles.h"
#include "modules.h"
#include "router.h"
#include "waylisting.h"

#include <QRegularExpression>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// These limits are compared with QString::size(), which counts UTF-16 units, so a character
// outside the basic plane, such as many emoji, counts as two.
constexpr int kAboutMax = 2000;
constexpr int kSiteMax = 200;
constexpr int kPhoneMax = 32;

// An unset text is left out of the reply altogether instead of being sent as an empty string.
void insertIfSet(QJsonObject &object, const QString &key, const QString &value) {
    if (!value.isEmpty())
        object.insert(key, value);
}

// Dereferences the viewer without a test, so its route must require one. The same holds for
// profileTexts() and saveProfileTexts().
Reply myData(ApiCall &call) {
    const UserRecord &user = *call.viewer;
    return Reply::ok({{u"log"_s, u""_s},
                      {u"info"_s, u"ok"_s},
                      {u"data"_s, QJsonObject{{u"id"_s, user.uuid},
                                              {u"username"_s, user.username},
                                              {u"name"_s, user.name},
                                              {u"email"_s, user.email},
                                              {u"country"_s, user.country},
                                              {u"verify_email"_s, user.verifyEmail}}}});
}

// "-1" is the signed-in user; any other id is an account's uuid, as the way page's author block
// carries it. The owner sees their own channel; others see it the same way, since every way
// shown in a channel is a published one.
Reply profile(ApiCall &call) {
    // A request without an id means the same as "-1".
    const QString id = call.hasQuery("id") ? call.query("id") : u"-1"_s;
    std::optional<UserRecord> owner;
    if (id == u"-1") {
        if (!call.viewer)
            return Reply::notSignedIn();
        owner = call.viewer;
    } else {
        owner = call.context.users.byUuid(id);
        if (!owner)
            return Reply::failure(404, u"not_found"_s, u"no user with this id"_s);
    }
    int page = 1;
    int type = -1;
    // A reply from readPaging() is a refusal and goes out unchanged, before any ways are looked
    // up.
    if (auto refused = WayListing::readPaging(call, &page, &type))
        return *refused;

    // The public view: the name and username are always there, the other texts only when set. The
    // account's e-mail, phone and birthday are not part of it.
    QJsonObject data{{u"name"_s, owner->name}, {u"username"_s, owner->username}};
    insertIfSet(data, u"public_email"_s, owner->publicEmail);
    insertIfSet(data, u"site"_s, owner->site);
    insertIfSet(data, u"about"_s, owner->about);
    // authorId narrows the list to the channel's owner, while viewerId concerns the person looking
    // and stays at its default when nobody is signed in.
    WayFilter filter;
    if (call.viewer)
        filter.viewerId = call.viewer->id;
    filter.type = type;
    filter.authorId = owner->id;
    const WayPage ways = WayListing(call.context.db, call.context.media).page(filter, call.viewer, page);
    return Reply::ok({{u"log"_s, u""_s},
                      {u"info"_s, u"ok"_s},
                      {u"data"_s, data},
                      {u"ways"_s, ways.tiles},
                      {u"pages"_s, double(ways.pages)}});
}

// Unlike profile(), this sends empty texts too; only the birthday is left out when unset. The keys
// "phone_number" and "public_email" differ from "phone" and "email", which saveProfileTexts()
// reads.
Reply profileTexts(ApiCall &call) {
    const UserRecord &user = *call.viewer;
    QJsonObject data{{u"about"_s, user.about},
                     {u"site"_s, user.site},
                     {u"phone_number"_s, user.phone},
                     {u"public_email"_s, user.publicEmail}};
    if (user.birthday)
        data.insert(u"birthday"_s, *user.birthday);
    return Reply::ok({{u"log"_s, u""_s}, {u"data"_s, data}, {u"info"_s, u"ok"_s}});
}

// Other viewers' clients open the site, so only web addresses are taken.
bool validSite(const QString &site) {
    const QUrl url(site, QUrl::StrictMode);
    return site.size() <= kSiteMax && url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == u"https" || url.scheme() == u"http") &&
           !site.contains(QRegularExpression(u"\\s"_s));
}

bool validPhone(const QString &phone) {
    // Static, so the pattern is built once and not for every request.
    static const QRegularExpression pattern(u"^\\+?[0-9 ()-]{3,}$"_s);
    return phone.size() <= kPhoneMax && pattern.match(phone).hasMatch();
}

// Missing keys keep what is stored; every text is kept exactly as sent (trimmed of outer blanks).
Reply saveProfileTexts(ApiCall &call) {
    const UserRecord &user = *call.viewer;
    // Starts from the stored texts, because updateProfile() is given all four; a key missing from
    // the body thus writes back its old value.
    ProfileTexts texts{user.about, user.site, user.publicEmail, user.phone};
    // Pairs a key of the body with the text it changes. The pointers lead into the local texts
    // above, so the loop edits that copy and not the stored user.
    struct Field {
        const char *key;
        QString *target;
    };
    for (const Field &field : {Field{"about", &texts.about}, Field{"site", &texts.site},
                               Field{"email", &texts.publicEmail}, Field{"phone", &texts.phone}}) {
        // A missing key reads as undefined and changes nothing, null clears the text, a string
        // replaces it, and any other type refuses the request. A body with only "site" set to null
        // clears the site and keeps the other three.
        const QJsonValue value = call.body.value(QString::fromLatin1(field.key));
        if (value.isUndefined())
            continue;
        if (value.isNull())
            field.target->clear();
        else if (value.isString())
            *field.target = value.toString().trimmed();
        else
            return Reply::failure(400, u"data_not_correct"_s,
                                  QString::fromLatin1(field.key) + u" must be a text"_s);
    }
    // The checks run on the merged texts, so they also cover stored values that the body did not
    // mention.
    if (texts.about.size() > kAboutMax)
        return Reply::failure(400, u"about_too_long"_s,
                              u"about has more than %1 characters"_s.arg(kAboutMax));
    // An empty text skips its format check, here and below, so that a field can be cleared.
    if (!texts.site.isEmpty() && !validSite(texts.site))
        return Reply::failure(400, u"site_not_correct"_s, u"site must be an http or https address"_s);
    if (!texts.publicEmail.isEmpty() && !accountfields::validEmail(texts.publicEmail))
        return Reply::failure(400, u"email_not_correct"_s, u"email must be an e-mail address"_s);
    if (!texts.phone.isEmpty() && !validPhone(texts.phone))
        return Reply::failure(400, u"phone_not_correct"_s, u"phone must be digits"_s);

    // Reached only when all four texts have passed, so a request with one bad field saves none of
    // them.
    call.context.users.updateProfile(user.id, texts);
    return Reply::ok({{u"log"_s, u""_s}, {u"info"_s, u"saved"_s}, {u"data"_s, true}});
}

} // namespace

// The access level is what the handlers build on: only profile() tests for a viewer itself, so
// only its route is optional.
void registerProfiles(Router &router) {
    router.api("GET", "/user/my", Access::Required, myData);
    router.api("GET", "/user/profile", Access::Optional, profile);
    router.api("GET", "/user/change", Access::Required, profileTexts);
    router.api("POST", "/user/change", Access::Required, saveProfileTexts);
}
