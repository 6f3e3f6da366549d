#pragma once

#include <QString>

class Database;
class MediaFiles;
class UserStore;

// The demo data set: three users (demo/demo123, anna/anna123, ivan/ivan123), 36 ways around
// Russia with posters, previews, tags, prices and raw files, and a few projects, a purchase and
// a cart item for demo; every raw file has real content (a few hundred KiB to 2 MiB). Values come from a
// fixed random sequence, so every seeded folder holds the same ways. Seeding a folder that already has the
// set adds only what later revisions of the set brought (public profiles, ways at one place moved apart, raw
// file contents), and nothing once it has them.
class DemoSeed {
public:
    static constexpr int kWays = 36;
    static constexpr int kPosters = 12;
    static constexpr int kPreviews = 6;
    // The set's revision; folders seeded at an older one get the later additions.
    static constexpr int kRevision = 4;

    DemoSeed(Database &db, UserStore &users, MediaFiles &media, const QString &ffmpeg)
        : m_db(db)
        , m_users(users)
        , m_media(media)
        , m_ffmpeg(ffmpeg) {}

    static bool isSeeded(Database &db);
    // extraWays: copies of the demo ways added after the set (older than all of it), each with
    // poster files of its own so that a long feed downloads as many posters as it shows. Only
    // the copies missing so far are added; a smaller number than before removes none.
    bool run(QString *error, int extraWays = 0);

private:
    bool makeMedia(QString *error);
    void insertData();
    // Additions made after the first set, applied to folders seeded before them as well.
    bool addRevisions(QString *error);
    // The content of every raw file of the set that has none yet, and its true size.
    bool writeRawContents(QString *error);
    bool addExtraWays(int wanted, QString *error);

    Database &m_db;
    UserStore &m_users;
    MediaFiles &m_media;
    QString m_ffmpeg;
};
