/*
 * Inserts technotes through one statement that is built once and run again for each of them.
 */
#include "TechnoteInserter.h"

#include "TableSchema.h"

namespace zorvane::notebin {
namespace {

// Columns follow technoteFields while insert() binds by position in the order of fieldsOf(), so
// the two orders must agree.
std::string insertSql()
{
    std::string columns;
    std::string parameters;
    for (auto name : TableSchema::technoteFields) {
        columns += (columns.empty() ? "" : ", ") + quoteIdentifier(name);
        parameters += parameters.empty() ? "?" : ", ?";
    }
    return "INSERT INTO " + quoteIdentifier(TableSchema::tableName) + " (" + columns + ") VALUES (" + parameters +
           ")";
}

}  // namespace

TechnoteInserter::TechnoteInserter(Connection& connection) : statement_(connection, insertSql()) {}

void TechnoteInserter::insert(const Technote& technote)
{
    // SQLite numbers parameters from 1, hence the increment before each bind.
    int index = 0;
    for (const auto* text : fieldsOf(technote)) {
        ++index;
        // No copy: a million generated bodies would otherwise be copied twice each.
        if (text->empty())
            statement_.bind(index, std::monostate{});
        else
            statement_.bindBorrowed(index, *text);
    }
    statement_.run();
}

}  // namespace zorvane::notebin
