#pragma once
// The place search and reverse geocoding of the Nominatim service, through the open GET
// (no token). The public service allows one request a second from an application, so
// requests leave at most once a second: a later one waits, and a newer request for the
// same purpose takes the place of an older one still waiting (which ends with nothing).
// Answers are kept for the run, so the same question is asked once. places() and
// address() read the answers as the records the screens show.

#include "OpenGet.h"
#include "records/AddressModel.h"
#include "records/OpenStreetMapPlace.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

// One request waiting for its turn; decided once: sent, or replaced by a newer one.
class NominatimTurn : public QObject {
    Q_OBJECT
public:
    QString purpose;
    std::optional<bool> go;
signals:
    void decided();
};

class Nominatim : public QObject {
    Q_OBJECT
public:
    static constexpr int kMinIntervalMs = 1000;
    // The service gives at most 40 places of a few hundred bytes each, or one address: an
    // answer past this is no answer of the service's.
    static constexpr qint64 kAnswerLimit = 1024 * 1024;
    using Answer = Result<QJsonObject, OpenGetError>;
    // A record, or the text a user is told why not (an answer that is not the record: the
    // bad-answer text).
    template <typename R> using Read = Result<R, QString>;
    // Places read from one search at most (the service itself gives at most 40).
    static constexpr int kMaxPlaces = 50;
    using Clock = std::function<qint64()>;

    explicit Nominatim(QObject *parent = nullptr);
    ~Nominatim() override;
    static Nominatim &shared();

    // host/search?q=<text encoded as a query value>&format=json
    static QString searchUrl(const QString &text);
    // host/reverse?lat=..&lon=..&format=json, the numbers as their shortest decimal texts.
    static QString reverseUrl(double latitude, double longitude);

    // The answer, or nothing when a newer request of the same purpose took its turn.
    QCoro::Task<std::optional<Answer>> search(QString text, QString purpose);
    QCoro::Task<std::optional<Answer>> reverse(double latitude, double longitude, QString purpose);
    QCoro::Task<std::optional<Answer>> get(QString url, QString purpose);
    // search() read as places (the first kMaxPlaces), and reverse() as an address.
    QCoro::Task<std::optional<Read<OpenStreetMapResponse>>> places(QString text, QString purpose);
    QCoro::Task<std::optional<Read<AddressModel>>> address(double latitude, double longitude,
                                                           QString purpose);

    // Milliseconds on a monotonic clock; tests put in their own and call pump() after moving it.
    void setClock(Clock clock);
    void pump();
    int sentCount() const { return m_sent; }
    int waitingCount() const { return int(m_queue.size()); }
    void clearCache() { m_cache.clear(); }

private:
    qint64 now() const;
    void armTimer();

    Clock m_clock;
    std::optional<qint64> m_lastSent;
    QList<NominatimTurn *> m_queue;
    QHash<QString, QJsonObject> m_cache;
    QTimer m_timer;
    int m_sent = 0;
};
