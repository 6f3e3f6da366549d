/*
 * Turns typed text into a list of places, with one delayed search per pause in typing. setText
 * resets the previous outcome and restarts the timer; run sends the text, and showAnswer stores
 * the places or the problem. Views read the state again at each changed signal, while chosen and
 * restoreFocus carry single events.
 */
#include "PlaceSearch.h"

#include "api/Nominatim.h"
#include "common/Debounce.h"
#include "common/Log.h"
#include "records/DecimalText.h"

PlaceSearch::PlaceSearch(const QString &purpose, QObject *parent)
    : QObject(parent)
    , m_purpose(purpose)
    , m_timer(new Debounce(kDelayMs, this)) {
    connect(m_timer, &Debounce::fired, this, [this] { run(); });
}

// Old places and problems go at once, so they never stand beside a text they do not belong to.
// With m_settled false, the view can tell a pending search from one that found nothing.
void PlaceSearch::setText(const QString &text, int caret, bool hadFocus) {
    m_searchStr = text;
    m_mapData.clear();
    m_settled = false;
    m_problem.clear();
    m_caret = caret;
    m_hadFocus = hadFocus;
    emit changed();
    m_timer->restart();
}

void PlaceSearch::setViewSearchList(bool shown) {
    if (m_viewSearchList == shown)
        return;
    m_viewSearchList = shown;
    emit changed();
}

void PlaceSearch::clearResults() {
    m_mapData.clear();
    emit changed();
}

void PlaceSearch::choose(int index) {
    if (index < 0 || index >= m_mapData.size())
        return;
    // A copy, since a slot run by changed() could alter the list before chosen() reads the place.
    const OpenStreetMapPlace place = m_mapData.at(index);
    m_viewSearchList = false;
    emit changed();
    emit chosen(LatLng(place.lat(), place.lon()));
}

QString PlaceSearch::resultText(const OpenStreetMapPlace &place) {
    return place.displayName() + u'\n' + decimalText(place.lat()) + QStringLiteral(", ") +
           decimalText(place.lon());
}

void PlaceSearch::run() {
    // The text travels with the request, so showAnswer can compare it with what the box holds by
    // then.
    const QString text = m_searchStr;
    QCoro::connect(Nominatim::shared().places(text, m_purpose), this,
                   [this, text](const std::optional<Nominatim::Read<OpenStreetMapResponse>> &answer) {
                       showAnswer(text, answer);
                   });
}

void PlaceSearch::showAnswer(const QString &text,
                             const std::optional<Nominatim::Read<OpenStreetMapResponse>> &answer) {
    // Replaced by a newer search, or the text changed meanwhile: nothing to show.
    if (!answer || text != m_searchStr)
        return;
    m_settled = true;
    // The outer optional was checked above; this tests the inner result, which holds either the
    // response or an error text.
    if (!*answer) {
        m_problem = answer->error();
        qCInfo(lcMap, "place search failed: %s", qUtf8Printable(m_problem));
        emit changed();
        return;
    }
    m_mapData = (*answer)->data();
    emit changed();
    // Sent after changed(), so the view has already shown the results when the focus returns.
    if (m_hadFocus)
        emit restoreFocus(m_caret);
}
