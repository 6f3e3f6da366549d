/*
 * Reads an address out of a JSON answer in two steps and joins its parts into one text. fromJson
 * checks the outer object, then readAddress collects the seven optional entries of the inner one.
 */
#include "AddressModel.h"

#include "JsonReader.h"

using namespace Qt::StringLiterals;

namespace {

Result<AddressModel, RecordError> readAddress(const QJsonObject &json) {
    JsonReader r(json);
    AddressModel a;
    a.country = r.optionalText("country"_L1);
    a.city = r.optionalText("city"_L1);
    a.state = r.optionalText("state"_L1);
    a.town = r.optionalText("town"_L1);
    a.road = r.optionalText("road"_L1);
    a.houseNumber = r.optionalText("house_number"_L1);
    a.building = r.optionalText("building"_L1);
    return r.finish(a);
}

} // namespace

Result<AddressModel, RecordError> AddressModel::fromJson(const QJsonObject &answer) {
    JsonReader r(answer);
    r.optionalText("display_name"_L1);
    const QJsonValue address = r.optionalAny("address"_L1);
    // Tested before the address is looked at, so an earlier failure is the one reported.
    if (r.failed())
        return r.finish(AddressModel{});
    if (address.isUndefined())
        return AddressModel{};
    if (!address.isObject())
        return Unexpected(RecordError(RecordError::Kind::WrongType, u"address"_s, u"object"_s,
                                      JsonReader::typeName(address)));
    auto read = readAddress(address.toObject());
    // Adds the outer key to the error, as readAddress sees only the inner object.
    if (!read)
        return Unexpected(read.error().nestedIn(u"address"_s));
    return read;
}

QString AddressModel::getAddress() const {
    QString out;
    if (building)
        out += *building + u'\n';
    if (country)
        out += *country;
    // Pointers avoid copying the optionals, so ** reaches the text: country "A", town "B" and road
    // "C" give "A, B, C".
    for (const std::optional<QString> *part : {&city, &state, &town, &road, &houseNumber})
        if (*part)
            out += u", "_s + **part;
    return out;
}
