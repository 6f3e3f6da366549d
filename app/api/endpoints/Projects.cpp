/*
 * Turns project and way ids into events that carry the path, the values and the record type for
 * the answer; nothing is sent here. Lists are read with GET and changes go out as POST. Putting a
 * way into a project and taking it out share one body and one answer record, so only the path
 * tells them apart.
 */
#include "Projects.h"

#include "records/AppendLorVanInProject.h"
#include "records/LorvansProjectResponse.h"
#include "records/Project.h"

namespace Endpoints::Projects {

namespace {
// The project's id is called uuid_project in this body but project_id in ways(), so the key cannot
// be shared between them.
QJsonObject projectAndWay(const QString &projectId, const QString &wayId) {
    return {{QStringLiteral("uuid_project"), projectId}, {QStringLiteral("uuid_lorvan"), wayId}};
}
} // namespace

ApiGetEvent all(int page) {
    return ApiGetEvent(QStringLiteral("/project/all"), {{QStringLiteral("page"), page}})
        .reads<MyProjectsModel>();
}

ApiPostEvent add(const QString &name) {
    return ApiPostEvent(QStringLiteral("/project/add"), {{QStringLiteral("name"), name}})
        .reads<AddProjectResponse>();
}

ApiGetEvent ways(const QString &projectId, int page) {
    // The order is spelt out because sorting by name would put page before project_id.
    return ApiGetEvent(QStringLiteral("/project/get"),
                       {{QStringLiteral("project_id"), projectId}, {QStringLiteral("page"), page}})
        .inOrder({QStringLiteral("project_id"), QStringLiteral("page")})
        .reads<LorvansProjectResponse>();
}

ApiPostEvent appendWay(const QString &projectId, const QString &wayId) {
    return ApiPostEvent(QStringLiteral("/project/way/append"), projectAndWay(projectId, wayId))
        .reads<AppendLorVanInProject>();
}

ApiPostEvent deleteWay(const QString &projectId, const QString &wayId) {
    return ApiPostEvent(QStringLiteral("/project/way/delete"), projectAndWay(projectId, wayId))
        .reads<AppendLorVanInProject>();
}

} // namespace Endpoints::Projects
