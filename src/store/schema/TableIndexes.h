#pragma once

#include "Connection.h"
#include "TableSchema.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvane {

// The ordinary indexes of table Notebin, found by what they hold rather than
// by name: over them SQLite counts rows and finds positions without reading
// the technotes' bodies, which fill the table's own pages.
class TableIndexes {
public:
    static TableIndexes read(Connection& connection, const TableSchema& schema);

    // An index that starts with the row id alias: its entries come in row id
    // order, so a count of the rows before a row id reads only part of it.
    const std::optional<std::string>& rowidIndex() const { return rowidIndex_; }

    // The narrowest index holding every named column (any index for none):
    // its quoted name, for INDEXED BY.
    std::optional<std::string> narrowestHolding(const std::vector<std::string_view>& columns) const;
    // The narrowest index whose first column is `column`: it walks the rows in that column's order.
    std::optional<std::string> narrowestLeadingWith(std::string_view column) const;

private:
    struct Index {
        std::string quotedName;
        std::vector<std::string> columns;  // empty name for an expression
        std::size_t width;                 // estimated bytes of an entry
    };
    std::optional<std::string> narrowest(const std::function<bool(const Index&)>& fits) const;

    std::vector<Index> indexes_;
    std::optional<std::string> rowidIndex_;
};

}  // namespace zorvane
