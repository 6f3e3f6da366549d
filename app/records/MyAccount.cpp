#include "MyAccount.h"

#include "JsonReader.h"
#include "generated/S.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

class MyData {
public:
    static Result<MyData, RecordError> fromJson(const QJsonObject &json) {
        JsonReader r(json);
        MyData data;
        // The account's id: a text, or a whole number written as text; anything else
        // is no id (it is only needed to share the own channel).
        const QJsonValue id = r.optionalAny("id"_L1);
        if (id.isString())
            data.id = id.toString();
        else if (id.isDouble() && id.toDouble() == std::floor(id.toDouble()))
            data.id = QString::number(qint64(id.toDouble()));
        data.name = r.textOr("name"_L1, S::of(nullptr).empty());
        r.optionalText("username"_L1);
        return r.finish(std::move(data));
    }
    QString id;
    QString name;
};

} // namespace

Result<MyAccount, RecordError> MyAccount::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    MyAccount my;
    const MyData data = r.record<MyData>("data"_L1);
    my.m_id = data.id;
    my.m_name = data.name;
    return r.finish(std::move(my));
}
