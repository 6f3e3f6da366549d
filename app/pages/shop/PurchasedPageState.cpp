/*
 * Keeps the purchases and runs the file downloads. download() enters a request under its way and
 * file, onDownloadState() checks the answer, launch() hands the address to the browser and
 * finish() removes the entry. An entry in m_downloads is what makes a file busy, and
 * downloadChanged() tells listeners to ask downloading() again.
 */
#include "PurchasedPageState.h"

#include "api/ApiPostBloc.h"
#include "api/endpoints/Shop.h"
#include "common/Log.h"
#include "facilities/Facilities.h"
#include "facilities/UrlLauncher.h"
#include "generated/S.h"
#include "records/PurchasedDownload.h"

#include <QCoro/QCoroTask>

PurchasedPageState::PurchasedPageState(QObject *parent)
    : ScreenState(parent) {}

void PurchasedPageState::takeAnswer(const ApiState &answer) {
    if (const auto *list = answer.answer<PurchasedModel>()) {
        m_list = *list;
        emit listChanged();
        return;
    }
    if (const auto *error = answer.get<ApiErrorState>())
        listFailed(error->message);
}

void PurchasedPageState::listFailed(const QString &text) {
    tell(text, 5);
}

bool PurchasedPageState::downloading(const QString &wayId, const QString &rawId) const {
    return m_downloads.contains(Key{wayId, rawId});
}

void PurchasedPageState::download(const QString &wayId, const QString &rawId) {
    const Key key{wayId, rawId};
    if (m_downloads.contains(key))
        return;
    auto *bloc = new ApiPostBloc(this);
    // Entered before the request starts, so an answer that came at once would find its entry to
    // remove.
    m_downloads.insert(key, bloc);
    // The key is captured by value because the request outlives this call and its arguments.
    connect(bloc, &ApiBloc::stateChanged, this,
            [this, key](const ApiState &state) { onDownloadState(key, state); });
    bloc->add(Endpoints::Shop::downloadAddress(rawId, wayId));
    emit downloadChanged(wayId, rawId);
}

// Surrounding blanks are trimmed, then strict parsing refuses malformed text instead of repairing
// it. A text with the scheme "ftp", one with no scheme and one with no host all give an invalid
// QUrl, which callers detect with isValid().
QUrl PurchasedPageState::openableAddress(const std::optional<QString> &text) {
    if (!text)
        return {};
    const QUrl url(text->trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        return {};
    return url;
}

void PurchasedPageState::onDownloadState(const Key &key, const ApiState &state) {
    switch (state.kind()) {
    case ApiState::Kind::Successful: {
        const auto *answer = state.answer<PurchasedDownload>();
        // An answer of another type and a missing address both become an invalid URL, so the
        // single test below covers them together with a refused scheme.
        const QUrl url = openableAddress(answer ? answer->address() : std::nullopt);
        if (!url.isValid()) {
            qCInfo(lcPages, "download address of %s not opened", qUtf8Printable(key.rawId.left(64)));
            tellUrlProblem();
            finish(key);
            return;
        }
        launch(key, url);
        return;
    }
    case ApiState::Kind::Error:
        tell(state.get<ApiErrorState>()->message, 4);
        finish(key);
        return;
    default:
        return;
    }
}

void PurchasedPageState::launch(const Key &key, const QUrl &url) {
    // The file stays busy until the browser took the address (or refused it).
    QCoro::connect(Facilities::urlLauncher().launch(url), this, [this, key](bool opened) {
        if (!opened)
            tellUrlProblem();
        finish(key);
    });
}

void PurchasedPageState::finish(const Key &key) {
    // take() removes the entry before the signal, so listeners already see the file as idle. The
    // machine may be the one emitting the state that led here, hence deleteLater() and not delete.
    if (ApiPostBloc *bloc = m_downloads.take(key))
        bloc->deleteLater();
    emit downloadChanged(key.wayId, key.rawId);
}

void PurchasedPageState::tellUrlProblem() {
    tell(S::of(nullptr).problems_url_generate(), 4);
}
