#include "Projects.h"

namespace Endpoints::Projects {

namespace {
QJsonObject projectAndWay(const QString &projectId, const QString &wayId) {
    return {{QStringLiteral("uuid_project"), projectId}, {QStringLiteral("uuid_lorvan"), wayId}};
}
} // namespace

ApiPostEvent appendWay(const QString &projectId, const QString &wayId) {
    return ApiPostEvent(QStringLiteral("/project/way/append"), projectAndWay(projectId, wayId));
}

ApiPostEvent deleteWay(const QString &projectId, const QString &wayId) {
    return ApiPostEvent(QStringLiteral("/project/way/delete"), projectAndWay(projectId, wayId));
}

} // namespace Endpoints::Projects
