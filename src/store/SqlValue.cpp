#include "SqlValue.h"

#include <sqlite3.h>

namespace zorvane {

FieldValue readValue(const SQLite::Column& column)
{
    switch (column.getType()) {
    case SQLITE_INTEGER:
        return column.getInt64();
    case SQLITE_FLOAT:
        return column.getDouble();
    case SQLITE_TEXT:
        return column.getString();
    case SQLITE_BLOB:
        return Blob{column.getString()};
    default:
        return std::monostate{};
    }
}

void bindValue(SQLite::Statement& statement, int index, const FieldValue& value)
{
    struct Binder {
        SQLite::Statement& statement;
        int index;
        void operator()(std::monostate) const { statement.bind(index); }
        void operator()(std::int64_t number) const { statement.bind(index, number); }
        void operator()(double number) const { statement.bind(index, number); }
        void operator()(const std::string& text) const { statement.bind(index, text); }
        void operator()(const Blob& blob) const
        {
            statement.bind(index, blob.bytes.data(), static_cast<int>(blob.bytes.size()));
        }
    };
    std::visit(Binder{statement, index}, value);
}

void bindValues(SQLite::Statement& statement, const std::vector<FieldValue>& values)
{
    for (std::size_t i = 0; i < values.size(); ++i)
        bindValue(statement, static_cast<int>(i) + 1, values[i]);
}

}  // namespace zorvane
