#pragma once
// Reading a successful answer as the record its endpoint names. An endpoint says which
// record with ApiGetEvent/ApiPostEvent::reads<R>(); the machine calls the reader on the
// answer object and publishes the record with the success, or the bad-answer failure.

#include "common/Result.h"

#include <QJsonObject>
#include <QString>
#include <any>
#include <memory>
#include <type_traits>

using ApiRecord = std::shared_ptr<const std::any>;
// The record, or one line saying why the answer is not one.
using ApiRecordRead = Result<ApiRecord, QString>;
using ApiRecordReader = ApiRecordRead (*)(const QJsonObject &answer);

// R::fromJson gives Result<R, RecordError>, or R itself for a record that makes do with
// any object (its members are each optional).
template <typename R> ApiRecordRead readApiRecord(const QJsonObject &answer) {
    auto read = R::fromJson(answer);
    if constexpr (std::is_same_v<decltype(read), R>) {
        return ApiRecordRead(std::make_shared<const std::any>(std::move(read)));
    } else {
        if (!read)
            return Unexpected(read.error().message());
        return ApiRecordRead(std::make_shared<const std::any>(std::move(read).value()));
    }
}
