/*
 * Spaces out place searches and reverse lookups and turns their answers into records. places() and
 * address() go through search() and reverse() to get(), which answers from the cache or queues a
 * turn and suspends until pump() decides it. pump() runs from get() and from the timer, and grants
 * one turn per interval measured from m_lastSent. The interval separates the starts of requests
 * only, so a slow answer does not hold back the next turn. An empty optional means the question
 * was dropped, which is different from a failure.
 */
#include "Nominatim.h"

#include "ExceptionText.h"
#include "Urls.h"
#include "common/Log.h"
#include "records/DecimalText.h"
#include "records/JsonReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUrl>

#include <QCoro/QCoroSignal>

Nominatim::Nominatim(QObject *parent)
    : QObject(parent) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &Nominatim::pump);
}

// Turns still waiting are decided as dropped so their coroutines can finish. After a refusal get()
// touches only its own turn, never a member of this object.
Nominatim::~Nominatim() {
    for (NominatimTurn *w : std::as_const(m_queue)) {
        w->go = false;
        emit w->decided();
    }
}

// The application object becomes the parent and deletes the client, so use this only while that
// object exists.
Nominatim &Nominatim::shared() {
    static Nominatim *n = new Nominatim(QCoreApplication::instance());
    return *n;
}

QString Nominatim::searchUrl(const QString &text) {
    // Every character but the unreserved ones is encoded, so the text stays one value.
    return Urls::nominatimHost() + QStringLiteral("/search?q=") +
           QString::fromLatin1(QUrl::toPercentEncoding(text)) + QStringLiteral("&format=json");
}

QString Nominatim::reverseUrl(double latitude, double longitude) {
    return Urls::nominatimHost() + QStringLiteral("/reverse?lat=%1&lon=%2&format=json")
                                       .arg(decimalText(latitude), decimalText(longitude));
}

void Nominatim::setClock(Clock clock) {
    m_clock = std::move(clock);
}

// Without a clock of its own the count starts at 0 on the first call. m_lastSent holds a value of
// this clock, so changing clocks after a request mixes two time scales.
qint64 Nominatim::now() const {
    if (m_clock)
        return m_clock();
    static QElapsedTimer monotonic;
    if (!monotonic.isValid())
        monotonic.start();
    return monotonic.elapsed();
}

QCoro::Task<std::optional<Nominatim::Answer>> Nominatim::search(QString text, QString purpose) {
    co_return co_await get(searchUrl(text), std::move(purpose));
}

QCoro::Task<std::optional<Nominatim::Answer>> Nominatim::reverse(double latitude, double longitude,
                                                                 QString purpose) {
    co_return co_await get(reverseUrl(latitude, longitude), std::move(purpose));
}

namespace {

// The text a user is told of a failed question or an answer that is not the record.
template <typename R>
std::optional<Nominatim::Read<R>> readNominatim(const std::optional<Nominatim::Answer> &answer,
                                                Result<R, RecordError> (*read)(const QJsonObject &),
                                                const char *what) {
    // A dropped question stays nothing, a failed one carries its own text, and an unreadable
    // record gives the bad-answer text with the reason only in the log.
    if (!answer)
        return std::nullopt;
    if (!*answer)
        return Nominatim::Read<R>(Unexpected(answer->error().text()));
    auto record = read(**answer);
    if (!record) {
        qCInfo(lcMap, "%s answer unreadable: %s", what, qUtf8Printable(record.error().message()));
        return Nominatim::Read<R>(Unexpected(ExceptionText::transportText(TransportErrorKind::badResponse)));
    }
    return Nominatim::Read<R>(std::move(record).value());
}

// open_get puts a list answer under "data", so the list is cut there, on a copy, before the record
// is built from it.
Result<OpenStreetMapResponse, RecordError> readPlaces(const QJsonObject &answer) {
    QJsonObject body = answer;
    if (const qsizetype places =
            JsonReader::keepFirst(body, QLatin1StringView("data"), Nominatim::kMaxPlaces);
        places > Nominatim::kMaxPlaces)
        qCInfo(lcMap, "place search: %lld places, the first %d kept", qint64(places), Nominatim::kMaxPlaces);
    return OpenStreetMapResponse::fromJson(body);
}

} // namespace

QCoro::Task<std::optional<Nominatim::Read<OpenStreetMapResponse>>> Nominatim::places(QString text,
                                                                                     QString purpose) {
    const std::optional<Answer> answer = co_await search(std::move(text), std::move(purpose));
    co_return readNominatim<OpenStreetMapResponse>(answer, &readPlaces, "place search");
}

QCoro::Task<std::optional<Nominatim::Read<AddressModel>>>
Nominatim::address(double latitude, double longitude, QString purpose) {
    const std::optional<Answer> answer = co_await reverse(latitude, longitude, std::move(purpose));
    co_return readNominatim<AddressModel>(answer, &AddressModel::fromJson, "reverse");
}

QCoro::Task<std::optional<Nominatim::Answer>> Nominatim::get(QString url, QString purpose) {
    // A hit returns without using a turn, and leaves an older waiting question of the same purpose
    // in the queue.
    const auto hit = m_cache.constFind(url);
    if (hit != m_cache.constEnd())
        co_return Answer(*hit);

    auto *waiting = new NominatimTurn;
    waiting->purpose = purpose;
    // A newer question of the same purpose makes the older waiting one pointless.
    for (qsizetype i = 0; i < m_queue.size(); ++i) {
        if (m_queue.at(i)->purpose == purpose) {
            // The old turn leaves the queue before it is decided, so pump() cannot grant it as
            // well. One match is enough, since this step keeps at most one waiting turn per
            // purpose.
            NominatimTurn *old = m_queue.takeAt(i);
            old->go = false;
            emit old->decided();
            break;
        }
    }
    m_queue.append(waiting);
    pump();
    // pump() may already have granted the turn. Its signal has then been emitted, and awaiting it
    // now would never resume.
    if (!waiting->go)
        co_await qCoro(waiting, &NominatimTurn::decided);
    const bool go = waiting->go.value_or(false);
    waiting->deleteLater();
    if (!go)
        co_return std::nullopt;

    qCDebug(lcMap, "nominatim: %s", qUtf8Printable(url));
    Answer answer = co_await open_get(url, kAnswerLimit);
    // Only successes are kept, under the full URL, so a failed question can be asked again.
    if (answer)
        m_cache.insert(url, *answer);
    co_return answer;
}

void Nominatim::pump() {
    if (m_queue.isEmpty())
        return;
    const qint64 t = now();
    // With the last request at 5000 and now at 5400, 400 ms have passed and the timer is set for
    // the other 600.
    if (m_lastSent && t - *m_lastSent < kMinIntervalMs) {
        armTimer();
        return;
    }
    // The slot is marked as used before the signal, so a pump() call made in response to it has to
    // wait.
    m_lastSent = t;
    ++m_sent;
    NominatimTurn *next = m_queue.takeFirst();
    next->go = true;
    emit next->decided();
    if (!m_queue.isEmpty())
        armTimer();
}

void Nominatim::armTimer() {
    const qint64 wait = m_lastSent ? std::max<qint64>(1, kMinIntervalMs - (now() - *m_lastSent)) : 1;
    // A running timer is only ever moved earlier, never later; the minimum of 1 ms covers an
    // interval that has already passed.
    if (!m_timer.isActive() || m_timer.remainingTime() > wait)
        m_timer.start(int(wait));
}
