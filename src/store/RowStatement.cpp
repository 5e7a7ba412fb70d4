#include "RowStatement.h"

#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

#include <variant>

namespace zorvane {
namespace {

std::string bytesOf(sqlite3_stmt* statement, int column, const void* bytes)
{
    const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
    return size == 0 ? std::string() : std::string(static_cast<const char*>(bytes), size);
}

}  // namespace

RowStatement::RowStatement(sqlite3* connection, const std::string& sql)
    : connection_(connection)
{
    check(sqlite3_prepare_v3(connection_, sql.c_str(), static_cast<int>(sql.size() + 1), SQLITE_PREPARE_PERSISTENT,
                             &statement_, nullptr));
}

RowStatement::~RowStatement() { sqlite3_finalize(statement_); }

void RowStatement::check(int result) const
{
    if (result != SQLITE_OK)
        throw SQLite::Exception(connection_, result);
}

void RowStatement::bind(const std::vector<FieldValue>& values)
{
    reset();
    sqlite3_clear_bindings(statement_);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const int at = static_cast<int>(i) + 1;
        const auto& value = values[i];
        if (const auto* text = std::get_if<std::string>(&value))
            check(sqlite3_bind_text64(statement_, at, text->data(), text->size(), SQLITE_TRANSIENT, SQLITE_UTF8));
        else if (const auto* number = std::get_if<std::int64_t>(&value))
            check(sqlite3_bind_int64(statement_, at, *number));
        else if (const auto* real = std::get_if<double>(&value))
            check(sqlite3_bind_double(statement_, at, *real));
        else if (const auto* blob = std::get_if<Blob>(&value))
            check(sqlite3_bind_blob64(statement_, at, blob->bytes.data(), blob->bytes.size(), SQLITE_TRANSIENT));
        else
            check(sqlite3_bind_null(statement_, at));
    }
}

bool RowStatement::step()
{
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW)
        return true;
    if (result == SQLITE_DONE)
        return false;
    // The step's own code; the reset gives the extended one with its message kept.
    throw SQLite::Exception(connection_, sqlite3_reset(statement_));
}

void RowStatement::reset() { sqlite3_reset(statement_); }

std::int64_t RowStatement::integer(int column) const { return sqlite3_column_int64(statement_, column); }

FieldValue RowStatement::value(int column) const
{
    switch (sqlite3_column_type(statement_, column)) {
    case SQLITE_INTEGER:
        return static_cast<std::int64_t>(sqlite3_column_int64(statement_, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement_, column);
    case SQLITE_TEXT:
        return bytesOf(statement_, column, sqlite3_column_text(statement_, column));
    case SQLITE_BLOB:
        return Blob{bytesOf(statement_, column, sqlite3_column_blob(statement_, column))};
    default:
        return std::monostate{};
    }
}

}  // namespace zorvane
