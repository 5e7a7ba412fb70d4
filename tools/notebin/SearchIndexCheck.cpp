#include "SearchIndexCheck.h"

#include "CommaSeparated.h"
#include "TableSchema.h"

#include "Statement.h"
#include <sqlite3.h>

#include <cctype>
#include <cstdint>
#include <optional>
#include <vector>

namespace zorvane::notebin {
namespace {

// Tables in the connection's temporary database, gone when it closes.
constexpr const char* freshIndex = "zorvane_check_index";
constexpr const char* storedEntries = "zorvane_check_stored";
constexpr const char* freshEntries = "zorvane_check_fresh";

std::optional<std::string> indexSql(Connection& connection, const std::string& indexName)
{
    Statement query(connection, "SELECT sql FROM main.sqlite_schema WHERE type = 'table' AND name = ? "
                                      "COLLATE NOCASE");
    query.bind(1, indexName);
    if (!query.step())
        return std::nullopt;
    return query.text(0);
}

// The arguments of "CREATE VIRTUAL TABLE ... USING fts5(...)", split at the
// commas that are not inside quotes or brackets.
std::vector<std::string> moduleArguments(const std::string& sql)
{
    std::vector<std::string> arguments;
    const auto open = sql.find('(');
    const auto close = sql.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return arguments;
    std::string current;
    char quote = 0;
    for (auto at = open + 1; at < close; ++at) {
        const char c = sql[at];
        if (quote) {
            quote = c == quote ? 0 : quote;
        } else if (c == '\'' || c == '"' || c == '`') {
            quote = c;
        } else if (c == '[') {
            quote = ']';
        } else if (c == ',') {
            arguments.push_back(current);
            current.clear();
            continue;
        }
        current += c;
    }
    arguments.push_back(current);
    return arguments;
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    const auto last = text.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

std::string unquoted(std::string text)
{
    if (text.size() >= 2 && (text.front() == '\'' || text.front() == '"') && text.back() == text.front())
        return text.substr(1, text.size() - 2);
    return text;
}

// The value of option `name` ("content", ...) among the arguments, taken out of them.
std::optional<std::string> takeOption(std::vector<std::string>& arguments, std::string_view name)
{
    for (auto it = arguments.begin(); it != arguments.end(); ++it) {
        const auto equals = it->find('=');
        if (equals != std::string::npos && sameName(trimmed(it->substr(0, equals)), name)) {
            auto value = unquoted(trimmed(it->substr(equals + 1)));
            arguments.erase(it);
            return value;
        }
    }
    return std::nullopt;
}

std::vector<std::string> indexColumns(Connection& connection, const std::string& indexName)
{
    std::vector<std::string> columns;
    Statement query(connection, "SELECT name FROM pragma_table_info(?)");
    query.bind(1, indexName);
    while (query.step())
        columns.push_back(quoteIdentifier(query.text(0)));
    return columns;
}

// A sum of one hash per index entry (term, row, column, position): equal
// for equal sets of entries in any order, with no sorting of millions of them.
constexpr const char* fingerprintFunction = "zorvane_check_fingerprint";

std::uint64_t mix(std::uint64_t value)
{
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

std::uint64_t hashText(sqlite3_value* value, std::uint64_t hash)
{
    const auto* text = sqlite3_value_text(value);
    const auto size = sqlite3_value_bytes(value);
    for (int i = 0; i < size; ++i)
        hash = (hash ^ text[i]) * 0x100000001B3ull;
    return mix(hash);
}

void fingerprintStep(sqlite3_context* context, int, sqlite3_value** values)
{
    auto* sum = static_cast<std::uint64_t*>(sqlite3_aggregate_context(context, sizeof(std::uint64_t)));
    if (!sum)
        return sqlite3_result_error_nomem(context);
    auto hash = hashText(values[0], 0xCBF29CE484222325ull);
    hash = hashText(values[2], hash ^ mix(static_cast<std::uint64_t>(sqlite3_value_int64(values[1]))));
    *sum += mix(hash + static_cast<std::uint64_t>(sqlite3_value_int64(values[3])));
}

void fingerprintFinal(sqlite3_context* context)
{
    auto* sum = static_cast<std::uint64_t*>(sqlite3_aggregate_context(context, 0));
    sqlite3_result_int64(context, sum ? static_cast<sqlite3_int64>(*sum) : 0);
}

struct Fingerprint {
    std::int64_t entries;
    std::int64_t sum;
    bool operator==(const Fingerprint&) const = default;
};

Fingerprint fingerprint(Connection& connection, const char* entries)
{
    Statement query(connection, std::string("SELECT count(*), ") + fingerprintFunction +
                                          "(term, doc, col, offset) FROM temp." + entries);
    query.step();
    return {query.integer(0), query.integer(1)};
}

void dropCheckTables(Connection& connection)
{
    for (const char* table : {freshEntries, storedEntries, freshIndex})
        connection.execute(std::string("DROP TABLE IF EXISTS temp.") + table);
}

}  // namespace

CheckFinding SearchIndexCheck::run(Connection& connection, const std::string& indexName)
{
    const auto sql = indexSql(connection, indexName);
    if (!sql)
        return {true, indexName + " is no table; nothing to compare"};
    auto arguments = moduleArguments(*sql);
    const auto content = takeOption(arguments, "content");
    const auto contentRowid = takeOption(arguments, "content_rowid").value_or("rowid");
    if (!content || content->empty())
        return {true, indexName + " keeps its own text; nothing to compare"};

    const auto columns = commaSeparated(indexColumns(connection, indexName));
    dropCheckTables(connection);
    const std::string create = "CREATE VIRTUAL TABLE temp.";
    connection.execute(create + freshIndex + " USING fts5(" + commaSeparated(arguments) + ")");
    connection.execute(std::string("INSERT INTO temp.") + freshIndex + " (rowid, " + columns + ") SELECT " +
                  quoteIdentifier(contentRowid) + ", " + columns + " FROM main." + quoteIdentifier(*content));
    connection.execute(create + storedEntries + " USING fts5vocab(main, " + quoteIdentifier(indexName) + ", instance)");
    connection.execute(create + freshEntries + " USING fts5vocab(temp, " + freshIndex + ", instance)");
    sqlite3_create_function_v2(connection.handle(), fingerprintFunction, 4, SQLITE_UTF8, nullptr, nullptr,
                               fingerprintStep, fingerprintFinal, nullptr);
    const auto stored = fingerprint(connection, storedEntries);
    const auto fresh = fingerprint(connection, freshEntries);
    dropCheckTables(connection);
    if (stored == fresh)
        return {true, indexName + " matches the table"};
    return {false, indexName + " does not match the table (index entries: " + std::to_string(stored.entries) +
                       ", from the table: " + std::to_string(fresh.entries) + "); rebuild it with INSERT INTO " +
                       indexName + "(" + indexName + ") VALUES('rebuild')"};
}

}  // namespace zorvane::notebin
