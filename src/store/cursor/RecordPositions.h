#pragma once

#include "CursorSql.h"
#include "Record.h"
#include "RowFilter.h"
#include "QueryRunner.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace zorvane {

// Where records stand in a cursor's rows: how many there are, the number of a
// record, and the rows from a number on. There is one way of numbering: the
// rows before a record are counted over the narrowest index that holds what
// the filter reads (never over the table's own pages, which hold the
// bodies), from whichever end of the order the record stands nearer; the rows
// at a number are skipped to over that index likewise. What it learns (the
// count, the span of row ids) holds until the rows change: a write through
// the cursor says so here, and another program's commit brings a new
// RecordPositions.
class RecordPositions {
public:
    // Every row of the file, with the index that counts them quickest.
    static RowFilter allRows(TableSource& file);

    // `count` is the number of rows when finding them counted them.
    RecordPositions(QueryRunner& queries, const TableSchema& schema, const CursorSql& sql, RowFilter filter,
                    std::optional<std::int64_t> count);

    // The statements changed but not the rows they reach (rows written here stay in the cursor).
    void use(const CursorSql& sql) { sql_ = &sql; }
    void rowAdded();
    void rowRemoved();
    // A row was rewritten: its place may differ, the count does not.
    void rowRewritten();

    std::int64_t count();
    // The count if known without asking the table.
    std::optional<std::int64_t> knownCount() const { return count_; }
    std::int64_t numberOf(const RecordKey& key);
    // Up to `limit` rows from record number `number` on: for jumps, where no
    // neighbouring key is at hand.
    std::vector<Record> rowsFrom(std::int64_t number, std::int64_t limit, const CursorSql::Fields& fields);

private:
    struct RowidSpan {
        std::int64_t lowest;
        std::int64_t highest;
    };
    bool walksRowids() const;
    const RowidSpan& rowidSpan();

    QueryRunner& queries_;
    const TableSchema& schema_;
    const CursorSql* sql_;
    RowFilter filter_;
    std::optional<std::int64_t> count_;
    std::optional<RowidSpan> rowidSpan_;
};

}  // namespace zorvane
