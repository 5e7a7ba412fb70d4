#include "TopicCopy.h"

#include "Statement.h"
#include "TableFile.h"
#include "TopicChangeLog.h"
#include "Transaction.h"

#include <malloc.h>

namespace zorvane {
namespace {

// How many rows are read between two looks at whether to stop.
constexpr std::int64_t rowsBetweenStops = 4096;

std::int64_t integer(Connection& connection, const std::string& sql)
{
    Statement query(connection, sql);
    query.step();
    return query.integer(0);
}

bool inWalMode(Connection& connection)
{
    Statement mode(connection, "PRAGMA journal_mode");
    return mode.step() && mode.text(0) == "wal";
}

}  // namespace

std::shared_ptr<const TopicCopy> TopicCopy::read(const std::string& path, std::stop_token stop)
{
    auto copy = readFrom(*TableFile::open(path, TableFile::Access::ReadOnly), stop);
    // The connection's page cache, and the small buffers reading left in this
    // thread's heap: given back to the system.
    malloc_trim(0);
    return copy;
}

std::shared_ptr<const TopicCopy> TopicCopy::readFrom(TableFile& file, std::stop_token stop)
{
    auto& connection = file.connection();
    if (!file.hasTopicChangeLog() || !inWalMode(connection))
        return nullptr;
    auto copy = std::make_shared<TopicCopy>();
    const Transaction snapshot(connection, Transaction::Kind::Read);
    copy->loggedUpTo_ =
        integer(connection, "SELECT coalesce(max(Seq), 0) FROM " + std::string(TopicChangeLog::name));
    copy->schemaVersion_ = integer(connection, "PRAGMA schema_version");
    const auto& schema = file.schema();
    const auto topic = schema.column(*schema.fieldIndex("Topic"));
    // Over the index on Topic, when there is one, the bodies are never read.
    const auto index = file.indexes().narrowestHolding({"Topic"});
    Statement rows(connection, "SELECT " + schema.rowid() + ", " + topic + " FROM " + schema.quotedTable() +
                                   (index ? " INDEXED BY " + *index : std::string()) + " WHERE " + topic + " <> ''");
    for (std::int64_t read = 1; rows.step(); ++read) {
        if (read % rowsBetweenStops == 0 && stop.stop_requested())
            return nullptr;
        copy->column_.append(rows.integer(0), rows, 1);
    }
    copy->column_.finish();
    return copy;
}

}  // namespace zorvane
