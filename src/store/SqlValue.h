#pragma once

#include "FieldValue.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

#include <string>
#include <vector>

namespace zorvane {

FieldValue readValue(const SQLite::Column& column);
void bindValue(SQLite::Statement& statement, int index, const FieldValue& value);
void bindValues(SQLite::Statement& statement, const std::vector<FieldValue>& values);

// SQL text with the values of its parameters, in order.
struct SqlQuery {
    std::string sql;
    std::vector<FieldValue> parameters;
};

}  // namespace zorvane
