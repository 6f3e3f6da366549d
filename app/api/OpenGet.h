#pragma once
// A one-shot GET without the token (also to a full URL, e.g. the place search):
// the answer object, a list answer wrapped as {"info": "open_get", "data": [...],
// "log": ""}, or an OpenGetError. Client errors are also shown as a snack bar.

#include "TransportError.h"
#include "common/Result.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>
#include <optional>

struct OpenGetError {
    // {"info": "open_get", "data": what the answer said, "log": ""}; empty for a transport failure.
    QJsonObject message;
    std::optional<int> statusCode;
    std::optional<TransportError> transport;

    // A text for the user: the display form of message, or the transport failure's text.
    QString text() const;
};

// maxBodyBytes: the most the answer may hold (0: the limit of the destination, see
// ApiTransport::answerLimit); a larger one fails as a bad answer.
QCoro::Task<Result<QJsonObject, OpenGetError>> open_get(QString url, qint64 maxBodyBytes = 0);
