/*
 * Wraps one SQLite prepared statement for its whole life: compiled in the constructor, filled by
 * the bind calls, stepped by next() or run(), and finalized in the destructor. SQLite failures in
 * preparing, binding and stepping become SqlError with the connection's own message. Parameters
 * are numbered from 1 and columns from 0. The column readers are meaningful only after next() has
 * returned true, and they do not throw.
 */
#include "sqlstatement.h"

#include <sqlite3.h>

#include <string>

// The connection is borrowed and must outlive the statement. If preparing fails, check() throws
// and the destructor does not run, but nothing leaks because SQLite leaves m_stmt null on an
// error.
SqlStatement::SqlStatement(sqlite3 *db, const char *sql)
    : m_db(db) {
    check(sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr), sql);
}

// The finalize result is ignored: it only repeats an error that stepping has already reported.
SqlStatement::~SqlStatement() {
    sqlite3_finalize(m_stmt);
}

// Accepts SQLITE_OK alone, so it does not suit sqlite3_step, whose normal results are SQLITE_ROW
// and SQLITE_DONE. It must be called right after the failing call, before another one on the same
// connection replaces the message.
void SqlStatement::check(int rc, const char *what) const {
    if (rc != SQLITE_OK)
        throw SqlError(std::string(what) + ": " + sqlite3_errmsg(m_db));
}

SqlStatement &SqlStatement::bind(int index, const QString &value) {
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the text at once; utf8 is gone when this function
    // returns, long before the statement is stepped. A null QString is bound as empty text, so SQL
    // NULL needs bindNull() or an empty optional.
    check(sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT), "bind");
    return *this;
}

SqlStatement &SqlStatement::bind(int index, std::int64_t value) {
    check(sqlite3_bind_int64(m_stmt, index, value), "bind");
    return *this;
}

SqlStatement &SqlStatement::bind(int index, double value) {
    check(sqlite3_bind_double(m_stmt, index, value), "bind");
    return *this;
}

SqlStatement &SqlStatement::bindNull(int index) {
    check(sqlite3_bind_null(m_stmt, index), "bind");
    return *this;
}

// Each call moves one row forward. SQLITE_DONE is the normal end, and any other result, such as a
// broken constraint or a locked database, throws.
bool SqlStatement::next() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw SqlError(std::string("step: ") + sqlite3_errmsg(m_db));
}

// Steps until the end and drops any rows on the way, so a failure in the statement still surfaces
// as SqlError.
void SqlStatement::run() {
    while (next()) {
    }
}

bool SqlStatement::isNull(int column) const {
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

// SQLite converts the stored value: NULL gives 0, so use isNull() where the two must be told
// apart.
std::int64_t SqlStatement::integer(int column) const {
    return sqlite3_column_int64(m_stmt, column);
}

double SqlStatement::real(int column) const {
    return sqlite3_column_double(m_stmt, column);
}

QString SqlStatement::text(int column) const {
    // The order matters: sqlite3_column_text may convert the value to UTF-8, and only then does
    // sqlite3_column_bytes give the length of that text. The pointer is valid only until the next
    // step or conversion, so the text is copied into a QString. SQL NULL comes back as a null
    // QString.
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    return data ? QString::fromUtf8(data, sqlite3_column_bytes(m_stmt, column)) : QString();
}

// Keeps SQL NULL apart from empty text: NULL gives nullopt, while '' gives an optional holding an
// empty string. The type is tested before text() is called, because a conversion may change what
// SQLite reports as the type.
std::optional<QString> SqlStatement::optionalText(int column) const {
    if (isNull(column))
        return std::nullopt;
    return text(column);
}
