#include "database.h"

#include <sqlite3.h>

#include <string>

std::unique_ptr<Database> Database::open(const QString &path, QString *error) {
    sqlite3 *db = nullptr;
    const int rc =
        sqlite3_open_v2(path.toUtf8().constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        // A failed open may still leave a handle to close; closing null does nothing. The message
        // must be read before this.
        sqlite3_close(db);
        return nullptr;
    }
    std::unique_ptr<Database> result(new Database(db));
    try {
        result->exec("PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON; PRAGMA busy_timeout=5000;");
    } catch (const SqlError &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return nullptr;
    }
    return result;
}

Database::Database(sqlite3 *db)
    : m_db(db) {}

Database::~Database() {
    sqlite3_close(m_db);
}

void Database::exec(const char *sql) {
    char *message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        throw SqlError(text);
    }
}

std::int64_t Database::lastInsertId() const {
    return sqlite3_last_insert_rowid(m_db);
}

Database::Transaction::Transaction(Database &db)
    : m_db(db) {
    // IMMEDIATE takes the write lock now, not at the first write.
    m_db.exec("BEGIN IMMEDIATE");
}

Database::Transaction::~Transaction() {
    if (!m_done) {
        try {
            m_db.exec("ROLLBACK");
        } catch (const SqlError &) {
            // Nothing left to undo.
        }
    }
}

void Database::Transaction::commit() {
    m_db.exec("COMMIT");
    // Reached only if COMMIT succeeded; otherwise the destructor rolls back.
    m_done = true;
}
