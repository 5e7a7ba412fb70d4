#include "CursorSql.h"

namespace zorvane {
namespace {

std::string limitClause(std::int64_t limit, std::int64_t skip)
{
    auto clause = " LIMIT " + std::to_string(limit);
    if (skip > 0)
        clause += " OFFSET " + std::to_string(skip);
    return clause;
}

}  // namespace

CursorSql::CursorSql(const TableSchema& schema, SqlQuery filter)
    : schema_(schema)
    , filter_(std::move(filter))
{
    columns_ = schema.rowid();
    for (const auto& column : schema.order())
        columns_ += ", " + column.expression;
    for (const auto& field : schema.fields())
        columns_ += ", " + schema.column(field.index);
}

std::string CursorSql::select() const { return "SELECT " + columns_ + " FROM " + schema_.quotedTable(); }

std::string CursorSql::where(const std::string& condition) const
{
    if (filter_.sql.empty())
        return condition.empty() ? std::string() : " WHERE " + condition;
    if (condition.empty())
        return " WHERE (" + filter_.sql + ")";
    return " WHERE (" + filter_.sql + ") AND (" + condition + ")";
}

std::string CursorSql::orderBy(bool forward) const
{
    std::string clause = " ORDER BY ";
    for (const auto& column : schema_.order())
        clause += column.expression + (column.descending == forward ? " DESC, " : ", ");
    return clause + schema_.rowid() + (forward ? "" : " DESC");
}

// Rows that come after `key` in the walking direction. SQLite orders NULL
// before any value, which the comparisons spell out for nullable columns.
std::string CursorSql::after(const RecordKey& key, bool forward, std::vector<FieldValue>& parameters) const
{
    struct Part {
        std::string expression;
        bool ascending;  // in the walking direction
        bool notNull;
        FieldValue value;
    };
    std::vector<Part> parts;
    for (std::size_t i = 0; i < schema_.order().size(); ++i) {
        const auto& column = schema_.order()[i];
        parts.push_back({column.expression, column.descending != forward, column.notNull, key.order.at(i)});
    }
    parts.push_back({schema_.rowid(), forward, true, key.rowid});

    std::string condition;
    std::string closing;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const auto& part = parts[i];
        const bool blank = std::holds_alternative<std::monostate>(part.value);
        std::string beyondPart;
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

SqlQuery CursorSql::count() const
{
    return {"SELECT count(*) FROM " + schema_.quotedTable() + where(""), filter_.parameters};
}

SqlQuery CursorSql::edge(bool fromEnd, std::int64_t limit, std::int64_t skip) const
{
    return {select() + where("") + orderBy(!fromEnd) + limitClause(limit, skip), filter_.parameters};
}

SqlQuery CursorSql::beyond(const RecordKey& key, bool forward, std::int64_t limit, std::int64_t skip) const
{
    SqlQuery query{{}, filter_.parameters};
    const auto condition = after(key, forward, query.parameters);
    query.sql = select() + where(condition) + orderBy(forward) + limitClause(limit, skip);
    return query;
}

SqlQuery CursorSql::countBefore(const RecordKey& key) const
{
    SqlQuery query{{}, filter_.parameters};
    const auto condition = after(key, false, query.parameters);
    query.sql = "SELECT count(*) FROM " + schema_.quotedTable() + where(condition);
    return query;
}

SqlQuery CursorSql::stored(std::int64_t rowid) const
{
    return {select() + " WHERE " + schema_.rowid() + " = ?", {rowid}};
}

SqlQuery CursorSql::member(std::int64_t rowid) const
{
    SqlQuery query{select() + where(schema_.rowid() + " = ?"), filter_.parameters};
    query.parameters.push_back(rowid);
    return query;
}

SqlQuery CursorSql::insert(const std::vector<FieldValue>& values) const
{
    std::string names;
    std::string marks;
    for (const auto& field : schema_.fields()) {
        names += (names.empty() ? "" : ", ") + schema_.column(field.index);
        marks += marks.empty() ? "?" : ", ?";
    }
    return {"INSERT INTO " + schema_.quotedTable() + " (" + names + ") VALUES (" + marks + ")", values};
}

SqlQuery CursorSql::update(std::int64_t rowid, const std::vector<FieldValue>& values) const
{
    std::string assignments;
    for (const auto& field : schema_.fields())
        assignments += (assignments.empty() ? "" : ", ") + schema_.column(field.index) + " = ?";
    SqlQuery query{"UPDATE " + schema_.quotedTable() + " SET " + assignments + " WHERE " + schema_.rowid() + " = ?",
                   values};
    query.parameters.push_back(rowid);
    return query;
}

SqlQuery CursorSql::remove(std::int64_t rowid) const
{
    return {"DELETE FROM " + schema_.quotedTable() + " WHERE " + schema_.rowid() + " = ?", {rowid}};
}

Record CursorSql::read(SQLite::Statement& statement) const
{
    Record record;
    record.key.rowid = statement.getColumn(0).getInt64();
    int column = 1;
    for (std::size_t i = 0; i < schema_.order().size(); ++i)
        record.key.order.push_back(readValue(statement.getColumn(column++)));
    for (std::size_t i = 0; i < schema_.fields().size(); ++i)
        record.values.push_back(readValue(statement.getColumn(column++)));
    return record;
}

}  // namespace zorvane
