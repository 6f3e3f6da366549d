#pragma once
// The place search of the maps: the text typed, a one-second pause after the last change,
// then one Nominatim search; the places found, and whether the results panel shows.
// The map and the place picker each own one.

#include "api/Nominatim.h"
#include "records/LatLng.h"
#include "records/OpenStreetMapPlace.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

class Debounce;

class PlaceSearch : public QObject {
    Q_OBJECT
public:
    static constexpr int kDelayMs = 1000;
    // Places shown at most: those Nominatim reads from one answer.
    static constexpr int kMaxPlaces = Nominatim::kMaxPlaces;

    // purpose: which Nominatim queue the searches share (a newer one replaces a waiting one).
    explicit PlaceSearch(const QString &purpose, QObject *parent = nullptr);

    QString searchStr() const { return m_searchStr; }
    QList<OpenStreetMapPlace> mapData() const { return m_mapData; }
    bool viewSearchList() const { return m_viewSearchList; }
    // The last search for the current text is over: failed (with a text for the user) or
    // found nothing. The panel says so instead of spinning on.
    bool settled() const { return m_settled; }
    QString problem() const { return m_problem; }
    Debounce *timer() const { return m_timer; }

    // A change of the box's text: caret and focus are given back when the answer comes.
    void setText(const QString &text, int caret, bool hadFocus);
    void setViewSearchList(bool shown);
    void clearResults();
    // The result at index was chosen: the panel hides and chosen() says where.
    void choose(int index);
    // The text of a result button: display name, a line break, latitude, ", ", longitude.
    static QString resultText(const OpenStreetMapPlace &place);

signals:
    void changed();
    // Results came while the box had the focus: give it back with the caret at caret.
    void restoreFocus(int caret);
    void chosen(const LatLng &point);

private:
    void run();
    void showAnswer(const QString &text, const std::optional<Nominatim::Read<OpenStreetMapResponse>> &answer);

    QString m_purpose;
    QString m_searchStr;
    QList<OpenStreetMapPlace> m_mapData;
    bool m_viewSearchList = false;
    bool m_settled = false;
    QString m_problem;
    int m_caret = 0;
    bool m_hadFocus = false;
    Debounce *m_timer;
};
