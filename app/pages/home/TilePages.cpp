#include "TilePages.h"

#include "LorvanListModel.h"
#include "api/ApiState.h"
#include "api/ExceptionText.h"
#include "theme/SnackBar.h"

#include <algorithm>
#include <limits>

TilePages::Outcome TilePages::apply(const ApiState &state, const QLoggingCategory &category, const char *what,
                                    std::optional<LorvansPageModel> *arrived) {
    switch (state.kind()) {
    case ApiState::Kind::Await:
        bUpdate = true;
        bMore = true;
        return Outcome::Waiting;
    case ApiState::Kind::Successful: {
        const auto read = LorvansPageModel::fromJson(state.get<ApiSuccessfulState>()->json);
        bMore = false;
        bUpdate = false;
        if (!read) {
            // An answer of the wrong shape is not shown; the user hears why, as for other failures.
            qCWarning(category, "%s not shown: %s", what, qPrintable(read.error().message()));
            failed = true;
            ShowSnackBar(ExceptionText::kuvExceptionTextError(TransportErrorKind::badResponse), 4);
            return Outcome::Failed;
        }
        maxPage = int(std::clamp<qint64>(read->pages(), 0, std::numeric_limits<int>::max()));
        drivers->append(read->data());
        if (arrived)
            *arrived = *read;
        return Outcome::Arrived;
    }
    case ApiState::Kind::Error:
        failed = true;
        bMore = false;
        bUpdate = false;
        ShowSnackBar(state.get<ApiErrorState>()->message, 4);
        return Outcome::Failed;
    default:
        return Outcome::Other;
    }
}

bool TilePages::advance() {
    if (bMore || page >= maxPage)
        return false;
    ++page;
    bMore = true;
    return true;
}

void TilePages::restart(bool forgetLastPage) {
    page = 1;
    if (forgetLastPage)
        maxPage = 1;
    drivers->clear();
}
