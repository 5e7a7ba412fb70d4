/*
 * Gathers technotes as one flat list of field values and writes them with INSERTs of one or many
 * rows. The caller has to call flush() after the last insert(), as nothing else writes a partly
 * filled batch.
 */
#include "SourceInserter.h"

#include "TableSchema.h"

namespace zorvane::notebin {
namespace {

// At five fields a row this binds 5000 values, within the 65535 parameters PostgreSQL's protocol
// allows.
constexpr std::size_t serverRowsPerStatement = 1000;
constexpr std::size_t fieldsPerRow = std::tuple_size_v<StoredTechnote>;

std::string insertSql(const TableSchema& schema, std::size_t rows)
{
    std::string columns;
    std::string row;
    for (auto name : TableSchema::technoteFields) {
        columns += (columns.empty() ? "" : ", ") + schema.column(*schema.fieldIndex(name));
        row += row.empty() ? "(?" : ", ?";
    }
    row += ")";
    std::string values = row;
    for (std::size_t i = 1; i < rows; ++i)
        values += ", " + row;
    return "INSERT INTO " + schema.quotedTable() + " (" + columns + ") VALUES " + values;
}

}  // namespace

SourceInserter::SourceInserter(TableSource& source)
    : source_(source)
    , rowsPerStatement_(source.engine() == TableSource::Engine::PostgreSQL ? serverRowsPerStatement : 1)
    , fullSql_(insertSql(source.schema(), rowsPerStatement_))
{
}

void SourceInserter::insert(StoredTechnote&& technote)
{
    for (auto& value : technote)
        pending_.push_back(std::move(value));
    if (pending_.size() == rowsPerStatement_ * fieldsPerRow)
        flush();
}

void SourceInserter::flush()
{
    if (pending_.empty())
        return;
    // After 2300 technotes for a server, two full statements have run and the last flush() builds
    // one for 300 rows.
    const auto rows = pending_.size() / fieldsPerRow;
    source_.statement(rows == rowsPerStatement_ ? fullSql_ : insertSql(source_.schema(), rows))
        ->bindAll(pending_)
        .run();
    pending_.clear();
}

}  // namespace zorvane::notebin
