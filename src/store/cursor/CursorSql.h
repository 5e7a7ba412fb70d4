#pragma once

#include "Direction.h"
#include "Record.h"
#include "RowFilter.h"
#include "BoundSql.h"
#include "Statement.h"
#include "TableSchema.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zorvane {

// The statements of a cursor over the rows of table Notebin that pass a
// filter, in the record order. Rows are reached by key windows (keyset
// paging), never by counting through the table. Every value is bound, so the
// statements' texts are as few as the filters and field choices.
class CursorSql {
public:
    CursorSql(const TableSchema& schema, RowFilter filter);

    BoundSql count() const;
    // Rows read by the statements below hold the values of `fields` (indexes
    // among the fields), the others left blank; all of them when it is empty.
    using Fields = std::vector<std::size_t>;

    // The first `limit` rows met walking `walk` from its start (the first
    // record Forward, the last Backward), after skipping `skip`.
    BoundSql firstRows(Direction walk, std::int64_t limit, std::int64_t skip = 0, const Fields& fields = {}) const;
    // Rows met walking `walk` from just beyond `key`, skipping `skip` of them.
    BoundSql rowsPast(const RecordKey& key, Direction walk, std::int64_t limit, std::int64_t skip = 0,
                    const Fields& fields = {}) const;
    BoundSql countBefore(const RecordKey& key) const;
    BoundSql countAfter(const RecordKey& key) const;
    // The lowest and the highest row id of the table.
    BoundSql rowidRange() const;
    // The stored row with this row id, whether or not it passes the filter.
    BoundSql storedRow(std::int64_t rowid) const;
    // The row with this row id if it passes the filter.
    BoundSql shownRow(std::int64_t rowid) const;

    BoundSql insert(const std::vector<FieldValue>& values) const;
    // Sets the fields whose value differs from `stored`; all of them when none does.
    BoundSql update(std::int64_t rowid, const std::vector<FieldValue>& values,
                    const std::vector<FieldValue>& stored) const;
    BoundSql remove(std::int64_t rowid) const;

    // A record from the current row of a statement made by this class.
    static Record read(const RowStatement& statement, const TableSchema& schema);

private:
    std::string select(const Fields& fields = {}) const;
    std::string countFrom() const;
    std::string where(const std::string& condition) const;
    BoundSql countBeyond(const RecordKey& key, Direction walk) const;
    std::string orderBy(Direction walk) const;
    std::string after(const RecordKey& key, Direction walk, std::vector<FieldValue>& parameters) const;

    const TableSchema& schema_;
    RowFilter filter_;
    std::string columns_;
};

}  // namespace zorvane
