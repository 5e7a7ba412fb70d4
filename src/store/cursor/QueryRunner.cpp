/*
 * Runs bound queries on a table source and copies out what they return. Reads go through
 * reading(), which holds the snapshot, gets the statement for the text and binds its values; the
 * calling method then steps through the rows. Writes go through run(), which ends the snapshot
 * first.
 */
#include "QueryRunner.h"

#include "CursorSql.h"

namespace zorvane {

HeldStatement QueryRunner::reading(const BoundSql& query)
{
    file_.holdSnapshot();
    auto statement = file_.statement(query.sql);
    statement->bindAll(query.parameters);
    return statement;
}

std::vector<Record> QueryRunner::records(const BoundSql& query)
{
    auto statement = reading(query);
    std::vector<Record> records;
    // Columns are read by position against the file's schema, so the query must have been built
    // from that same schema.
    while (statement->step())
        records.push_back(CursorSql::read(*statement, file_.schema()));
    return records;
}

std::optional<Record> QueryRunner::record(const BoundSql& query)
{
    // All rows are read before the first is kept, so a query that can match many should carry its
    // own limit. The this-> is needed because the new variable hides the method.
    auto records = this->records(query);
    if (records.empty())
        return std::nullopt;
    return std::move(records.front());
}

// Asked only of queries that always return a row (counts, subqueries): none is a fault of the query.
std::int64_t QueryRunner::integer(const BoundSql& query) { return integers(query).at(0); }

std::vector<std::int64_t> QueryRunner::integers(const BoundSql& query)
{
    auto statement = reading(query);
    std::vector<std::int64_t> values;
    // Without a row the list stays empty, and at(0) in integer() then throws std::out_of_range.
    if (statement->step()) {
        for (int column = 0; column < statement->columns(); ++column)
            values.push_back(statement->integer(column));
    }
    return values;
}

std::vector<std::int64_t> QueryRunner::column(const BoundSql& query)
{
    auto statement = reading(query);
    std::vector<std::int64_t> values;
    while (statement->step())
        values.push_back(statement->integer(0));
    return values;
}

std::vector<std::vector<FieldValue>> QueryRunner::rows(const BoundSql& query)
{
    auto statement = reading(query);
    std::vector<std::vector<FieldValue>> rows;
    while (statement->step()) {
        auto& row = rows.emplace_back();
        for (int column = 0; column < statement->columns(); ++column)
            row.push_back(statement->value(column));
    }
    return rows;
}

// A write never runs inside a command's read snapshot.
void QueryRunner::run(const BoundSql& query)
{
    file_.endSnapshot();
    auto statement = file_.statement(query.sql);
    statement->bindAll(query.parameters);
    statement->run();
}

}  // namespace zorvane
