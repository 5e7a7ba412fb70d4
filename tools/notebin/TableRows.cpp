#include "TableRows.h"

#include "Statement.h"
#include "TableFile.h"
#include "Transaction.h"

namespace zorvane::notebin {

void readRows(const std::string& table, const std::function<void(std::uint64_t)>& start,
              const std::function<void(const TableRow&)>& take)
{
    auto file = TableFile::open(table, TableFile::Access::ReadOnly);
    const auto& schema = file->schema();
    std::string columns = schema.rowid();
    for (auto name : TableSchema::technoteFields)
        columns += ", " + schema.column(*schema.fieldIndex(name));
    Transaction transaction(file->connection(), Transaction::Kind::Read);
    Statement count(file->connection(), "SELECT count(*) FROM " + schema.quotedTable());
    count.step();
    start(static_cast<std::uint64_t>(count.integer(0)));
    Statement query(file->connection(), "SELECT " + columns + " FROM " + schema.quotedTable() + " ORDER BY " +
                                            schema.rowid());
    TableRow row;
    while (query.step()) {
        row.number = query.integer(0);
        for (std::size_t i = 0; i < row.values.size(); ++i)
            row.values[i] = query.value(static_cast<int>(i) + 1);
        take(row);
    }
}

}  // namespace zorvane::notebin
