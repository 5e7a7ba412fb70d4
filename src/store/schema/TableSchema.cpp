#include "TableSchema.h"

#include "EngineError.h"
#include "Format.h"
#include "Messages.h"
#include "Statement.h"


#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <regex>

namespace zorvane {

// Doubling an inner quote keeps it from ending the identifier early: a"b becomes "a""b".
std::string quoteIdentifier(std::string_view name)
{
    std::string quoted = "\"";
    for (char c : name) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + '"';
}

bool sameName(std::string_view a, std::string_view b)
{
    // Both ends are passed, so names of different lengths compare unequal instead of reading past
    // the shorter one. The unsigned parameters matter: tolower is undefined for negative char
    // values.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) == std::tolower(y);
    });
}

namespace {

std::string upper(std::string text)
{
    for (auto& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

struct ColumnInfo {
    std::string name;
    std::string type;
    bool notNull;
    int primaryKey;
};

// The edits take a width as an int: a wider one they could not keep.
constexpr std::size_t widestField = std::numeric_limits<int>::max();

// CHAR(n), VARCHAR(n), ALPHA(n) and the like: a text field n characters wide.
// SQLite takes a signed number there; a field of no characters, or fewer,
// could hold nothing, and the edits would take it for one without a limit.
Field fieldOf(const ColumnInfo& column, std::size_t index, const std::vector<std::string>& context)
{
    Field field{column.name, FieldKind::Memo, 0, column.notNull, index};
    // The type is uppercased before the search, so varchar(40) gives width 40, while TEXT, or CHAR
    // without a number, finds no match and stays Memo with width 0. The sign is captured apart
    // from the digits so that CHAR(-5) is refused and not read as 5.
    static const std::regex widthType(R"((CHAR|ALPHA)[A-Z ]*\(\s*([+-]?)\s*(\d+))");
    std::smatch match;
    const auto type = upper(column.type);
    if (std::regex_search(type, match, widthType)) {
        const auto digits = match[3].str();
        const auto read = std::from_chars(digits.data(), digits.data() + digits.size(), field.width);
        // Digits too many for the width's type show up in read.ec; a number that fits there but
        // exceeds an int, such as 3000000000, is caught by the last test.
        if (read.ec != std::errc() || match[2] == "-" || field.width == 0 || field.width > widestField)
            throw EngineError::closedBy(formatMessage(messages::widthUnreadable, {column.name, column.type}), context,
                                        messages::widthRule);
        field.kind = FieldKind::Text;
    }
    return field;
}

std::vector<ColumnInfo> columnsOf(Connection& connection, const std::string& table)
{
    std::vector<ColumnInfo> columns;
    // pk is the column's place in the primary key counted from 1, and 0 outside it. "notnull" is
    // quoted because SQLite has a keyword of that spelling.
    Statement query(connection, "SELECT name, type, \"notnull\", pk FROM pragma_table_info(?) ORDER BY cid");
    query.bind(1, table);
    while (query.step())
        columns.push_back({query.text(0), query.text(1), query.integer(2) != 0, static_cast<int>(query.integer(3))});
    return columns;
}

std::optional<std::string> primaryKeyIndex(Connection& connection, const std::string& table)
{
    // SQLite lists an index of origin pk only where the key needs one, so an empty result means
    // either no primary key or a key that is the row id itself.
    Statement index(connection, "SELECT name FROM pragma_index_list(?) WHERE origin = 'pk'");
    index.bind(1, table);
    if (!index.step())
        return std::nullopt;
    return index.text(0);
}

// A lone INTEGER PRIMARY KEY is the row id under another name, except one
// declared DESC in its column: that is an ordinary column, which SQLite then
// keeps in an index of its own, as it does every other primary key.
bool isRowidAlias(const std::vector<ColumnInfo>& columns, const ColumnInfo& column, bool keyHasIndex)
{
    // In a key of two columns neither is an alias, even if one is INTEGER. The type must be
    // exactly INTEGER: INT PRIMARY KEY is an ordinary column with an index.
    const auto keyColumns = std::count_if(columns.begin(), columns.end(), [](auto& c) { return c.primaryKey > 0; });
    return keyColumns == 1 && column.primaryKey == 1 && !keyHasIndex && upper(column.type) == "INTEGER";
}

// The primary key's columns as its index orders them (direction, collation).
std::vector<OrderColumn> primaryKeyOrder(Connection& connection, const std::string& index,
                                         const std::vector<ColumnInfo>& columns)
{
    std::vector<OrderColumn> order;
    // key = 1 leaves out the row id that SQLite appends to the index's columns.
    Statement keys(connection, "SELECT name, \"desc\", coll FROM pragma_index_xinfo(?) WHERE key = 1 ORDER BY seqno");
    keys.bind(1, index);
    while (keys.step()) {
        const auto name = keys.text(0);
        const auto collation = keys.text(2);
        auto expression = quoteIdentifier(name);
        if (!sameName(collation, "BINARY"))
            expression += " COLLATE " + quoteIdentifier(collation);
        const auto column = std::find_if(columns.begin(), columns.end(), [&](auto& c) { return c.name == name; });
        order.push_back({expression, keys.integer(1) != 0, column != columns.end() && column->notNull});
    }
    return order;
}

std::optional<std::string> freeRowidName(const std::vector<ColumnInfo>& columns)
{
    // A column of one of these names, in any case, hides the row id under it: a table with a
    // column RowID is addressed by _rowid_.
    for (const char* candidate : {"rowid", "_rowid_", "oid"}) {
        if (std::none_of(columns.begin(), columns.end(), [&](auto& c) { return sameName(c.name, candidate); }))
            return std::string(candidate);
    }
    return std::nullopt;
}

}  // namespace

// order_ stays empty, which means row id order. The caller keeps both vectors parallel, since
// column() looks up by position without a check.
TableSchema TableSchema::ofColumns(std::string quotedTable, std::string rowid, std::vector<Field> fields,
                                   std::vector<std::string> columns)
{
    TableSchema schema;
    schema.quotedTable_ = std::move(quotedTable);
    schema.rowid_ = std::move(rowid);
    schema.fields_ = std::move(fields);
    schema.columns_ = std::move(columns);
    return schema;
}

TableSchema TableSchema::read(Connection& connection)
{
    const auto& context = connection.context();
    // The name is matched in any case, and the spelling SQLite has stored is used from here on.
    Statement lookup(connection, "SELECT name, type, wr FROM pragma_table_list "
                                 "WHERE schema = 'main' AND name = ? COLLATE NOCASE");
    lookup.bind(1, std::string(tableName));
    if (!lookup.step())
        throw EngineError::closedBy(messages::tableMissing, context, messages::technoteTableNeeded);
    const auto table = lookup.text(0);
    if (lookup.text(1) != "table")
        throw EngineError::closedBy(messages::notATable, context, messages::technoteTableNeeded);
    if (lookup.integer(2) != 0)
        throw EngineError::closedBy(messages::tableWithoutRowid, context, messages::rowidTableNeeded);

    TableSchema schema;
    schema.quotedTable_ = quoteIdentifier(table);
    const auto columns = columnsOf(connection, table);
    const auto keyIndex = primaryKeyIndex(connection, table);
    for (const auto& column : columns) {
        // The alias becomes the row id and is no field, so field indexes can differ from column
        // positions. fields_ and columns_ grow together, which keeps one index valid for both.
        if (isRowidAlias(columns, column, keyIndex.has_value())) {
            schema.rowid_ = quoteIdentifier(column.name);
            continue;
        }
        schema.fields_.push_back(fieldOf(column, schema.fields_.size(), context));
        schema.columns_.push_back(quoteIdentifier(column.name));
    }
    for (auto name : technoteFields) {
        if (!schema.fieldIndex(name))
            throw EngineError::closedBy(formatMessage(messages::fieldMissing, {name}), context,
                                        messages::technoteTableNeeded);
    }
    // Reached only without an alias. With one, the key order is the row id order and order_ stays
    // empty; it also does when the table has no primary key.
    if (schema.rowid_.empty()) {
        const auto name = freeRowidName(columns);
        if (!name)
            throw EngineError::closedBy(messages::rowidsHidden, context, messages::rowidsHiddenRemedy);
        schema.rowid_ = *name;
        if (keyIndex)
            schema.order_ = primaryKeyOrder(connection, *keyIndex, columns);
    }
    return schema;
}

std::optional<std::size_t> TableSchema::fieldIndex(std::string_view name) const
{
    for (const auto& field : fields_) {
        if (sameName(field.name, name))
            return field.index;
    }
    return std::nullopt;
}

// True only for an alias column named Id: the names from freeRowidName are unquoted and never
// equal the quoted form.
bool TableSchema::idIsRowid() const { return rowid_ == quoteIdentifier("Id"); }

}  // namespace zorvane
