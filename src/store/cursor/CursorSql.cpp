/*
 * Builds the SQL text and bound values for reading, counting and changing one table's rows, and
 * turns a result row back into a record. Nothing is run here: the builders return a BoundSql for a
 * caller to run. Paging joins select(), where(), after() and orderBy(), then limited() adds the
 * window. Values must be listed in the order of their question marks: the filter's first, then the
 * key's, then limit and skip. select() and read() share one column layout, so a change to one
 * needs the same change in the other.
 */
#include "CursorSql.h"


#include <algorithm>

namespace zorvane {
namespace {

// The limit and the skip are parameters like any value.
BoundSql limited(BoundSql query, std::int64_t limit, std::int64_t skip)
{
    query.sql += " LIMIT ? OFFSET ?";
    query.parameters.push_back(limit);
    // A negative skip becomes 0, so -3 starts at the first row. A negative limit goes through as
    // it is, and SQLite takes it as no limit.
    query.parameters.push_back(std::max<std::int64_t>(skip, 0));
    return query;
}

}  // namespace

// The schema is kept by reference and must outlive this object. The column list is built once, so
// a schema that changes later needs a new CursorSql.
CursorSql::CursorSql(const TableSchema& schema, RowFilter filter)
    : schema_(schema)
    , filter_(std::move(filter))
{
    columns_ = schema.rowid();
    for (const auto& column : schema.order())
        columns_ += ", " + column.expression;
    for (const auto& field : schema.fields())
        columns_ += ", " + schema.column(field.index);
}

// Leaving out the bodies spares a grid reading them, and their overflow pages, for every row.
std::string CursorSql::select(const Fields& fields) const
{
    const auto from = " FROM " + schema_.quotedTable();
    if (fields.empty())
        return "SELECT " + columns_ + from;
    auto columns = schema_.rowid();
    for (const auto& column : schema_.order())
        columns += ", " + column.expression;
    // A field left out still takes its place as NULL, because read() goes by position: with three
    // fields and a choice of {1}, the field columns are NULL, the second field's column, NULL.
    for (const auto& field : schema_.fields()) {
        const bool read = std::find(fields.begin(), fields.end(), field.index) != fields.end();
        columns += ", " + (read ? schema_.column(field.index) : std::string("NULL"));
    }
    return "SELECT " + columns + from;
}

// Over the counting index when there is one: SQLite would walk the table's
// own pages, bodies and all, for a range of row ids.
std::string CursorSql::countFrom() const
{
    auto from = "SELECT count(*) FROM " + schema_.quotedTable();
    // INDEXED BY is binding: SQLite refuses to prepare the statement if the index cannot serve it.
    if (!filter_.countingIndex.empty())
        from += " INDEXED BY " + filter_.countingIndex;
    return from;
}

std::string CursorSql::where(const std::string& condition) const
{
    const auto& filter = filter_.condition.sql;
    if (filter.empty())
        return condition.empty() ? std::string() : " WHERE " + condition;
    if (condition.empty())
        return " WHERE (" + filter + ")";
    // Either side may hold a bare OR, which binds looser than AND; without the parentheses, rows
    // outside the filter would get in.
    return " WHERE (" + filter + ") AND (" + condition + ")";
}

// Backward is the exact reverse of Forward: every order column flips, and the row id with them. A
// descending column gets DESC going Forward and none going Backward. The row id comes last to
// break ties, so rows with equal order values keep one fixed place, which after() relies on.
std::string CursorSql::orderBy(Direction walk) const
{
    const bool forward = walk == Direction::Forward;
    std::string clause = " ORDER BY ";
    for (const auto& column : schema_.order())
        clause += column.expression + (column.descending == forward ? " DESC, " : ", ");
    return clause + schema_.rowid() + (forward ? "" : " DESC");
}

// Rows that come after `key` in the walking direction. SQLite orders NULL
// before any value, which the comparisons spell out for nullable columns.
std::string CursorSql::after(const RecordKey& key, Direction walk, std::vector<FieldValue>& parameters) const
{
    const bool forward = walk == Direction::Forward;
    struct Part {
        std::string expression;
        bool ascending;  // in the walking direction
        bool notNull;
        FieldValue value;
    };
    std::vector<Part> parts;
    for (std::size_t i = 0; i < schema_.order().size(); ++i) {
        const auto& column = schema_.order()[i];
        // A key with fewer values than the order has columns makes at() throw.
        parts.push_back({column.expression, column.descending != forward, column.notNull, key.order.at(i)});
    }
    parts.push_back({schema_.rowid(), forward, true, key.rowid});

    // The condition nests: beyond the first part, or equal to it and beyond the rest. Going
    // Forward over an ascending column c from value 5 and row id 7, it reads c > ? OR (c = ? AND
    // (rowid > ?)), with 5, 5, 7 bound. From a blank c it is c IS NOT NULL OR (c IS NULL AND
    // (rowid > ?)), with only 7 bound.
    std::string condition;
    std::string closing;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const auto& part = parts[i];
        const bool blank = std::holds_alternative<std::monostate>(part.value);
        std::string beyondPart;
        // Nothing sorts below NULL, so a blank value in a descending part gives 0, false, and only
        // the equal branch can match.
        if (part.ascending)
            beyondPart = blank ? part.expression + " IS NOT NULL" : part.expression + " > ?";
        else if (blank)
            beyondPart = "0";
        else
            beyondPart = part.notNull ? part.expression + " < ?"
                                      : "(" + part.expression + " < ? OR " + part.expression + " IS NULL)";
        if (!blank)
            parameters.push_back(part.value);
        condition += beyondPart;
        if (i + 1 == parts.size())
            break;
        condition += blank ? " OR (" + part.expression + " IS NULL AND (" : " OR (" + part.expression + " = ? AND (";
        if (!blank)
            parameters.push_back(part.value);
        closing += "))";
    }
    return condition + closing;
}

BoundSql CursorSql::count() const
{
    // Without a condition SQLite counts over its narrowest index by itself, page by page.
    if (filter_.condition.sql.empty())
        return {filter_.keptCount.empty() ? "SELECT count(*) FROM " + schema_.quotedTable() : filter_.keptCount, {}};
    return {countFrom() + where(""), filter_.condition.parameters};
}

BoundSql CursorSql::firstRows(Direction walk, std::int64_t limit, std::int64_t skip, const Fields& fields) const
{
    return limited({select(fields) + where("") + orderBy(walk), filter_.condition.parameters}, limit, skip);
}

BoundSql CursorSql::rowsPast(const RecordKey& key, Direction walk, std::int64_t limit, std::int64_t skip,
                           const Fields& fields) const
{
    BoundSql query{{}, filter_.condition.parameters};
    // after() appends to a list that already holds the filter's values, just as where() puts the
    // filter before the key condition.
    const auto condition = after(key, walk, query.parameters);
    query.sql = select(fields) + where(condition) + orderBy(walk);
    return limited(std::move(query), limit, skip);
}

// The key's own row is not counted: with five shown rows and the key on the third, both directions
// give 2.
BoundSql CursorSql::countBeyond(const RecordKey& key, Direction walk) const
{
    BoundSql query{{}, filter_.condition.parameters};
    const auto condition = after(key, walk, query.parameters);
    query.sql = countFrom() + where(condition);
    return query;
}

BoundSql CursorSql::countBefore(const RecordKey& key) const { return countBeyond(key, Direction::Backward); }

BoundSql CursorSql::countAfter(const RecordKey& key) const { return countBeyond(key, Direction::Forward); }

// Apart: SQLite finds a lone min() or max() at an edge of the index, both together by a scan.
BoundSql CursorSql::rowidRange() const
{
    // This tail closes both subqueries. An empty table still returns one row, holding two NULLs.
    const auto from = ") FROM " + schema_.quotedTable() + ")";
    return {"SELECT (SELECT min(" + schema_.rowid() + from + ", (SELECT max(" + schema_.rowid() + from, {}};
}

BoundSql CursorSql::storedRow(std::int64_t rowid) const
{
    return {select() + " WHERE " + schema_.rowid() + " = ?", {rowid}};
}

BoundSql CursorSql::shownRow(std::int64_t rowid) const
{
    BoundSql query{select() + where(schema_.rowid() + " = ?"), filter_.condition.parameters};
    query.parameters.push_back(rowid);
    return query;
}

BoundSql CursorSql::insert(const std::vector<FieldValue>& values) const
{
    std::string names;
    std::string marks;
    for (const auto& field : schema_.fields()) {
        names += (names.empty() ? "" : ", ") + schema_.column(field.index);
        marks += marks.empty() ? "?" : ", ?";
    }
    // The values are passed on unchanged, so there must be one per field, in the order of
    // schema_.fields().
    return {"INSERT INTO " + schema_.quotedTable() + " (" + names + ") VALUES (" + marks + ")", values};
}

// Only what changed: a field left alone keeps its index entries and its
// triggers (the full-text index of topics) quiet.
BoundSql CursorSql::update(std::int64_t rowid, const std::vector<FieldValue>& values,
                           const std::vector<FieldValue>& stored) const
{
    // When nothing differs every field is written, since an empty SET list is not valid SQL. If
    // only the second of three fields changed, SET names that column alone, and the bound values
    // are its new value and then the row id.
    const bool anyChanged = values != stored;
    BoundSql query;
    std::string assignments;
    for (const auto& field : schema_.fields()) {
        if (anyChanged && values[field.index] == stored[field.index])
            continue;
        assignments += (assignments.empty() ? "" : ", ") + schema_.column(field.index) + " = ?";
        query.parameters.push_back(values[field.index]);
    }
    query.sql = "UPDATE " + schema_.quotedTable() + " SET " + assignments + " WHERE " + schema_.rowid() + " = ?";
    query.parameters.push_back(rowid);
    return query;
}

BoundSql CursorSql::remove(std::int64_t rowid) const
{
    return {"DELETE FROM " + schema_.quotedTable() + " WHERE " + schema_.rowid() + " = ?", {rowid}};
}

Record CursorSql::read(const RowStatement& statement, const TableSchema& schema)
{
    Record record;
    record.values.reserve(schema.fields().size());
    record.key.rowid = statement.integer(0);
    // With two order columns and three fields, column 0 is the row id, 1 and 2 fill the key and 3
    // to 5 the values.
    int column = 1;
    for (std::size_t i = 0; i < schema.order().size(); ++i)
        record.key.order.push_back(statement.value(column++));
    for (std::size_t i = 0; i < schema.fields().size(); ++i)
        record.values.push_back(statement.value(column++));
    return record;
}

}  // namespace zorvane
