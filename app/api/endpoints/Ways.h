#pragma once
// The ways' endpoints: each builds the event its request machine sends, so paths,
// body keys and the record an answer is read into are spelt here and nowhere else.
// The record follows "->" in each comment; the success carries it (ApiState::answer).

#include "api/ApiEvent.h"

#include <optional>

namespace Endpoints::Ways {

// GET /way/all?page=N&type=T: one page of the home feed; type -1 all, 0 not for sale, 1 for sale.
// -> WayListPage
ApiGetEvent all(int page, int type);
// POST /way/get: the page of one way, seen from the chosen project (null when none).
// -> WayPageAnswer
ApiPostEvent get(const QString &wayId, const std::optional<QString> &projectId);
// POST /way/search/: one page of the ways a free text finds; maxPage is the last page the
// client knows of. The text travels as a JSON string, so nothing in it needs escaping here.
// -> WayListPage
ApiPostEvent search(int page, int maxPage, const QString &text);

// POST /way/map/: the markers around a point; user null for everybody's ways. -> MapMarkersRequest
ApiPostEvent map(double lat, double lng, double zoom, const std::optional<QString> &user, int type);

} // namespace Endpoints::Ways
