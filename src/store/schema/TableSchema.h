#pragma once

#include "Connection.h"
#include "Field.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvane {

// A column of the record order, ahead of the row id that ends every order.
struct OrderColumn {
    std::string expression;  // quoted name, with its collation when not BINARY
    bool descending = false;
    bool notNull = false;
};

// The declared structure of table Notebin: its fields, how a row id is
// addressed and the record order (the primary key, else row id order).
class TableSchema {
public:
    static constexpr std::string_view tableName = "Notebin";
    static constexpr std::string_view technoteFields[] = {"Category", "Topic", "DelphiVersion", "TechnoteSource",
                                                          "Technote"};

    // Reads and checks the structure; throws EngineError (with the connection's context) when
    // the table is missing, is not an ordinary rowid table, lacks a field, has
    // a width that cannot be read or columns that hide every name of its row id.
    static TableSchema read(Connection& connection);
    // A table whose structure another engine read: ordered by its row id,
    // each field its column (quoted) in `columns`.
    static TableSchema ofColumns(std::string quotedTable, std::string rowid, std::vector<Field> fields,
                                 std::vector<std::string> columns);

    const std::vector<Field>& fields() const { return fields_; }
    std::optional<std::size_t> fieldIndex(std::string_view name) const;
    // The quoted column name of field `index`.
    const std::string& column(std::size_t index) const { return columns_[index]; }
    const std::string& quotedTable() const { return quotedTable_; }
    const std::string& rowid() const { return rowid_; }
    // As in every table notebin makes; what notebin adds knows rows by Id.
    bool idIsRowid() const;
    const std::vector<OrderColumn>& order() const { return order_; }

private:
    std::vector<Field> fields_;
    std::vector<std::string> columns_;
    std::string quotedTable_;
    std::string rowid_;
    std::vector<OrderColumn> order_;
};

std::string quoteIdentifier(std::string_view name);
bool sameName(std::string_view a, std::string_view b);

}  // namespace zorvane
