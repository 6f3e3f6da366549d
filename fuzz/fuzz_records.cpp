// Feeds arbitrary bytes to every reader of server answers (every record, the place, date
// and amount texts, the display form): whatever arrives, reading must end, without a
// crash, with a record or an error. Records that write themselves back must read back
// equal.

#include "generated/S.h"
#include "records/AddressModel.h"
#include "records/AppendLorVanInProject.h"
#include "records/CameraHeightList.h"
#include "records/CartChange.h"
#include "records/CartItem.h"
#include "records/CartModel.h"
#include "records/CartWay.h"
#include "records/ChangeModel.h"
#include "records/ChangeProfileModel.h"
#include "records/ChunkUploadResponse.h"
#include "records/ContentPlaceList.h"
#include "records/ContentSeasonsList.h"
#include "records/ContentTypeList.h"
#include "records/ContentWeatherList.h"
#include "records/DecimalText.h"
#include "records/DriveModel.h"
#include "records/Feature.h"
#include "records/FormatError.h"
#include "records/Framerate.h"
#include "records/FramerateList.h"
#include "records/Geometry.h"
#include "records/GetCartResponse.h"
#include "records/JsonReader.h"
#include "records/LatLng.h"
#include "records/LorvanData.h"
#include "records/LorvansProjectResponse.h"
#include "records/MapData.h"
#include "records/MapMarkersRequest.h"
#include "records/MarkerModel.h"
#include "records/Money.h"
#include "records/MyAccount.h"
#include "records/OpenStreetMapPlace.h"
#include "records/OrderCart.h"
#include "records/OrderCreateView.h"
#include "records/OrderData.h"
#include "records/OrderItem.h"
#include "records/OrderUser.h"
#include "records/PageDate.h"
#include "records/PaymentCapture.h"
#include "records/PaymentModel.h"
#include "records/PlaceText.h"
#include "records/Poster.h"
#include "records/Poster32.h"
#include "records/Poster500.h"
#include "records/Preview.h"
#include "records/ProfileModel.h"
#include "records/Project.h"
#include "records/ProjectWay.h"
#include "records/Properties.h"
#include "records/PurchaseAmounts.h"
#include "records/PurchasedDownload.h"
#include "records/PurchasedItem.h"
#include "records/PurchasedLorvan.h"
#include "records/PurchasedModel.h"
#include "records/PurchasedRaw.h"
#include "records/RawData.h"
#include "records/RawItem.h"
#include "records/RecordError.h"
#include "records/RecordingDate.h"
#include "records/ResolutionList.h"
#include "records/ShortLorvanModel.h"
#include "records/SimpleProfileModel.h"
#include "records/StaticPageData.h"
#include "records/Tag.h"
#include "records/TimeOfDayList.h"
#include "records/User.h"
#include "records/WayListPage.h"
#include "records/WayPageAnswer.h"
#include "records/WayUploadRequest.h"
#ifdef LORVANS_FUZZ_JSON_DISPLAY
#include "api/JsonDisplay.h"
#endif

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>

namespace {

// A broken invariant is a finding like a crash.
void require(bool condition) {
    // The trap stays in release builds, where assert() may be compiled out, and it stops the
    // process so that the fuzzer saves the input.
    if (!condition)
        __builtin_trap();
}

// Touches what a screen would use of a result, so the values are really built.
template <typename R> std::size_t consume(const Result<R, RecordError> &result) {
    // A refusal is a normal outcome, but its message and key are still built, since a screen would
    // show or log them and building them must not crash either.
    if (!result)
        return std::size_t(result.error().message().size() + result.error().key().size());
    return 1;
}

// Records that write themselves back must read back equal, and write the same again.
template <typename R> void roundTrip(const QJsonObject &json) {
    // The input itself is not compared with what is written: it may hold unknown keys or other
    // spellings of a value. The rule starts at the first written form, which has to be accepted
    // and has to be stable from then on.
    const auto read = R::fromJson(json);
    if (!read)
        return;
    const QJsonObject written = read->toJson();
    const auto again = R::fromJson(written);
    require(again.hasValue());
    // Records without operator== skip this check and are held only to the comparison of their JSON
    // below.
    if constexpr (std::equality_comparable<R>)
        require(*again == *read);
    require(again->toJson() == written);
}

std::size_t readTags(const QList<Tag> &tags) {
    std::size_t n = 0;
    for (const Tag &tag : tags)
        n += std::size_t(tag.chipText().size());
    return n;
}

// Amounts, counts and decimals sit under any key of an answer.
std::size_t readValues(const QJsonObject &json) {
    std::size_t n = 0;
    for (auto it = json.begin(); it != json.end(); ++it) {
        // QLatin1StringView does not own its characters, so the UTF-8 bytes need a variable that
        // lives as long as name is used; a view of a temporary would dangle.
        const QByteArray key = it.key().toUtf8();
        const QLatin1StringView name(key);
        if (const auto money = Money::fromJson(it.value(), name)) {
            // Whatever number or text came in, an accepted amount is never negative and never
            // above the limit, so later code can count on that range.
            require(money->hundredths() >= 0 && money->hundredths() <= Money::kMaxHundredths);
            n += std::size_t(money->text().size());
        }
        n += consume(readCount(json, name));
        // Decimals and points are written as texts in the answers, so values of other types are
        // not offered to these two readers.
        if (it.value().isString()) {
            n += readDecimal(it.value().toString()).has_value();
            n += readPointLoosely(it.value().toString()).has_value();
        }
    }
    return n;
}

// The same object is offered to all the readers, whatever it was meant to be. Most will refuse a
// given input, which is fine: a refusal exercises the reader's error path. The sums in sink mean
// nothing in themselves; they only make the results used.
void readEveryRecord(const QJsonObject &json) {
    std::size_t sink = 0;
    sink += consume(AddressModel::fromJson(json));
    sink += consume(AppendLorVanInProject::fromJson(json));
    // This reader returns the record itself, not a Result, so there is no error to consume and a
    // field is read instead. PaymentCapture and PurchasedDownload below are handled the same way.
    sink += CartChange::fromJson(json).count.value_or(0);
    sink += consume(CartItem::fromJson(json));
    sink += consume(CartModel::fromJson(json));
    sink += consume(ChangeData::fromJson(json));
    sink += consume(ChangeModel::fromJson(json));
    sink += consume(ChangeSaveAnswer::fromJson(json));
    sink += consume(ChangeProfileModel::fromJson(json));
    sink += consume(ChangeProfilePageModel::fromJson(json));
    sink += consume(Framerate::fromJson(json));
    sink += consume(Geometry::fromJson(json));
    sink += consume(GetCartResponse::fromJson(json));
    sink += consume(Feature::fromJson(json));
    sink += consume(MapData::fromJson(json));
    sink += consume(MyAccount::fromJson(json));
    sink += consume(OrderCart::fromJson(json));
    sink += consume(OrderCreateView::fromJson(json));
    sink += consume(OrderData::fromJson(json));
    sink += consume(OrderItem::fromJson(json));
    sink += consume(OrderUser::fromJson(json));
    sink += PaymentCapture::fromJson(json).succeeded();
    sink += consume(PaymentData::fromJson(json));
    sink += consume(PaymentModel::fromJson(json));
    sink += consume(Poster32::fromJson(json));
    sink += consume(Preview::fromJson(json));
    sink += consume(ProfileModel::fromJson(json));
    sink += consume(MyProjectsModel::fromJson(json));
    sink += consume(AddProjectResponse::fromJson(json));
    sink += consume(Properties::fromJson(json));
    sink += PurchasedDownload::fromJson(json).address().has_value();
    sink += consume(PurchasedItem::fromJson(json));
    sink += consume(PurchasedLorvan::fromJson(json));
    sink += consume(PurchasedModel::fromJson(json));
    sink += consume(PurchasedRaw::fromJson(json));
    sink += consume(RawData::fromJson(json));
    sink += consume(RawItem::fromJson(json));
    sink += consume(RawUploadItem::fromJson(json));
    sink += consume(RawUploadList::fromJson(json));
    sink += consume(ShortLorvanModel::fromJson(json));
    sink += consume(SimpleProfileModel::fromJson(json));
    sink += consume(Tag::fromJson(json));
    sink += consume(User::fromJson(json));
    sink += consume(WayUploadRequest::fromJson(json));

    // From here on the records are opened instead of being passed to consume(), because the code
    // worth running lies behind their accessors: tag texts, the point in geo, page lists and
    // markers.
    if (const auto way = DriveModel::fromJson(json)) {
        sink += readTags(way->tags());
        // The way's geo text goes through the same parser as readPlaceText(), here with whatever
        // text the record let through. A point that cannot be read just adds 0.
        if (const std::optional<QString> geo = way->geo())
            sink += parsePointToLatLng(*geo).hasValue();
    }
    if (const auto page = WayPageAnswer::fromJson(json))
        sink += readTags(page->data().tags());
    if (const auto page = WayListPage::fromJson(json))
        sink += std::size_t(page->data().size());
    if (const auto markers = MapMarkersRequest::fromJson(json)) {
        // position() is asked of the raw features, where a place may be absent. The range check
        // that follows applies to markersOf(), which must have dropped places beyond 90 degrees of
        // latitude or 180 of longitude.
        for (const Feature &feature : markers->data().features())
            sink += feature.geometry().position().has_value();
        // Markers keep only places on the earth.
        for (const MarkerModel &marker : markersOf(*markers))
            require(std::abs(marker.geo.latitude()) <= 90 && std::abs(marker.geo.longitude()) <= 180);
    }
    if (const auto way = CartWay::fromJson(json))
        sink += readTags(way->tags());
    if (const auto page = StaticPageData::fromJson(json))
        sink += std::size_t(page->text().size());
    sink += readValues(json);

    // Only records that have toJson() can be listed here. A new record that is also written back
    // belongs in this list, and one that is only read belongs among the consume() calls above.
    roundTrip<ChunkUploadResponse>(json);
    roundTrip<LorvanData>(json);
    roundTrip<LorvansProjectResponse>(json);
    roundTrip<OpenStreetMapPlace>(json);
    roundTrip<OpenStreetMapResponse>(json);
    roundTrip<Poster>(json);
    roundTrip<Poster500>(json);
    roundTrip<Project>(json);
    roundTrip<ProjectWay>(json);
    roundTrip<StaticPageData>(json);
    roundTrip<GetStaticPageResponse>(json);

    // Keeps the reads from being optimised away.
    asm volatile("" : : "r"(sink) : "memory");
}

// A page date written back as ISO text reads back as the same date.
void readPageDate(const QString &text) {
    // Text that is no date ends here. For the rest, isoText() has to be readable by the same
    // parser that took the first text, in whatever form that text was.
    const std::optional<PageDate> date = PageDate::parse(text);
    if (!date)
        return;
    const std::optional<PageDate> again = PageDate::parse(date->isoText());
    require(again.has_value());
    require(again->date() == date->date());
    // Whether a zone was given is checked separately from the date, so an isoText() that added or
    // lost the zone is caught as well.
    require(again->hasZone() == date->hasZone());
    // The display text has no expected value here; it is built only to show that it can be for any
    // date the parser accepts.
    std::size_t sink = std::size_t(date->displayText().size());
    asm volatile("" : : "r"(sink) : "memory");
}

void readPlaceText(const QString &text) {
    const auto point = parsePointToLatLng(text);
    if (!point) {
        // A refused place has to say why: an error without a message counts as a finding.
        require(!point.error().message().isEmpty());
        return;
    }
    // What the client writes back reads back as the same place.
    const auto again = parsePointToLatLng(QStringLiteral("POINT (") + placeText(*point) + u')');
    require(again.hasValue());
    // The comparison allows no tolerance of its own, so placeText() has to write enough digits for
    // the same coordinates to come back. For instance, a point written as "30.31 59.93" is read
    // again from "POINT (30.31 59.93)".
    require(*again == *point);
}

// Replaces Qt's output for all message types. A qFatal() still ends the process after the handler
// returns, so silencing the log does not hide it.
void silence(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // The readers log unreadable dates; a million of those lines would only slow the run.
    qInstallMessageHandler(silence);
    // libFuzzer calls this function once and then runs all inputs in the same process, so the
    // English texts are loaded a single time, before any reader runs.
    S::load(QStringLiteral("en"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // fromRawData() does not copy: bytes points into the fuzzer's own buffer, which is valid only
    // during this call, so nothing may keep it beyond the return. The buffer is not
    // zero-terminated either, so readers have to go by its size.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    // Broken UTF-8 becomes replacement characters here, so the text readers see decoded text,
    // while the JSON parser below gets the bytes as they came.
    const QString text = QString::fromUtf8(bytes);
    readPlaceText(text);
    // The result is dropped on purpose: the call only has to return for any text.
    recordingDateText(text);
    readPageDate(text);

    // Bytes that are not JSON give a null document, which is neither object nor array, so such an
    // input ends after the three text readers above.
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (document.isObject()) {
        const QJsonObject root = document.object();
        readEveryRecord(root);
        // Answers nest their records under `data`; reading those directly reaches them with
        // fewer mutations.
        const QJsonValue inner = root.value(QLatin1StringView("data"));
        // Only one level below the root is opened. With {"data": [{"a": 1}, 2]} the readers get
        // the root and then {"a": 1}; the 2 is skipped, as it is no object.
        if (inner.isObject())
            readEveryRecord(inner.toObject());
        // toArray() gives an empty array for anything that is not one, so the loop needs no check
        // of its own and does nothing when data is missing or an object.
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
    // Compiled only when the build defines the macro, as is the include of its header. It takes
    // the whole document, not single records, and its result is not checked.
    if (document.isObject())
        jsonDisplay(document.object());
    else if (document.isArray())
        jsonDisplay(document.array());
#endif
    // Findings are reported by trapping or crashing, not through the return value, which is 0 for
    // accepted and refused input alike.
    return 0;
}
