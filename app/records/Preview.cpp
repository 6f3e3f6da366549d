#include "Preview.h"

#include "JsonReader.h"

using namespace Qt::StringLiterals;

Result<Preview, RecordError> Preview::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    Preview preview;
    // The server's bookkeeping of the upload: checked for shape, not kept.
    r.text("uuid"_L1);
    r.number("size"_L1);
    r.text("dt"_L1);
    r.text("format"_L1);
    r.text("local_link"_L1);
    preview.m_file = r.optionalText("file"_L1);
    r.integer("user"_L1);
    return r.finish(std::move(preview));
}
