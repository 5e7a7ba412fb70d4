#include "RecordPositions.h"

#include <algorithm>

namespace zorvane {

RecordPositions::RecordPositions(QueryRunner& queries, const TableSchema& schema, const CursorSql& sql,
                                 RowFilter filter, std::optional<std::int64_t> count)
    : queries_(queries)
    , schema_(schema)
    , sql_(&sql)
    , filter_(std::move(filter))
    , count_(count)
{
}

// Counts and record numbers go over an index in row id order, else over the
// narrowest index: never over the table's own pages, which hold the bodies.
RowFilter RecordPositions::allRows(TableSource& file)
{
    RowFilter all;
    all.keptCount = file.keptCountSql();
    if (!file.schema().order().empty())
        return all;
    if (const auto& index = file.indexes().rowidIndex())
        all.countingIndex = *index;
    else if (auto narrowest = file.indexes().narrowestHolding({}))
        all.countingIndex = *narrowest;
    return all;
}

void RecordPositions::rowAdded()
{
    if (count_)
        ++*count_;
    rowidSpan_.reset();
}

void RecordPositions::rowRemoved()
{
    if (count_)
        --*count_;
    rowidSpan_.reset();
}

void RecordPositions::rowRewritten() { rowidSpan_.reset(); }

bool RecordPositions::walksRowids() const { return schema_.order().empty() && filter_.condition.sql.empty(); }

std::int64_t RecordPositions::count()
{
    if (!count_)
        count_ = queries_.integer(sql_->count());
    return *count_;
}

const RecordPositions::RowidSpan& RecordPositions::rowidSpan()
{
    if (!rowidSpan_) {
        const auto edges = queries_.integers(sql_->rowidRange());
        rowidSpan_ = RowidSpan{edges.at(0), edges.at(1)};
    }
    return *rowidSpan_;
}

// The row ids tell which end of the order a record stands nearer, when the
// order is theirs: the rows on that side of it are counted. A record another
// program deleted is numbered where it stood: a new record ahead of it shows there.
std::int64_t RecordPositions::numberOf(const RecordKey& key)
{
    if (walksRowids()) {
        const auto& span = rowidSpan();
        // Unsigned: the difference of two row ids may not fit a signed number.
        const auto before = static_cast<std::uint64_t>(key.rowid) - static_cast<std::uint64_t>(span.lowest);
        const auto after = static_cast<std::uint64_t>(span.highest) - static_cast<std::uint64_t>(key.rowid);
        if (before > after) {
            const bool gone = !queries_.record(sql_->shownRow(key.rowid));
            return count() - queries_.integer(sql_->countAfter(key)) + (gone ? 1 : 0);
        }
    }
    return queries_.integer(sql_->countBefore(key)) + 1;
}

// Skipping from the nearer end of the order, when the number of rows is known.
std::vector<Record> RecordPositions::rowsFrom(std::int64_t number, std::int64_t limit,
                                              const CursorSql::Fields& fields)
{
    number = std::max<std::int64_t>(number, 1);
    if (walksRowids())
        count();
    if (!count_ || number - 1 <= *count_ - number)
        return queries_.records(sql_->firstRows(Direction::Forward, limit, number - 1, fields));
    if (number > *count_)
        return {};
    const auto last = std::min(number + limit - 1, *count_);
    auto rows = queries_.records(sql_->firstRows(Direction::Backward, last - number + 1, *count_ - last, fields));
    std::reverse(rows.begin(), rows.end());
    return rows;
}

}  // namespace zorvane
