#pragma once

#include "sqlstatement.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <mutex>

// The emulator's SQLite database. Request handlers run on several threads; they take lock()
// for the whole of their work, so a handler sees and leaves a consistent state.
class Database {
public:
    static std::unique_ptr<Database> open(const QString &path, QString *error);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    [[nodiscard]] std::unique_lock<std::recursive_mutex> lock() { return std::unique_lock(m_mutex); }

    // Runs SQL without parameters (schema and transaction control only).
    void exec(const char *sql);
    SqlStatement prepare(const char *sql) { return SqlStatement(m_db, sql); }
    std::int64_t lastInsertId() const;

    // Commits when commit() was called, rolls back otherwise.
    class Transaction {
    public:
        explicit Transaction(Database &db);
        ~Transaction();
        void commit();

    private:
        Database &m_db;
        bool m_done = false;
    };

private:
    explicit Database(struct sqlite3 *db);

    struct sqlite3 *m_db;
    std::recursive_mutex m_mutex;
};

// The time rows are stamped with: UTC, ISO 8601.
inline QString utcTimestamp() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}
