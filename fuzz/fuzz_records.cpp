// Feeds arbitrary bytes to every reader of server answers: whatever arrives, reading must
// end, without a crash, with a record or an error. Records that write themselves back
// must read back equal.

#include "generated/S.h"
#include "records/CartWay.h"
#include "records/JsonReader.h"
#include "records/LorvansProjectResponse.h"
#include "records/MapMarkersRequest.h"
#include "records/MyAccount.h"
#include "records/PlaceText.h"
#include "records/RecordingDate.h"
#include "records/WayListPage.h"
#include "records/WayPageAnswer.h"
#ifdef LORVANS_FUZZ_JSON_DISPLAY
#include "api/JsonDisplay.h"
#endif

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstddef>
#include <cstdint>

namespace {

// A broken invariant is a finding like a crash.
void require(bool condition) {
    if (!condition)
        __builtin_trap();
}

// Touches what a screen would use of a result, so the values are really built.
template <typename R> std::size_t consume(const Result<R, RecordError> &result) {
    if (!result)
        return std::size_t(result.error().message().size() + result.error().key().size());
    return 1;
}

template <typename R> void roundTrip(const QJsonObject &json) {
    const auto read = R::fromJson(json);
    if (!read)
        return;
    const QJsonObject written = read->toJson();
    const auto again = R::fromJson(written);
    require(again.hasValue());
    require(*again == *read);
    require(again->toJson() == written);
}

std::size_t readTags(const QList<Tag> &tags) {
    std::size_t n = 0;
    for (const Tag &tag : tags)
        n += std::size_t(tag.chipText().size());
    return n;
}

void readEveryRecord(const QJsonObject &json) {
    std::size_t sink = 0;
    sink += consume(Tag::fromJson(json));
    sink += consume(Poster::fromJson(json));
    sink += consume(Poster32::fromJson(json));
    sink += consume(User::fromJson(json));
    sink += consume(Preview::fromJson(json));
    sink += consume(RawData::fromJson(json));
    sink += consume(SimpleProfileModel::fromJson(json));
    sink += consume(ShortLorvanModel::fromJson(json));
    sink += consume(Framerate::fromJson(json));
    sink += consume(Geometry::fromJson(json));
    sink += consume(Properties::fromJson(json));
    sink += consume(Feature::fromJson(json));
    sink += consume(MapData::fromJson(json));
    sink += consume(MyAccount::fromJson(json));

    if (const auto way = DriveModel::fromJson(json)) {
        sink += readTags(way->tags());
        if (const std::optional<QString> geo = way->geo())
            sink += parsePointToLatLng(*geo).hasValue();
    }
    if (const auto page = WayPageAnswer::fromJson(json))
        sink += readTags(page->data().tags());
    if (const auto page = WayListPage::fromJson(json))
        sink += std::size_t(page->data().size());
    if (const auto markers = MapMarkersRequest::fromJson(json)) {
        for (const Feature &feature : markers->data().features())
            sink += feature.geometry().position().has_value();
    }
    if (const auto way = CartWay::fromJson(json))
        sink += readTags(way->tags());

    roundTrip<Poster500>(json);
    roundTrip<Poster>(json);
    roundTrip<ProjectWay>(json);
    roundTrip<LorvanData>(json);
    roundTrip<LorvansProjectResponse>(json);

    // Keeps the reads from being optimised away.
    asm volatile("" : : "r"(sink) : "memory");
}

void readPlaceText(const QString &text) {
    const auto point = parsePointToLatLng(text);
    if (!point) {
        require(!point.error().message().isEmpty());
        return;
    }
    // What the client writes back reads back as the same place.
    const auto again = parsePointToLatLng(QStringLiteral("POINT (") + placeText(*point) + u')');
    require(again.hasValue());
    require(*again == *point);
}

void silence(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // The readers log unreadable dates; a million of those lines would only slow the run.
    qInstallMessageHandler(silence);
    S::load(QStringLiteral("en"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);
    readPlaceText(text);
    recordingDateText(text);

    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (document.isObject()) {
        const QJsonObject root = document.object();
        readEveryRecord(root);
        // Answers nest their records under `data`; reading those directly reaches them with
        // fewer mutations.
        const QJsonValue inner = root.value(QLatin1StringView("data"));
        if (inner.isObject())
            readEveryRecord(inner.toObject());
        for (const QJsonValue &element : inner.toArray()) {
            if (element.isObject())
                readEveryRecord(element.toObject());
        }
    } else if (document.isArray()) {
        for (const QJsonValue &element : document.array()) {
            if (element.isObject())
                readEveryRecord(element.toObject());
        }
    }
#ifdef LORVANS_FUZZ_JSON_DISPLAY
    if (document.isObject())
        jsonDisplay(document.object());
    else if (document.isArray())
        jsonDisplay(document.array());
#endif
    return 0;
}
