/*
 * Reads the user's name in two steps: MyModel hands the nested "data" object to the local MyData
 * reader and keeps only the name that comes back.
 */
#include "MyModel.h"

#include "JsonReader.h"
#include "generated/S.h"

using namespace Qt::StringLiterals;

namespace {

class MyData {
public:
    static Result<MyData, RecordError> fromJson(const QJsonObject &json) {
        JsonReader r(json);
        MyData data;
        data.name = r.textOr("name"_L1, S::of(nullptr).empty());
        // Read for the reader's checks only; the value is not kept.
        r.optionalText("username"_L1);
        return r.finish(std::move(data));
    }
    QString name;
};

} // namespace

Result<MyModel, RecordError> MyModel::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    MyModel my;
    my.m_name = r.record<MyData>("data"_L1).name;
    return r.finish(std::move(my));
}
