/*
 * Fills the database and the media folder with a demo set of accounts, ways, tags, previews, raw
 * files, a purchase and a cart. DemoSeed::run drives it: pictures first, then the rows that name
 * them, then the revisions that bring a set up to date, then optional copies of the ways. Rows in
 * the meta table record what is done, so a later run skips finished steps and carries on with the
 * rest. The drawn values come from generators with fixed seeds, so the order of the draws is part
 * of the data.
 */
#include "demoseed.h"

#include "crypto.h"
#include "database.h"
#include "mediafiles.h"
#include "mediagenerator.h"
#include "userstore.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstring>
#include <map>
#include <numbers>
#include <random>
#include <tuple>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A text of the tag vocabularies in both interface languages; authors upload in their own.
struct Word {
    // Both texts are UTF-8 and have to go through QString::fromUtf8; fromLatin1 would garble the
    // Russian one.
    const char *ru;
    const char *en;
};

// A spot where ways are recorded, with coordinates in degrees. placeTag is a copy of one of the
// words below, so it can be compared by its text but not by its address. streetTag is null where
// there is no such tag.
struct Place {
    const char *street;
    double lat;
    double lng;
    Word placeTag;
    const char *streetTag; // kind 6, only some places carry it
};

const Word kRoad{"Дорога", "Road"}, kCity{"Город", "City"}, kField{"Поле", "Field"},
    kVillage{"Деревня", "Village"}, kForest{"Лес", "Forest"}, kSkyscrapers{"Небоскрёбы", "Skyscrapers"},
    kCottage{"Коттеджный посёлок", "Cottage village"}, kBridge{"Мост", "Bridge"},
    kEmbankment{"Набережная", "Embankment"};

// insertData walks this table in a circle by the way's number, so adding or reordering places
// gives other ways to each place. The start of the street text matters too: it decides which ways
// go into the Moscow project.
const Place kPlaces[] = {
    {"Москва, Тверская улица, 13", 55.7610, 37.6094, kCity, "Тверская улица"},
    {"Москва, Пресненская набережная, 12", 55.7494, 37.5399, kSkyscrapers, nullptr},
    {"Москва, Садовое кольцо, Смоленская площадь", 55.7486, 37.5829, kRoad, "Садовое кольцо"},
    {"Санкт-Петербург, Невский проспект, 28", 59.9357, 30.3259, kCity, "Невский проспект"},
    {"Санкт-Петербург, Дворцовая набережная, 32", 59.9411, 30.3157, kEmbankment, nullptr},
    {"Санкт-Петербург, Большой Обуховский мост", 59.8777, 30.4566, kBridge, nullptr},
    {"Казань, улица Баумана, 44", 55.7904, 49.1140, kCity, "улица Баумана"},
    {"Казань, Кремлёвская набережная", 55.8000, 49.1070, kEmbankment, nullptr},
    {"Сочи, Курортный проспект, 50", 43.5790, 39.7300, kRoad, "Курортный проспект"},
    {"Владивосток, Русский мост", 43.0617, 131.9234, kBridge, nullptr},
    {"Екатеринбург, проспект Ленина, 24", 56.8389, 60.6057, kCity, "проспект Ленина"},
    {"Новосибирск, Красный проспект, 25", 55.0302, 82.9204, kCity, nullptr},
    {"Калининград, Ленинский проспект, 1", 54.7104, 20.5101, kCity, nullptr},
    {"Тверская область, трасса М-11 «Нева», 150-й км", 56.9500, 35.9000, kRoad, nullptr},
    {"Суздаль, улица Ленина, 63", 56.4196, 40.4491, kVillage, nullptr},
    {"Московская область, Истра, посёлок Ябедино", 55.9160, 36.8600, kCottage, nullptr},
    {"Республика Алтай, Чуйский тракт, Семинский перевал", 51.0400, 85.6000, kForest, nullptr},
    {"Ростовская область, трасса М-4 «Дон», 1000-й км", 47.4000, 40.1000, kField, nullptr},
};

// "Video" fills six of the twelve entries, so about half of the ways get it. insertData treats
// every type with "Video" in its name as a film, with a duration and a preview; only the two image
// types are left without.
const char *const kContentTypes[] = {"Video",
                                     "Video",
                                     "Video",
                                     "Video",
                                     "Video",
                                     "Video",
                                     "Video Sphere 360",
                                     "Group Videos",
                                     "AI Video",
                                     "Image",
                                     "Image Sphere 360",
                                     "Video Cube 360"};
const char *const kFramerates[] = {"23.97", "24.0", "25.0", "29.97", "30.0", "48.0", "50.0", "60.0"};
const char *const kHeights[] = {"110", "120", "130", "140", "160", "180", "200"};
const char *const kResolutions[] = {"720p", "1080p", "4K", "8K", "11K", "12K"};
const Word kMorning{"Утро", "Morning"}, kDay{"День", "Day"}, kEvening{"Вечер", "Evening"},
    kNight{"Ночь", "Night"};
const Word kSunny{"Солнечно", "Sunny"}, kCloudy{"Облачно", "Cloudy"},
    kPartlyCloudy{"Переменная облачность", "Partly cloudy"}, kRainy{"Дождливо", "Rainy"},
    kSnow{"Снег", "Snow"}, kFog{"Туман", "Fog"};
const Word kWinter{"Зима", "Winter"}, kSpring{"Весна", "Spring"}, kSummer{"Лето", "Summer"},
    kAutumn{"Осень", "Autumn"};

// Used in step with kDollars through one index, so 490 roubles go with 5.50 dollars. Both tables
// need the same length and order.
const int kRoubles[] = {490, 990, 1490, 2490, 4990};
const double kDollars[] = {5.5, 11.0, 16.5, 27.5, 55.0};

const char *const kTasks[] = {
    "Проезд по маршруту без остановок, камера по центру лобового стекла.",
    "Снять полный круг по кольцу в одну сторону, без обгонов.",
    "Медленный проезд вдоль набережной, скорость не выше 40 км/ч.",
    "Нужен утренний проезд при пустых улицах для фона в клипе.",
};
const char *const kExtras[] = {
    "Стабилизация включена, экспозиция зафиксирована.",
    "Есть короткая остановка на светофоре в середине записи.",
    "Звук не записывался.",
};
const char *const kComments[] = {
    "Исходники лежат на внешнем диске «Drive-2».",
    "Клиенту отдать в 4K, 1080p не нужен.",
};
const char *const kRawInfo[] = {
    "Основная камера GoPro HERO11, 5.3K 60 fps",
    "Вторая камера, вид назад, 4K 30 fps",
    "Трек GPS (GPX)",
};

// Posters and previews from ffmpeg's test sources, each in its own colours.
struct Source {
    // A source description for ffmpeg. The same graph can serve for several pictures when the hue
    // beside it differs, as testsrc2 does with 0 and 120.
    const char *graph;
    int hue;
};
// The array's size comes from the class. Raising kPosters without adding entries still compiles,
// but leaves null graphs at the end.
const Source kPosterSources[DemoSeed::kPosters] = {
    {"testsrc2", 0},
    {"mandelbrot=maxiter=300:start_scale=0.02:start_x=-0.743643887037151:start_y=0.13182590420533", 0},
    {"gradients=c0=0x0b3d91:c1=0xf2a900:seed=1", 0},
    {"smptehdbars", 0},
    {"gradients=c0=0x1b5e20:c1=0xa5d6a7:seed=2", 0},
    {"life=mold=10:ratio=0.3:death_color=#203040:life_color=#e0c040", 0},
    {"testsrc2", 120},
    {"mandelbrot=maxiter=300:start_scale=0.02:start_x=-0.743643887037151:start_y=0.13182590420533", 200},
    {"gradients=c0=0x4a148c:c1=0xff7043:c2=0x00bcd4:nb_colors=3:seed=3", 0},
    {"smptehdbars", 90},
    {"gradients=c0=0x263238:c1=0xffeb3b:seed=4", 0},
    {"mandelbrot=maxiter=300", 300},
};
const Source kPreviewSources[DemoSeed::kPreviews] = {
    {"testsrc2", 0},
    {"mandelbrot=maxiter=300:start_scale=0.02:start_x=-0.743643887037151:start_y=0.13182590420533", 0},
    {"gradients=c0=0x0b3d91:c1=0xf2a900:speed=0.05:seed=1", 0},
    {"life=mold=10:ratio=0.3:death_color=#203040:life_color=#e0c040", 0},
    {"testsrc2", 180},
    {"gradients=c0=0x4a148c:c1=0xff7043:speed=0.05:seed=3", 0},
};

// The path is relative to the media folder and serves both for the file on disk and for the
// database column. Indexes count from 0 and names from 1: index 0 at size "500" gives
// posters/poster-01-500.webp.
QString posterFile(int index, const char *size) {
    return u"posters/poster-%1-%2.webp"_s.arg(index + 1, 2, 10, QChar(u'0')).arg(QString::fromLatin1(size));
}

QString previewFile(int index) {
    return u"previews/preview-%1.webm"_s.arg(index + 1, 2, 10, QChar(u'0'));
}

// Random choices that come out the same in each run with the same seed. All methods draw from one
// engine, so a draw added, removed or moved changes the values after it, uuids included. The
// distributions are left to the standard library, so another library may give other values from
// the same seed.
class Sequence {
public:
    explicit Sequence(unsigned seed)
        : m_engine(seed) {}
    // Gives 0 to bound - 1, so bound must be at least 1. between() includes both of its ends.
    int below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(m_engine); }
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_engine); }
    // Takes the array by reference to learn its length, so it does not accept a plain pointer.
    template <class T, std::size_t N> const T &pick(const T (&items)[N]) { return items[below(int(N))]; }
    // Uses sixteen draws, one for each byte.
    QString uuid() {
        QByteArray bytes(16, '\0');
        for (auto &byte : bytes)
            byte = char(below(256));
        return crypto::uuidFromBytes(bytes);
    }

private:
    std::mt19937 m_engine;
};

// A GPS track of a drive from the way's place, one point a second, as a GPX file.
QByteArray gpxTrack(std::mt19937_64 &engine, const QString &recordedAt, double lat, double lng) {
    QDateTime time = QDateTime::fromString(recordedAt, Qt::ISODate);
    // An empty or unreadable time would give points without valid stamps, so a fixed one stands
    // in.
    if (!time.isValid())
        time = QDateTime(QDate(2024, 1, 1), QTime(12, 0), Qt::UTC);
    // 1500 to 3999 points, which at one a second is a drive of 25 to about 67 minutes.
    const int points = 1500 + int(engine() % 2500);
    QByteArray gpx =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<gpx version=\"1.1\" creator=\"Lorvans demo\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
        "<trk><name>Drive</name><trkseg>\n";
    double heading = double(engine() % 360) * std::numbers::pi / 180;
    double elevation = 120 + double(engine() % 200);
    for (int i = 0; i < points; ++i) {
        // Six decimals resolve about 0.1 m, well below the 11 m between two points; fewer would
        // make the track jump in steps.
        gpx += "<trkpt lat=\"" + QByteArray::number(lat, 'f', 6) + "\" lon=\"" +
               QByteArray::number(lng, 'f', 6) + "\"><ele>" + QByteArray::number(elevation, 'f', 1) +
               "</ele><time>" + time.addSecs(i).toString(Qt::ISODate).toLatin1() + "</time></trkpt>\n";
        // About 40 km/h, turning a little now and then.
        heading += (double(engine() % 2001) - 1000) / 1000 * 0.05;
        // 0.0001 degrees of latitude is about 11 m, which each second makes 40 km/h. The longitude
        // step is divided by the cosine of the latitude, so the speed is the same in every
        // direction. The heading turns by at most 0.05 radians, about 3 degrees, per point.
        lat += 0.0001 * std::cos(heading);
        lng += 0.0001 * std::sin(heading) / std::cos(lat * std::numbers::pi / 180);
        elevation += (double(engine() % 201) - 100) / 100 * 0.3;
    }
    return gpx + "</trkseg></trk>\n</gpx>\n";
}

// What insertData keeps of an account while it builds the ways. russian decides which side of each
// Word the author's tags use.
struct Author {
    std::int64_t id = 0;
    bool russian = true;
    QString username;
};

} // namespace

// The row looked for is the last thing insertData writes before its commit, so a seeding that
// broke off does not count as done.
bool DemoSeed::isSeeded(Database &db) {
    auto lock = db.lock();
    auto row = db.prepare("SELECT value FROM meta WHERE key = 'seed'");
    return row.next() && row.text(0) == u"demo";
}

// Each step checks for itself what is already there, so this can be called at every start.
// SqlError is caught here for all steps and turned into the message; the transaction it passes
// through has rolled back by then. error must not be null.
bool DemoSeed::run(QString *error, int extraWays) {
    try {
        if (!isSeeded(m_db)) {
            // Must come before insertData, which stores the size of each preview file it finds on
            // disk.
            if (!makeMedia(error))
                return false;
            insertData();
        }
        if (!addRevisions(error))
            return false;
        if (extraWays > 0 && !addExtraWays(extraWays, error))
            return false;
    } catch (const SqlError &e) {
        *error = u"seeding failed: "_s + QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

// Applies the changes made to the demo set since it was first written. insertData does not record
// a revision, so a fresh set starts at 1 and goes through all of them too.
bool DemoSeed::addRevisions(QString *error) {
    auto lock = m_db.lock();
    int revision = 1;
    {
        auto row = m_db.prepare("SELECT value FROM meta WHERE key = 'seed_revision'");
        if (row.next())
            revision = row.text(0).toInt();
    }
    // Also true for a database with a higher revision than this code knows, which is left alone.
    if (revision >= kRevision)
        return true;
    // One transaction covers all steps and the new number, so a failure leaves the old revision
    // and the next run starts from there.
    Database::Transaction transaction(m_db);
    // Each step has its own limit: a database at revision 2 skips this one and takes the next two.
    // They must stay in this order, as the raw files written last read the coordinates the third
    // revision moves.
    if (revision < 2) {
        // Public profiles; ivan keeps none, so the channel page shows its empty form.
        struct Profile {
            const char *username;
            const char *about;
            const char *site;
            const char *publicEmail;
        };
        const Profile profiles[] = {
            {"demo",
             "Снимаю проезды по Москве и Петербургу: камера на крыше, 4K, без остановок. Беру заказы на "
             "маршруты для клипов и фона в кино.\nFilming drives around Moscow and Saint Petersburg; "
             "route orders welcome.",
             "https://example.com/demo-driver", "demo.driver@example.com"},
            {"anna", "Ночные и зимние проезды, мосты и набережные. Пишите, если нужен определённый маршрут.",
             "https://example.org/anna-sokolova", "anna.sokolova@example.org"},
        };
        for (const Profile &profile : profiles) {
            const auto user = m_users.byUsername(QString::fromLatin1(profile.username));
            // A missing account is passed over and not treated as a failure.
            if (!user)
                continue;
            ProfileTexts texts;
            texts.about = QString::fromUtf8(profile.about);
            texts.site = QString::fromLatin1(profile.site);
            texts.publicEmail = QString::fromLatin1(profile.publicEmail);
            m_users.updateProfile(user->id, texts);
        }
    }
    if (revision < 3) {
        // Ways recorded at the same place move a few hundred metres apart along a spiral, so
        // that each has a marker of its own on the map.
        std::map<std::pair<double, double>, int> seen;
        // Collected first and written after the SELECT has ended, so the updates don't change the
        // table while it is being walked.
        std::vector<std::tuple<std::int64_t, double, double>> moves;
        {
            // Ordered by id, so the earliest way at a place keeps its position and the outcome
            // does not depend on how SQLite finds the rows.
            auto rows = m_db.prepare("SELECT id, geo_lat, geo_lng FROM ways WHERE geo_lat IS NOT NULL "
                                     "AND geo_lng IS NOT NULL ORDER BY id");
            while (rows.next()) {
                const double lat = rows.real(1);
                const double lng = rows.real(2);
                // Gives the count before this way: 0 for the first at a place, then 1, 2 and so
                // on. Exact doubles work as the key because ways at one place were given the very
                // same numbers from kPlaces.
                const int k = seen[{lat, lng}]++;
                if (k == 0)
                    continue;
                const double angle = k * 2.399963; // the golden angle
                // The distance grows with the square root, which keeps the spacing even as ways
                // pile up: 0.0025 degrees, about 280 m, for k = 1 and twice that for k = 4.
                const double step = 0.0025 * std::sqrt(double(k));
                moves.emplace_back(rows.integer(0), lat + step * std::sin(angle),
                                   lng + step * std::cos(angle) / std::cos(lat * std::numbers::pi / 180));
            }
        }
        for (const auto &[id, lat, lng] : moves)
            m_db.prepare("UPDATE ways SET geo_lat = ?2, geo_lng = ?3 WHERE id = ?1").with(id, lat, lng).run();
    }
    // On failure the return drops the transaction, and with it the profiles and moves above. Raw
    // files already written stay on disk and are picked up again by the next run.
    if (revision < 4 && !writeRawContents(error))
        return false;
    // Replaces the row where one exists, so the table holds a single revision number.
    m_db.prepare("INSERT OR REPLACE INTO meta(key, value) VALUES('seed_revision', ?1)")
        .with(QString::number(kRevision))
        .run();
    transaction.commit();
    return true;
}

// Gives the demo raw files real contents and corrects their sizes in the database. It relies on
// the caller's lock and transaction; the files themselves are not covered by a rollback.
bool DemoSeed::writeRawContents(QString *error) {
    if (!QDir().mkpath(m_media.path(u"raw"_s))) {
        *error = u"cannot create the folder "_s + m_media.path(u"raw"_s);
        return false;
    }
    // One row of the query below, read into memory so that the SELECT is finished before the loop
    // updates raw_files.
    struct Raw {
        std::int64_t id;
        QString uuid;
        QString localLink;
        QString recordedAt;
        double lat;
        double lng;
    };
    std::vector<Raw> raws;
    {
        // The raw files of the set's own ways; the copies made by --extra-ways have none.
        auto rows =
            m_db.prepare("SELECT r.id, r.uuid, COALESCE(r.local_link, ''), COALESCE(w.date_record, ''), "
                         "COALESCE(w.geo_lat, 55.75), COALESCE(w.geo_lng, 37.62) FROM raw_files r JOIN ways "
                         "w ON w.id = r.way_id "
                         "WHERE w.id IN (SELECT id FROM ways ORDER BY id LIMIT ?1) ORDER BY r.id");
        // The lowest ids are the demo set's own, since insertData adds its ways first and any
        // copies come after them.
        rows.with(kWays);
        while (rows.next())
            raws.push_back(
                {rows.integer(0), rows.text(1), rows.text(2), rows.text(3), rows.real(4), rows.real(5)});
    }
    for (const Raw &raw : raws) {
        const auto path = m_media.rawPath(raw.uuid);
        // A uuid for which there is no path is skipped, and its size stays as it was.
        if (!path)
            continue;
        // An existing file is kept as it is and only its size is taken over, which makes a
        // repeated run quick and leaves contents alone.
        if (!QFileInfo::exists(*path)) {
            // Values drawn from the file's own uuid, so every file differs and every seeding agrees.
            const QByteArray digest = QCryptographicHash::hash(raw.uuid.toUtf8(), QCryptographicHash::Sha256);
            // The first eight bytes of the hash become the seed. They are copied with memcpy
            // because the byte array need not be aligned for a 64-bit read.
            std::uint64_t seed = 0;
            std::memcpy(&seed, digest.constData(), sizeof(seed));
            std::mt19937_64 engine(seed);
            QByteArray content;
            if (raw.localLink.endsWith(u".gpx"_s, Qt::CaseInsensitive)) {
                content = gpxTrack(engine, raw.recordedAt, raw.lat, raw.lng);
            } else {
                // From 160 KiB up to one byte short of 1 MiB.
                const std::size_t size = 160 * 1024 + std::size_t(engine() % (864 * 1024));
                content = "Lorvans demo raw file " + raw.uuid.toLatin1() + '\n';
                content.reserve(qsizetype(size));
                // Each round adds eight bytes, so the content can run up to seven past the size;
                // the truncate below cuts it to the exact length.
                while (std::size_t(content.size()) < size) {
                    const std::uint64_t word = engine();
                    content.append(reinterpret_cast<const char *>(&word), sizeof(word));
                }
                content.truncate(qsizetype(size));
            }
            // Written under another name and renamed when complete. A run that breaks off leaves
            // only a .part file, so whatever the exists() check above finds was finished. Truncate
            // clears such a leftover.
            QFile file(*path + u".part"_s);
            // The flush brings out errors that buffering would hide, such as a full disk, before
            // the file gets its final name.
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                file.write(content) != content.size() || !file.flush()) {
                *error = u"cannot write "_s + file.fileName();
                return false;
            }
            // Closed before the rename, since Windows does not rename a file that is still open.
            file.close();
            // QFile::rename does not overwrite, which is fine here because the target was found
            // missing above.
            if (!QFile::rename(file.fileName(), *path)) {
                *error = u"cannot write "_s + *path;
                return false;
            }
        }
        // insertData stored made-up sizes of several gigabytes; this replaces them with what a
        // download will really deliver.
        m_db.prepare("UPDATE raw_files SET size = ?2 WHERE id = ?1")
            .with(raw.id, std::int64_t(QFileInfo(*path).size()))
            .run();
    }
    return true;
}

// wanted is the total number of copies, not how many to add: with 100 present and 150 wanted,
// copies 100 to 149 are made. Asking for fewer than there are removes nothing.
bool DemoSeed::addExtraWays(int wanted, QString *error) {
    auto lock = m_db.lock();
    int present = 0;
    {
        auto row = m_db.prepare("SELECT value FROM meta WHERE key = 'extra_ways'");
        if (row.next())
            present = row.text(0).toInt();
    }
    if (present >= wanted)
        return true;
    std::vector<std::int64_t> sources;
    {
        // The demo set's own ways, in the order they were seeded.
        auto rows = m_db.prepare("SELECT id FROM ways ORDER BY id LIMIT ?1");
        rows.with(kWays);
        while (rows.next())
            sources.push_back(rows.integer(0));
    }
    // With no ways to copy from, the modulo below would divide by zero.
    if (sources.empty())
        return true;
    // Poster copies come first, so a failure leaves the database as it was.
    auto posterOf = [](int k, const char *size) {
        // Numbered from 1 with five digits: k = 0 at size "500" gives
        // posters/extra-00001-500.webp.
        return u"posters/extra-%1-%2.webp"_s.arg(k + 1, 5, 10, QChar(u'0')).arg(QString::fromLatin1(size));
    };
    for (int k = present; k < wanted; ++k) {
        for (const char *size : {"500", "250", "32"}) {
            const QString from = m_media.path(posterFile(k % kPosters, size));
            const QString to = m_media.path(posterOf(k, size));
            // Files left by a run that failed later on are reused. QFile::copy refuses to
            // overwrite, so without the check they would stop every further attempt.
            if (!QFile::exists(to) && !QFile::copy(from, to)) {
                *error = u"cannot copy "_s + from + u" to "_s + to;
                return false;
            }
        }
    }
    // The number already present is part of the seed. With a constant seed a second run would draw
    // the uuids of the first again.
    Sequence random(20240601 + unsigned(present));
    // The copies count back from here by one hour each, so k = 0 is stamped 11:00 on that day. A
    // later run continues with larger k, so its copies are older still.
    const QDateTime oldestDemo(QDate(2024, 6, 1).addDays(-kWays), QTime(12, 0), Qt::UTC);
    Database::Transaction transaction(m_db);
    for (int k = present; k < wanted; ++k) {
        // Goes round the demo ways in turn, so the copies are spread evenly over them.
        const std::int64_t source = sources[std::size_t(k) % sources.size()];
        // The row is copied inside SQLite; only the uuid, latitude, posters and publishing time
        // are new. The integer division gives the round: copies of the first round lie 0.0004
        // degrees, about 44 m, north of their source, those of the second 0.0008, so they don't
        // share a marker.
        m_db.prepare(
                "INSERT INTO ways(uuid, user_id, date_record, geo_lng, geo_lat, street, duration, task, "
                "extra, comment, price_rub, price_usd, payment_status, poster_500, poster_250, poster_32, "
                "published_at) "
                "SELECT ?2, user_id, date_record, geo_lng, geo_lat + ?3, street, duration, task, extra, "
                "comment, price_rub, price_usd, payment_status, ?4, ?5, ?6, ?7 FROM ways WHERE id = ?1")
            .with(source, random.uuid(), 0.0004 * (k / int(sources.size()) + 1), posterOf(k, "500"),
                  posterOf(k, "250"), posterOf(k, "32"),
                  oldestDemo.addSecs(-std::int64_t(k + 1) * 3600).toString(Qt::ISODate))
            .run();
        // Read at once, because the tag and preview inserts below change the last id.
        const std::int64_t wayId = m_db.lastInsertId();
        m_db.prepare("INSERT INTO way_tags(way_id, position, kind, name) "
                     "SELECT ?2, position, kind, name FROM way_tags WHERE way_id = ?1")
            .with(source, wayId)
            .run();
        // The copy shares the preview file with its source. A way without a preview adds no row.
        // One uuid is enough for the statement because insertData gives a way at most one preview.
        m_db.prepare(
                "INSERT INTO previews(uuid, way_id, user_id, file, size, format, dt, local_link) "
                "SELECT ?3, ?2, user_id, file, size, format, dt, local_link FROM previews WHERE way_id = ?1")
            .with(source, wayId, random.uuid())
            .run();
    }
    m_db.prepare("INSERT OR REPLACE INTO meta(key, value) VALUES('extra_ways', ?1)")
        .with(QString::number(wanted))
        .run();
    transaction.commit();
    return true;
}

// Stops at the first failure. run then returns before any row is written, so the next start sees
// an unseeded database and makes the media again.
bool DemoSeed::makeMedia(QString *error) {
    if (!QDir().mkpath(m_media.path(u"posters"_s)) || !QDir().mkpath(m_media.path(u"previews"_s))) {
        *error = u"cannot create the media folders in "_s + m_media.directory();
        return false;
    }
    const MediaGenerator generator(m_ffmpeg);
    for (int i = 0; i < kPosters; ++i) {
        // One picture in three sizes, named as the poster_500, poster_250 and poster_32 columns
        // will name them.
        const QStringList outputs{m_media.path(posterFile(i, "500")), m_media.path(posterFile(i, "250")),
                                  m_media.path(posterFile(i, "32"))};
        if (!generator.poster(QString::fromLatin1(kPosterSources[i].graph), kPosterSources[i].hue, outputs,
                              error))
            return false;
    }
    for (int i = 0; i < kPreviews; ++i) {
        if (!generator.preview(QString::fromLatin1(kPreviewSources[i].graph), kPreviewSources[i].hue,
                               m_media.path(previewFile(i)), error))
            return false;
    }
    return true;
}

// Writes the whole set in one transaction. It reports failure by throwing SqlError, which rolls
// everything back on its way to run.
void DemoSeed::insertData() {
    auto lock = m_db.lock();
    Database::Transaction transaction(m_db);
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);

    auto account = [this](const char *username, const char *password, const QString &name,
                          const char *country, bool verified, bool russian) {
        const QString login = QString::fromLatin1(username);
        // An account that already has the name is used as it is, with its own password and
        // profile. One that cannot be created is fatal, because the ways below need an author.
        auto user = m_users.byUsername(login);
        if (!user) {
            NewUser fresh{login, QString::fromLatin1(password), login + u"@example.com"_s,
                          name,  QString::fromLatin1(country),  verified};
            UserStore::CreateError failure = UserStore::CreateError::None;
            user = m_users.create(fresh, &failure);
            if (!user)
                throw SqlError("the demo user " + std::string(username) +
                               " clashes with an existing account");
        }
        return Author{user->id, russian, login};
    };
    const Author demo = account("demo", "demo123", u"Demo Driver"_s, "RU", true, true);
    const Author anna = account("anna", "anna123", u"Анна Соколова"_s, "RU", true, true);
    const Author ivan = account("ivan", "ivan123", u"Ivan Petrov"_s, "OT", false, false);

    // All draws below, the projects' included, come from this one generator. New random fields are
    // best drawn after the existing ones if the present data is to stay the same.
    Sequence random(20240501);
    const QDateTime newest(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC);
    // These four run in parallel: index i stands for way i of the loop. The projects, the purchase
    // and the cart are picked from them afterwards without reading the database.
    std::vector<std::int64_t> wayIds;
    std::vector<bool> onSale;
    std::vector<int> placeOf;
    std::vector<std::int64_t> authorOf;

    for (int i = 0; i < kWays; ++i) {
        const int placeIndex = i % int(std::size(kPlaces));
        const Place &place = kPlaces[placeIndex];
        // In each run of nine ways, four go to anna, three to ivan and two to demo. As there are
        // 18 places, a multiple of nine, ways at the same place have the same author.
        const Author &author = i % 9 < 4 ? anna : (i % 9 < 7 ? ivan : demo);
        auto word = [&author](const Word &w) { return QString::fromUtf8(author.russian ? w.ru : w.en); };

        const QString contentType = QString::fromLatin1(random.pick(kContentTypes));
        const bool video = contentType.contains(u"Video");

        // Recording time, with the season and time of day that follow from it.
        // Recorded before the way was published (the newest on 2024-06-01).
        const QDate date = QDate(2022, 1, 1).addDays(random.below(860));
        const QTime time(random.between(0, 23), random.between(0, 59), random.between(0, 59));
        const int month = date.month();
        // The first match wins, so the later tests need only an upper bound: December is caught at
        // once, and "up to 5" means March to May.
        const Word &season = month == 12 || month <= 2 ? kWinter
                             : month <= 5              ? kSpring
                             : month <= 8              ? kSummer
                                                       : kAutumn;
        const int hour = time.hour();
        // 5 to 10 is morning, 11 to 16 day, 17 to 20 evening and the rest night. The lower bounds
        // keep the hours 0 to 4 from matching the later tests.
        const Word &dayPart = hour >= 5 && hour <= 10   ? kMorning
                              : hour <= 16 && hour > 10 ? kDay
                              : hour <= 20 && hour > 16 ? kEvening
                                                        : kNight;
        const Word winterWeather[] = {kSnow, kCloudy, kSunny, kFog};
        const Word otherWeather[] = {kSunny, kCloudy, kPartlyCloudy, kRainy, kFog};
        // Compares addresses, which works because season refers to one of the constants itself and
        // not to a copy. Only one of the two picks runs, so each way uses one draw here.
        const Word &weather = &season == &kWinter ? random.pick(winterWeather) : random.pick(otherWeather);

        const int priceIndex = random.below(int(std::size(kRoubles)));
        // Status 1 means on sale to the code further down. Way 10 alone gets 2, and it would
        // otherwise be a 1; every fourth way from i = 3 gets 0.
        const int paymentStatus = i == 10 ? 2 : (i % 4 == 3 ? 0 : 1);
        // Minutes and seconds such as 07:05. Images draw no numbers here and get NULL in the
        // column.
        const QString duration = video ? u"%1:%2"_s.arg(random.between(1, 24), 2, 10, QChar(u'0'))
                                             .arg(random.between(0, 59), 2, 10, QChar(u'0'))
                                       : QString();
        const int poster = i % kPosters;

        // The longitude is bound before the latitude. The optional texts are left out in cycles:
        // no task at i = 4, 9 and so on, no extra at i = 1, 4, 7, and a comment only on even
        // numbers. Each way is published a day and ten minutes before the last, so way 3 is
        // stamped 2024-05-29 11:30.
        m_db.prepare("INSERT INTO ways(uuid, user_id, date_record, geo_lng, geo_lat, street, duration, task, "
                     "extra, "
                     "comment, price_rub, price_usd, payment_status, poster_500, poster_250, poster_32, "
                     "published_at) "
                     "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17)")
            .with(random.uuid(), author.id, QDateTime(date, time, Qt::UTC).toString(Qt::ISODate), place.lng,
                  place.lat, QString::fromUtf8(place.street), video ? std::optional(duration) : std::nullopt,
                  i % 5 == 4 ? std::nullopt : std::optional(QString::fromUtf8(kTasks[i % 4])),
                  i % 3 == 1 ? std::nullopt : std::optional(QString::fromUtf8(kExtras[i % 3])),
                  i % 2 == 0 ? std::optional(QString::fromUtf8(kComments[(i / 2) % 2])) : std::nullopt,
                  u"%1.00"_s.arg(kRoubles[priceIndex]), QString::number(kDollars[priceIndex], 'f', 2),
                  paymentStatus, posterFile(poster, "500"), posterFile(poster, "250"),
                  posterFile(poster, "32"), newest.addDays(-i).addSecs(-i * 600).toString(Qt::ISODate))
            .run();
        const std::int64_t wayId = m_db.lastInsertId();
        wayIds.push_back(wayId);
        onSale.push_back(paymentStatus == 1);
        placeOf.push_back(placeIndex);
        authorOf.push_back(author.id);

        // The number is the tag's kind and the place in the list becomes its position. The
        // optional kinds are appended at the end, so a way without them has no gaps in its
        // positions.
        std::vector<std::pair<int, QString>> tags{
            {0, contentType},
            {1, word(dayPart)},
            {2, word(weather)},
            {3, word(place.placeTag)},
            {4, word(season)},
            {5, QString::fromLatin1(random.pick(kFramerates))},
            {7, QString::fromLatin1(random.pick(kHeights))},
            {8, QString::fromLatin1(random.pick(kResolutions))},
        };
        if (place.streetTag)
            tags.emplace_back(6, QString::fromUtf8(place.streetTag));
        if (i % 7 == 0)
            tags.emplace_back(1000, author.russian ? u"видеорегистратор"_s : u"dashcam"_s);
        int position = 0;
        for (const auto &[kind, name] : tags)
            m_db.prepare("INSERT INTO way_tags(way_id, position, kind, name) VALUES(?1, ?2, ?3, ?4)")
                .with(wayId, position++, kind, name)
                .run();

        // The time uses dashes because the stamp becomes part of Windows paths, where colons are
        // not allowed.
        const QString stamp = date.toString(u"yyyy-MM-dd"_s) + u'_' + time.toString(u"HH-mm-ss"_s);
        if (video) {
            const QString file = previewFile(i % kPreviews);
            // The size is that of the real file made by makeMedia, while local_link is an invented
            // path on the author's computer.
            m_db.prepare("INSERT INTO previews(uuid, way_id, user_id, file, size, format, dt, local_link) "
                         "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)")
                .with(random.uuid(), wayId, author.id, file,
                      std::int64_t(QFileInfo(m_media.path(file)).size()), u"webm"_s,
                      newest.addDays(-i).toString(Qt::ISODate),
                      u"C:\\Users\\%1\\Videos\\Lorvans\\%2.mp4"_s.arg(author.username, stamp))
                .run();
        }
        // Every demo way has raw files, so signing in as demo shows the author's view.
        if (i % 3 == 0 || author.id == demo.id) {
            // An odd i gives two files and an even one gives one, or two when it is divisible by
            // six: way 8 has one, way 6 has two.
            const int count = 1 + i % 2 + (i % 6 == 0 ? 1 : 0);
            for (int r = 0; r < count; ++r) {
                const QString localLink = r == 2 ? u"D:\\Drives\\%1\\track.gpx"_s.arg(stamp)
                                                 : u"D:\\Drives\\%1\\GX0%2.MP4"_s.arg(stamp).arg(10123 + r);
                // The size is cast to 64 bits before it is multiplied; 12000 MiB is about 12.6
                // billion bytes and would overflow an int. These figures last only until
                // writeRawContents puts in the real ones.
                m_db.prepare("INSERT INTO raw_files(uuid, way_id, file, info, size, local_link) "
                             "VALUES(?1, ?2, NULL, ?3, ?4, ?5)")
                    .with(random.uuid(), wayId, QString::fromUtf8(kRawInfo[r]),
                          r == 2 ? std::int64_t(random.between(40, 900)) * 1024
                                 : std::int64_t(random.between(2000, 12000)) * 1024 * 1024,
                          localLink)
                    .run();
            }
        }
    }

    // demo's own state: two projects, one bought way and one in the cart, all by other authors.
    auto project = [&](const QString &name, auto &&wanted) {
        m_db.prepare("INSERT INTO projects(uuid, user_id, name, created_at) VALUES(?1, ?2, ?3, ?4)")
            .with(random.uuid(), demo.id, name, now)
            .run();
        const std::int64_t projectId = m_db.lastInsertId();
        // wanted is asked about the way's place, not the way itself, so a project takes in all
        // ways recorded at a matching place. Their ratings run from 3.0 to 5.0 in tenths.
        for (int i = 0; i < kWays; ++i) {
            if (!wanted(kPlaces[placeOf[std::size_t(i)]]))
                continue;
            m_db.prepare("INSERT INTO project_ways(uuid, project_id, way_id, rating, comment, added_at) "
                         "VALUES(?1, ?2, ?3, ?4, NULL, ?5)")
                .with(random.uuid(), projectId, wayIds[std::size_t(i)], double(random.between(30, 50)) / 10.0,
                      now)
                .run();
        }
    };
    // "Московская область" does not start with "Москва", so the place in the region around the
    // city stays out.
    project(u"Москва"_s, [](const Place &p) { return QString::fromUtf8(p.street).startsWith(u"Москва"); });
    // Goes by the place's tag, not its street: the Пресненская набережная is tagged as skyscrapers
    // and is not included. The texts are compared because each Place holds its own copy of the
    // word.
    project(u"Мосты и набережные"_s, [](const Place &p) {
        return std::strcmp(p.placeTag.en, kBridge.en) == 0 || std::strcmp(p.placeTag.en, kEmbankment.en) == 0;
    });

    int others = 0;
    // Takes the first two ways that are on sale and not demo's own. By the rules above these are
    // way 0, which is bought, and way 1, which goes into the cart.
    for (std::size_t i = 0; i < wayIds.size() && others < 2; ++i) {
        if (!onSale[i] || authorOf[i] == demo.id)
            continue;
        // Both statements take the same three values in the same order, so one call can bind
        // either.
        const char *sql = others == 0
                              ? "INSERT INTO purchases(user_id, way_id, purchased_at) VALUES(?1, ?2, ?3)"
                              : "INSERT INTO cart_items(user_id, way_id, added_at) VALUES(?1, ?2, ?3)";
        m_db.prepare(sql).with(demo.id, wayIds[i], now).run();
        ++others;
    }

    // The mark isSeeded looks for. It is part of the same transaction, so it cannot exist without
    // the data it stands for.
    m_db.prepare("INSERT INTO meta(key, value) VALUES('seed', 'demo')").run();
    transaction.commit();
}
