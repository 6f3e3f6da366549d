#pragma once
// The frame rate tag of a way in a cart item: the same shape as a Tag, checked and not kept.

#include "RecordError.h"
#include "common/Result.h"

class QJsonObject;

class Framerate {
public:
    static Result<Framerate, RecordError> fromJson(const QJsonObject &json);

    friend bool operator==(const Framerate &, const Framerate &) = default;
};
