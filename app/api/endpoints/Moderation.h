#pragma once
// Complaints about a way and hiding ways from one's own lists (see Ways.h for why
// endpoints live here).

#include "api/ApiEvent.h"

namespace Endpoints::Moderation {

// POST /complaint/add: a complaint about a way with a reason (0 to 8) and a free text.
ApiPostEvent complain(const QString &wayId, int reason, const QString &text);
// POST /way/hidden: this way, or every way of its author, no longer shown to the viewer.
ApiPostEvent hideWay(const QString &wayId);
ApiPostEvent hideAuthor(const QString &wayId);

} // namespace Endpoints::Moderation
