#include "Statement.h"

#include "Connection.h"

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

Statement::Statement(const Connection& connection, std::string_view sql, Lifetime lifetime)
    : connection_(connection.handle())
    , context_(connection.sharedContext())
{
    // A kept statement tells SQLite it will be used many times.
    const unsigned flags = lifetime == Lifetime::Kept ? SQLITE_PREPARE_PERSISTENT : 0;
    check(sqlite3_prepare_v3(connection_, sql.data(), static_cast<int>(sql.size()), flags, &statement_, nullptr));
}

Statement::~Statement() { sqlite3_finalize(statement_); }

void Statement::fail(int result) const { raiseEngineFailure(connection_, result, *context_); }

void Statement::check(int result) const
{
    if (result != SQLITE_OK)
        fail(result);
}

Statement& Statement::bind(int position, const FieldValue& value)
{
    if (const auto* text = std::get_if<std::string>(&value))
        check(sqlite3_bind_text64(statement_, position, text->data(), text->size(), SQLITE_TRANSIENT, SQLITE_UTF8));
    else if (const auto* number = std::get_if<std::int64_t>(&value))
        check(sqlite3_bind_int64(statement_, position, *number));
    else if (const auto* real = std::get_if<double>(&value))
        check(sqlite3_bind_double(statement_, position, *real));
    else if (const auto* blob = std::get_if<Blob>(&value))
        check(sqlite3_bind_blob64(statement_, position, blob->bytes.data(), blob->bytes.size(), SQLITE_TRANSIENT));
    else
        check(sqlite3_bind_null(statement_, position));
    return *this;
}

Statement& Statement::bindBorrowed(int position, std::string_view text)
{
    check(sqlite3_bind_text64(statement_, position, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8));
    return *this;
}

Statement& Statement::bindAll(const std::vector<FieldValue>& values)
{
    reset();
    sqlite3_clear_bindings(statement_);
    for (std::size_t i = 0; i < values.size(); ++i)
        bind(static_cast<int>(i) + 1, values[i]);
    return *this;
}

bool Statement::step()
{
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW)
        return true;
    if (result == SQLITE_DONE)
        return false;
    // The message is read before the reset, which would replace it.
    try {
        fail(result);
    } catch (...) {
        sqlite3_reset(statement_);
        throw;
    }
}

void Statement::run()
{
    while (step()) {
    }
    reset();
}

// A failed step already raised its failure: the reset repeats its code.
void Statement::reset() { sqlite3_reset(statement_); }

int Statement::columns() const { return sqlite3_column_count(statement_); }

bool Statement::isNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

bool Statement::isBlob(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_BLOB; }

std::optional<std::string_view> Statement::textView(int column) const
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    if (!bytes)
        return std::nullopt;
    return std::string_view(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
}

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(statement_, column); }

std::string Statement::text(int column) const
{
    const auto* bytes = sqlite3_column_text(statement_, column);
    return bytes ? bytesOf(statement_, column, bytes) : std::string();
}

FieldValue Statement::value(int column) const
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
