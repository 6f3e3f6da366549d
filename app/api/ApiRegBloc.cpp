#include "ApiRegBloc.h"

#include "APIExeptionModel.h"
#include "ApiTransport.h"
#include "ExceptionText.h"
#include "TokenStore.h"
#include "theme/SnackBar.h"

#include <QPointer>
#include <QVariant>

namespace {

QString otherMessage() {
    return QStringLiteral("!other");
}

} // namespace

ApiRegBloc::ApiRegBloc(QObject *parent)
    : ApiBloc(parent) {
    qInfo("ApiRegBloc");
}

void ApiRegBloc::add(const ApiRegisterEvent &event) {
    handle(event);
}

QCoro::Task<> ApiRegBloc::handle(ApiRegisterEvent event) {
    QPointer<ApiRegBloc> self(this);
    publish(ApiAwaitState{});
    qInfo("_register");

    ApiCall call;
    call.method = QByteArrayLiteral("POST");
    call.url = ApiTransport::resolve(QStringLiteral("/user/register"));
    call.jsonBody = QJsonObject{
        {QStringLiteral("username"), event.username},   {QStringLiteral("password"), event.password},
        {QStringLiteral("password1"), event.password1}, {QStringLiteral("email"), event.email},
        {QStringLiteral("name"), event.name},           {QStringLiteral("country"), event.country},
    };

    const HttpResult result = co_await ApiTransport::send(std::move(call), this);
    if (!self)
        co_return;
    if (!result) {
        publishError(ExceptionText::kuvExceptionTextError(result.error().kind), std::nullopt);
        co_return;
    }
    const HttpAnswer answer = *result;
    const int status = answer.statusCode;
    const QJsonValue data = answer.body.toObject().value(QStringLiteral("data"));
    switch (ApiTransport::statusClass(status)) {
    case 200: {
        // Checked before the stored token is touched: an unusable answer leaves it as it was.
        if (!answer.body.isObject() || !(data.isString() || data.isNull() || data.isUndefined())) {
            publishUnexpected("_register", answer);
            co_return;
        }
        bool stored = co_await TokenStore::write(std::nullopt);
        if (stored && data.isString())
            stored = co_await TokenStore::write(data.toString());
        if (!self)
            co_return;
        if (!stored) {
            publishError(ExceptionText::kuvExceptionTextError(TransportErrorKind::unknown), status);
            co_return;
        }
        publish(ApiRegisterSuccessfulState{});
        break;
    }
    case 400:
        if (data.isString()) {
            publishError(ExceptionText::standartExceptionTextError(data.toString()), status);
        } else if (data.isDouble() && data.toVariant().typeId() == QMetaType::LongLong) {
            publishError(ExceptionText::standartExceptionTextError(data.toVariant().toLongLong()), status);
        } else {
            // No reason named: the answer itself says most (e.g. field errors).
            publishBodyError(answer);
        }
        break;
    case 500:
        if (const auto exception = APIExeptionModel::fromJson(answer.body))
            ShowSnackBar(exception->detail, 3);
        publishError(otherMessage(), status);
        break;
    default:
        publishError(otherMessage(), status);
        break;
    }
}
