#include "TilePages.h"

#include "LorvanListModel.h"
#include "api/ApiState.h"
#include "api/ExceptionText.h"
#include "generated/S.h"
#include "theme/SnackBar.h"

#include <algorithm>
#include <limits>
#include <utility>

TilePages::Outcome TilePages::apply(const ApiState &state, const QLoggingCategory &category, const char *what,
                                    std::optional<LorvansPageModel> *arrived) {
    QString failure;
    switch (state.kind()) {
    case ApiState::Kind::Await:
        bMore = true;
        return Outcome::Waiting;
    case ApiState::Kind::Successful: {
        const auto read = LorvansPageModel::fromJson(state.get<ApiSuccessfulState>()->json);
        if (read) {
            bMore = false;
            maxPage = int(std::clamp<qint64>(read->pages(), 0, std::numeric_limits<int>::max()));
            shownPages = page;
            const bool replacing = std::exchange(bUpdate, false);
            // Last: the grid may scroll and ask for the next page as the rows change.
            if (replacing)
                drivers->replace(read->data());
            else
                drivers->append(read->data());
            if (arrived)
                *arrived = *read;
            return Outcome::Arrived;
        }
        // An answer of the wrong shape is not shown; the user hears why, as for other failures.
        qCWarning(category, "%s not shown: %s", what, qPrintable(read.error().message()));
        failure = ExceptionText::kuvExceptionTextError(TransportErrorKind::badResponse);
        break;
    }
    case ApiState::Kind::Error:
        failure = state.get<ApiErrorState>()->message;
        break;
    default:
        return Outcome::Other;
    }
    const bool keptByReload = bUpdate && drivers->rowCount() > 0;
    failed = true;
    bMore = false;
    bUpdate = false;
    // The page that failed is the one the next scroll asks for.
    page = std::max(1, shownPages);
    ShowSnackBar(keptByReload ? S::of(nullptr).reload_failed() + QStringLiteral(": ") + failure : failure, 4);
    return Outcome::Failed;
}

bool TilePages::advance() {
    if (bMore || page >= maxPage)
        return false;
    ++page;
    bMore = true;
    return true;
}

void TilePages::restart() {
    page = 1;
    maxPage = 1;
    shownPages = 0;
    bUpdate = false;
    drivers->clear();
}

bool TilePages::startReload() {
    // With nothing shown, a reload that hangs may be asked for again (the waiting body's
    // retry): there are no tiles it could disturb.
    if (bUpdate && drivers->rowCount() > 0)
        return false;
    bUpdate = true;
    page = 1;
    return true;
}
