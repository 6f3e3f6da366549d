#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

// Raised for failures that mean a broken database or a wrong query; the router turns it into a 500.
class SqlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One prepared statement. Values are only ever bound, never spliced into the SQL text.
class SqlStatement {
public:
    SqlStatement(sqlite3 *db, const char *sql);
    ~SqlStatement();
    SqlStatement(const SqlStatement &) = delete;
    SqlStatement &operator=(const SqlStatement &) = delete;

    SqlStatement &bind(int index, const QString &value);
    SqlStatement &bind(int index, const char *value) { return bind(index, QString::fromUtf8(value)); }
    SqlStatement &bind(int index, std::int64_t value);
    SqlStatement &bind(int index, int value) { return bind(index, std::int64_t(value)); }
    SqlStatement &bind(int index, bool value) { return bind(index, std::int64_t(value ? 1 : 0)); }
    SqlStatement &bind(int index, double value);
    SqlStatement &bindNull(int index);
    template <class T> SqlStatement &bind(int index, const std::optional<T> &value) {
        return value ? bind(index, *value) : bindNull(index);
    }

    // Binds the values to ?1, ?2, ... in order.
    template <class... Values> SqlStatement &with(const Values &...values) {
        int index = 0;
        (bind(++index, values), ...);
        return *this;
    }

    // True while there is a row to read.
    bool next();
    // Runs a statement that returns no rows.
    void run();

    bool isNull(int column) const;
    std::int64_t integer(int column) const;
    double real(int column) const;
    QString text(int column) const;
    std::optional<QString> optionalText(int column) const;

private:
    void check(int rc, const char *what) const;

    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};
