/*
 * Holds the database layout as a list of SQL steps and applies the ones a given database still
 * lacks. The database itself remembers how far it got, in SQLite's user_version, which equals the
 * number of steps already applied. migrateSchema reads that number, runs the remaining steps in
 * list order and raises the number together with each step. A database that is up to date passes
 * through unchanged, so the call can be repeated at every start.
 */
#include "schema.h"

#include "database.h"

#include <iterator>
#include <string>

namespace {

// The element at index n takes a database from version n to n + 1, so moving or removing one would
// make existing databases skip or repeat steps. Later steps build on earlier ones, as step 4 adds
// columns to the purchases table of step 1. A column added to a table with rows must allow NULL or
// have a default: published is NOT NULL DEFAULT 1, so ways from before step 5 count as published,
// while order_id in purchases starts as NULL. SQLite applies the ON DELETE rules only on
// connections with foreign keys enabled.
const char *const kSteps[] = {
    // 1: accounts, catalogue, projects, shop and the error log.
    R"sql(
CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);

CREATE TABLE users(
  id INTEGER PRIMARY KEY,
  uuid TEXT NOT NULL UNIQUE,
  username TEXT NOT NULL UNIQUE,
  email TEXT NOT NULL UNIQUE COLLATE NOCASE,
  name TEXT NOT NULL,
  country TEXT NOT NULL DEFAULT 'OT',
  password TEXT NOT NULL,
  verify_email INTEGER NOT NULL DEFAULT 0,
  phone TEXT,
  birthday TEXT,
  created_at TEXT NOT NULL);

-- Only a digest of each token is kept, so the file does not hold usable credentials.
CREATE TABLE tokens(
  digest TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  created_at TEXT NOT NULL);

CREATE TABLE ways(
  id INTEGER PRIMARY KEY,
  uuid TEXT NOT NULL UNIQUE,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  date_record TEXT,
  geo_lng REAL,
  geo_lat REAL,
  street TEXT,
  duration TEXT,
  task TEXT,
  extra TEXT,
  comment TEXT,
  price_rub TEXT,
  price_usd TEXT,
  payment_status INTEGER NOT NULL DEFAULT 0,
  poster_500 TEXT,
  poster_250 TEXT,
  poster_32 TEXT,
  published_at TEXT NOT NULL);
CREATE INDEX ways_feed ON ways(published_at DESC, id DESC);

CREATE TABLE way_tags(
  way_id INTEGER NOT NULL REFERENCES ways(id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  kind INTEGER NOT NULL,
  name TEXT NOT NULL,
  PRIMARY KEY(way_id, position));

CREATE TABLE previews(
  id INTEGER PRIMARY KEY,
  uuid TEXT NOT NULL UNIQUE,
  way_id INTEGER NOT NULL UNIQUE REFERENCES ways(id) ON DELETE CASCADE,
  user_id INTEGER NOT NULL REFERENCES users(id),
  file TEXT,
  size INTEGER NOT NULL,
  format TEXT NOT NULL,
  dt TEXT NOT NULL,
  local_link TEXT NOT NULL);

CREATE TABLE raw_files(
  id INTEGER PRIMARY KEY,
  uuid TEXT NOT NULL UNIQUE,
  way_id INTEGER NOT NULL REFERENCES ways(id) ON DELETE CASCADE,
  file TEXT,
  info TEXT,
  size INTEGER NOT NULL,
  local_link TEXT);

CREATE TABLE projects(
  id INTEGER PRIMARY KEY,
  uuid TEXT NOT NULL UNIQUE,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  created_at TEXT NOT NULL);

CREATE TABLE project_ways(
  id INTEGER PRIMARY KEY,
  uuid TEXT NOT NULL UNIQUE,
  project_id INTEGER NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  way_id INTEGER NOT NULL REFERENCES ways(id) ON DELETE CASCADE,
  rating REAL NOT NULL DEFAULT 0,
  comment TEXT,
  added_at TEXT NOT NULL,
  UNIQUE(project_id, way_id));

CREATE TABLE cart_items(
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  way_id INTEGER NOT NULL REFERENCES ways(id) ON DELETE CASCADE,
  quantity INTEGER NOT NULL DEFAULT 1,
  added_at TEXT NOT NULL,
  PRIMARY KEY(user_id, way_id));

CREATE TABLE purchases(
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  way_id INTEGER NOT NULL REFERENCES ways(id) ON DELETE CASCADE,
  purchased_at TEXT NOT NULL,
  PRIMARY KEY(user_id, way_id));

-- token_state records whether a token came with the report (none / valid / invalid), never the token.
CREATE TABLE error_logs(
  id INTEGER PRIMARY KEY,
  received_at TEXT NOT NULL,
  content_type TEXT,
  user_agent TEXT,
  token_state TEXT NOT NULL,
  user_id INTEGER REFERENCES users(id) ON DELETE SET NULL,
  body TEXT NOT NULL,
  level TEXT,
  type TEXT,
  platform TEXT,
  json TEXT);
)sql",
    // 2: the public profile, and deletion that keeps what others bought. A deleted account's
    // user name and e-mail are replaced, so both may be registered again.
    R"sql(
ALTER TABLE users ADD COLUMN about TEXT;
ALTER TABLE users ADD COLUMN site TEXT;
ALTER TABLE users ADD COLUMN public_email TEXT;
ALTER TABLE users ADD COLUMN deleted_at TEXT;
CREATE INDEX ways_author ON ways(user_id, published_at DESC, id DESC);
)sql",
    // 3: complaints and what each viewer chose not to see.
    R"sql(
CREATE TABLE complaints(
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  way_id INTEGER NOT NULL REFERENCES ways(id) ON DELETE CASCADE,
  reason INTEGER NOT NULL,
  text TEXT NOT NULL,
  created_at TEXT NOT NULL);

CREATE TABLE hidden_ways(
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  way_id INTEGER NOT NULL REFERENCES ways(id) ON DELETE CASCADE,
  hidden_at TEXT NOT NULL,
  PRIMARY KEY(user_id, way_id));

CREATE TABLE hidden_authors(
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  author_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  hidden_at TEXT NOT NULL,
  PRIMARY KEY(user_id, author_id));

CREATE INDEX projects_owner ON projects(user_id, created_at DESC, id DESC);
)sql",
    // 4: orders, payments and download addresses. Amounts are integers of minor units (kopecks,
    // cents), so sums are exact. Payment pages and download addresses are bearer secrets: only
    // their digests are kept.
    R"sql(
CREATE TABLE orders(
  id INTEGER PRIMARY KEY,
  uuid TEXT NOT NULL UNIQUE,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  currency TEXT NOT NULL,
  platform TEXT NOT NULL,
  total_minor INTEGER NOT NULL,
  status TEXT NOT NULL DEFAULT 'created',
  created_at TEXT NOT NULL,
  paid_at TEXT);
CREATE INDEX orders_owner ON orders(user_id, id);

CREATE TABLE order_items(
  id INTEGER PRIMARY KEY,
  order_id INTEGER NOT NULL REFERENCES orders(id) ON DELETE CASCADE,
  way_id INTEGER NOT NULL REFERENCES ways(id) ON DELETE CASCADE,
  quantity INTEGER NOT NULL DEFAULT 1,
  price_minor INTEGER NOT NULL);
CREATE INDEX order_items_order ON order_items(order_id, id);

CREATE TABLE payments(
  id INTEGER PRIMARY KEY,
  order_id INTEGER NOT NULL REFERENCES orders(id) ON DELETE CASCADE,
  page_digest TEXT NOT NULL UNIQUE,
  provider TEXT NOT NULL,
  amount_minor INTEGER NOT NULL,
  currency TEXT NOT NULL,
  status TEXT NOT NULL,
  transaction_id TEXT NOT NULL,
  created_at TEXT NOT NULL,
  paid_at TEXT,
  captured_at TEXT,
  canceled_at TEXT);
CREATE INDEX payments_order ON payments(order_id, id);

ALTER TABLE purchases ADD COLUMN order_id INTEGER REFERENCES orders(id) ON DELETE SET NULL;
ALTER TABLE purchases ADD COLUMN price_minor INTEGER;
ALTER TABLE purchases ADD COLUMN currency TEXT;

CREATE TABLE download_links(
  id INTEGER PRIMARY KEY,
  digest TEXT NOT NULL UNIQUE,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  raw_file_id INTEGER NOT NULL REFERENCES raw_files(id) ON DELETE CASCADE,
  created_at TEXT NOT NULL,
  expires_at TEXT NOT NULL,
  used_at TEXT);
)sql",
    // 5: publishing. A new way stays out of every list until its preview and poster are in;
    // files arrive chunk by chunk into a staging file of the server's own name.
    R"sql(
ALTER TABLE ways ADD COLUMN published INTEGER NOT NULL DEFAULT 1;
ALTER TABLE ways ADD COLUMN local_link TEXT;
-- When the all-ways raw run last offered this way: a counter, so each run offers every way once.
ALTER TABLE ways ADD COLUMN raw_offer INTEGER;
ALTER TABLE raw_files ADD COLUMN position INTEGER;
ALTER TABLE raw_files ADD COLUMN metadata TEXT;
CREATE UNIQUE INDEX raw_files_position ON raw_files(way_id, position) WHERE position IS NOT NULL;

CREATE TABLE raw_rounds(
  user_id INTEGER PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
  start INTEGER NOT NULL);

-- kind: preview, poster or raw. file: the media path once the upload is complete.
CREATE TABLE uploads(
  id INTEGER PRIMARY KEY,
  uuid TEXT NOT NULL UNIQUE,
  file_key TEXT NOT NULL,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  way_id INTEGER NOT NULL REFERENCES ways(id) ON DELETE CASCADE,
  raw_file_id INTEGER REFERENCES raw_files(id) ON DELETE CASCADE,
  kind TEXT NOT NULL,
  format TEXT,
  size INTEGER NOT NULL,
  chunk_size INTEGER NOT NULL,
  chunks INTEGER NOT NULL,
  local_link TEXT,
  duration TEXT,
  metadata TEXT,
  file TEXT,
  created_at TEXT NOT NULL,
  completed_at TEXT);
CREATE INDEX uploads_owner ON uploads(user_id, id);

CREATE TABLE upload_chunks(
  upload_id INTEGER NOT NULL REFERENCES uploads(id) ON DELETE CASCADE,
  number INTEGER NOT NULL,
  size INTEGER NOT NULL,
  sha256 TEXT NOT NULL,
  PRIMARY KEY(upload_id, number));
)sql",
};

} // namespace

// Each step commits on its own, so a run that stops midway keeps the finished steps, and the next
// call goes on from the first one not recorded.
void migrateSchema(Database &db) {
    // Held until the function returns, so reading the version and running the steps that follow
    // from it happen under one lock.
    auto lock = db.lock();
    // Stands for a database with no steps applied, which is also what user_version holds in a
    // newly created SQLite file.
    int current = 0;
    {
        // The block ends this statement's life before the first step starts its transaction, so
        // the read is not left open while tables are created and altered.
        auto version = db.prepare("PRAGMA user_version");
        if (version.next())
            current = int(version.integer(0));
    }
    // Taken from the length of the list, so a step added at the end raises the target by itself;
    // with the five steps here it is 5.
    const int target = int(std::size(kSteps));
    // Example: a database at version 3 runs kSteps[3] and is set to 4, then runs kSteps[4] and is
    // set to 5. At version 5 or above the condition fails at once and nothing is touched.
    for (int step = current; step < target; ++step) {
        // user_version lives in the database file and follows the transaction, so a step's tables
        // and its number are stored together. Kept apart, a stop between the two would leave the
        // tables made but the old number in place, and the next start would fail on CREATE TABLE
        // for a table that exists.
        Database::Transaction transaction(db);
        // One element holds many statements parted by semicolons, so this relies on exec running
        // the whole text.
        db.exec(kSteps[step]);
        // PRAGMA takes no bound parameters; the value is our own loop counter.
        const std::string pragma = "PRAGMA user_version=" + std::to_string(step + 1);
        // step counts from 0 while the version counts finished steps, hence step + 1 above: after
        // kSteps[0] the version is 1.
        db.exec(pragma.c_str());
        transaction.commit();
    }
}
