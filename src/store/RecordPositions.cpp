#include "RecordPositions.h"

#include <algorithm>

namespace zorvane {
namespace {

// Gaps in no more than this share of the row ids count as few.
constexpr std::int64_t fewGapsShare = 8;

}  // namespace

RecordPositions::RecordPositions(TableQueries& queries, const TableSchema& schema, const CursorSql& sql,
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
RowFilter RecordPositions::allRows(TableFile& file)
{
    RowFilter all;
    if (!file.schema().order().empty())
        return all;
    all.countedByBlock = file.hasBlockCounts();
    if (const auto& index = file.indexes().rowidIndex()) {
        all.countingIndex = *index;
        all.countingIndexInOrder = true;
    } else if (auto narrowest = file.indexes().narrowestHolding({})) {
        all.countingIndex = *narrowest;
    }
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

// The row ids missing between the lowest and the highest.
std::int64_t RecordPositions::RowidSpan::gaps() const
{
    // Unsigned: the difference of two row ids may not fit a signed number.
    const auto ids = static_cast<std::uint64_t>(highest) - static_cast<std::uint64_t>(lowest) + 1;
    return rows == 0 ? 0 : static_cast<std::int64_t>(std::min<std::uint64_t>(ids - rows, INT64_MAX));
}

std::int64_t RecordPositions::count()
{
    if (!count_)
        count_ = queries_.integer(sql_->count());
    return *count_;
}

const RecordPositions::RowidSpan& RecordPositions::rowidSpan()
{
    if (!rowidSpan_) {
        const auto rows = count();
        const auto edges = queries_.integers(sql_->rowidEdges());
        rowidSpan_ = RowidSpan{rows, edges.at(0), edges.at(1)};
    }
    return *rowidSpan_;
}

// Without gaps in the row ids, a record's number is its distance from the
// first; else it comes from the counts per block when the table has them.
// Otherwise the rows on the nearer side of it are counted, which steps
// through index entries one by one: few gaps let an index jump most of the way.
std::int64_t RecordPositions::numberOf(const RecordKey& key)
{
    if (!walksRowids())
        return queries_.integer(sql_->countBefore(key)) + 1;
    const auto& span = rowidSpan();
    const auto gaps = span.gaps();
    if (gaps == 0)
        return key.rowid - span.lowest + 1;
    if (filter_.countedByBlock)
        return queries_.integer(sql_->numberByBlocks(key.rowid));
    if (filter_.countingIndexInOrder && gaps <= span.rows / fewGapsShare)
        return numberAmongFewGaps(key.rowid, span);
    if (key.rowid - span.lowest > span.highest - key.rowid)
        return span.rows - queries_.integer(sql_->countAfter(key));
    return queries_.integer(sql_->countBefore(key)) + 1;
}

// With at most `gaps` row ids missing before it, a record stands no more than
// `gaps` places before its place in a table without them. The index skips
// (cheaply, by OFFSET) to that earliest place; what lies between that record
// and this one spans no more than `gaps` row ids, and is counted. From the end alike.
std::int64_t RecordPositions::numberAmongFewGaps(std::int64_t rowid, const RowidSpan& span)
{
    const auto gaps = span.gaps();
    const bool fromEnd = rowid - span.lowest > span.highest - rowid;
    const auto skip = (fromEnd ? span.highest - rowid : rowid - span.lowest) - gaps;
    if (skip <= 0) {
        const RecordKey key{rowid, {}};
        return fromEnd ? span.rows - queries_.integer(sql_->countAfter(key))
                       : queries_.integer(sql_->countBefore(key)) + 1;
    }
    const auto anchor = queries_.integer(sql_->rowidAt(skip, fromEnd ? Direction::Backward : Direction::Forward));
    if (fromEnd)
        return span.rows - skip - queries_.integer(sql_->countBetween(rowid, anchor));
    return skip + 1 + queries_.integer(sql_->countBetween(anchor, rowid));
}

// The row id of record `number` (of a cursor that walks row ids) when no
// rows need reading to find it.
std::optional<std::int64_t> RecordPositions::rowidAtNumber(std::int64_t number)
{
    const auto& span = rowidSpan();
    if (span.gaps() == 0)
        return span.lowest + number - 1;
    if (filter_.countedByBlock)
        return queries_.nullableInteger(sql_->rowidByBlocks(number));
    if (!filter_.countingIndexInOrder)
        return std::nullopt;
    if (number - 1 > span.rows - number)
        return queries_.integer(sql_->rowidAt(span.rows - number, Direction::Backward));
    return queries_.integer(sql_->rowidAt(number - 1, Direction::Forward));
}

std::vector<Record> RecordPositions::rowsFrom(std::int64_t number, std::int64_t limit,
                                              const CursorSql::Fields& fields)
{
    number = std::max<std::int64_t>(number, 1);
    if (walksRowids()) {
        if (number > rowidSpan().rows)
            return {};
        if (const auto rowid = rowidAtNumber(number))
            return queries_.records(sql_->startingAt(*rowid, limit, fields));
    }
    return rowsCountedFrom(number, limit, fields);
}

// Counting through the rows from the nearer end of the order, when the number of rows is known.
std::vector<Record> RecordPositions::rowsCountedFrom(std::int64_t number, std::int64_t limit,
                                                     const CursorSql::Fields& fields)
{
    if (!count_ || number - 1 <= *count_ - number)
        return queries_.records(sql_->edge(Direction::Forward, limit, number - 1, fields));
    if (number > *count_)
        return {};
    const auto last = std::min(number + limit - 1, *count_);
    auto rows = queries_.records(sql_->edge(Direction::Backward, last - number + 1, *count_ - last, fields));
    std::reverse(rows.begin(), rows.end());
    return rows;
}

}  // namespace zorvane
