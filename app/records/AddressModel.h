#pragma once
// The address part of a reverse-geocoding answer: each entry text or absent.

#include "RecordError.h"
#include "common/Result.h"

#include <QString>
#include <optional>

class QJsonObject;

class AddressModel {
public:
    // Reads the answer's object "address" (all absent without one); display_name must be
    // text or absent.
    static Result<AddressModel, RecordError> fromJson(const QJsonObject &answer);

    std::optional<QString> country, city, state, town, road, houseNumber, building;

    // building and a line break, country, then city, state, town, road and house number
    // each after ", "; an absent entry adds neither its text nor its separator.
    QString getAddress() const;

    friend bool operator==(const AddressModel &, const AddressModel &) = default;
};
