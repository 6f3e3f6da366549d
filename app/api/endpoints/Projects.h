#pragma once
// The projects' endpoints (see Ways.h for why they live here).

#include "api/ApiEvent.h"

namespace Endpoints::Projects {

// GET /project/all?page=N: the signed-in user's projects. -> MyProjectsModel
ApiGetEvent all(int page);
// POST /project/add: a new project with the name as typed. -> AddProjectResponse
ApiPostEvent add(const QString &name);
// GET /project/get?project_id=ID&page=N: the ways of one project and its name.
// -> LorvansProjectResponse
ApiGetEvent ways(const QString &projectId, int page);
// POST /project/way/append and /project/way/delete: a way into or out of a project.
// -> AppendLorVanInProject
ApiPostEvent appendWay(const QString &projectId, const QString &wayId);
ApiPostEvent deleteWay(const QString &projectId, const QString &wayId);

} // namespace Endpoints::Projects
