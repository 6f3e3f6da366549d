/*
 * Turns the profile answer into the texts of an editing form. The page reader hands its `data`
 * object to the profile reader, and a failure in there fails the page too. An absent or null text
 * becomes empty, while a value of another type is an error.
 */
#include "ChangeProfileModel.h"

#include "JsonReader.h"

using namespace Qt::StringLiterals;

Result<ChangeProfileModel, RecordError> ChangeProfileModel::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    ChangeProfileModel model;
    r.optionalAny("birthday"_L1); // a date the screen does not show
    model.about = r.textOr("about"_L1, QString());
    model.site = r.textOr("site"_L1, QString());
    model.phoneNumber = r.textOr("phone_number"_L1, QString());
    model.publicEmail = r.textOr("public_email"_L1, QString());
    return r.finish(std::move(model));
}

Result<ChangeProfilePageModel, RecordError> ChangeProfilePageModel::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    ChangeProfilePageModel page;
    // Neither key can fail the read: optionalAny checks no type.
    r.optionalAny("log"_L1);
    r.optionalAny("info"_L1);
    page.data = r.record<ChangeProfileModel>("data"_L1);
    return r.finish(std::move(page));
}
