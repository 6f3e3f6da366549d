#pragma once
// The projects' endpoints (see Ways.h for why they live here).

#include "api/ApiEvent.h"

namespace Endpoints::Projects {

// POST /project/way/append and /project/way/delete: a way into or out of a project.
ApiPostEvent appendWay(const QString &projectId, const QString &wayId);
ApiPostEvent deleteWay(const QString &projectId, const QString &wayId);

} // namespace Endpoints::Projects
