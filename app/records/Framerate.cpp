/*
 * Checks that `name` is a text and `type` a whole number, then returns an object without fields.
 */
#include "Framerate.h"

#include "JsonReader.h"

using namespace Qt::StringLiterals;

Result<Framerate, RecordError> Framerate::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    r.text("name"_L1);
    r.integer("type"_L1);
    return r.finish(Framerate());
}
