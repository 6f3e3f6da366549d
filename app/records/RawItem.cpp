#include "RawItem.h"

#include "JsonReader.h"
#include "Poster.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

Result<RawItem, RecordError> RawItem::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    RawItem item;
    item.m_uuid = r.text("uuid"_L1);
    r.any("file"_L1);
    const QJsonValue size = r.optionalAny("size"_L1);
    if (!r.failed() && !size.isUndefined() && !size.isDouble())
        return Unexpected(RecordError(RecordError::Kind::WrongType, u"size"_s, u"number or null"_s,
                                      JsonReader::typeName(size)));
    if (size.isDouble())
        item.m_size = size.toDouble();
    item.m_localLink = r.text("local_link"_L1);
    return r.finish(std::move(item));
}

Result<RawUploadItem, RecordError> RawUploadItem::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    RawUploadItem item;
    item.m_uuid = r.text("uuid"_L1);
    r.record<Poster>("poster"_L1);
    item.m_street = r.text("street"_L1);
    r.text("time"_L1);
    item.m_raw = r.records<RawItem>("raw"_L1);
    return r.finish(std::move(item));
}

QList<RawItem> RawUploadItem::missing() const {
    QList<RawItem> out;
    for (const RawItem &raw : m_raw)
        if (!QFileInfo(raw.localLink()).isFile())
            out.append(raw);
    return out;
}

Result<RawUploadList, RecordError> RawUploadList::fromJson(const QJsonObject &json) {
    JsonReader r(json);
    RawUploadList list;
    r.optionalText("log"_L1);
    list.m_data = r.records<RawUploadItem>("data"_L1);
    r.optionalText("info"_L1);
    return r.finish(std::move(list));
}
