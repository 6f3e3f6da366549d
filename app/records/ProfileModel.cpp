/*
 * Reads a user's channel from two levels of the answer: the local ProfileData takes the texts out
 * of "data", while the ways and the page count come from the top level.
 */
#include "ProfileModel.h"

#include "JsonReader.h"
#include "generated/S.h"

using namespace Qt::StringLiterals;

namespace {

struct ProfileData {
    static Result<ProfileData, RecordError> fromJson(const QJsonObject &json) {
        JsonReader r(json);
        // The fallback texts are looked up while reading and stored in the record, so a later
        // change of language does not alter a profile already read.
        const S &s = S::of(nullptr);
        ProfileData data;
        data.name = r.textOr("name"_L1, s.empty());
        r.optionalText("username"_L1);
        data.email = r.textOr("public_email"_L1, QString());
        data.link = r.textOr("site"_L1, QString());
        data.about = r.textOr("about"_L1, s.entry());
        return r.finish(std::move(data));
    }
    QString name, email, link, about;
};

} // namespace

Result<ProfileModel, RecordError> ProfileModel::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    ProfileModel profile;
    const ProfileData data = r.record<ProfileData>("data"_L1);
    profile.m_name = data.name;
    profile.m_email = data.email;
    profile.m_link = data.link;
    profile.m_about = data.about;
    profile.m_ways = r.records<ShortLorvanModel>("ways"_L1);
    profile.m_pages = r.integer("pages"_L1);
    return r.finish(std::move(profile));
}
