/*
 * Compares the record numbers, counts and row windows that a RecordPositions gives with a plain
 * list of row ids read by a SELECT on the same table. SetUp makes and fills the table for the
 * test's parameter, opens it and builds the QueryRunner, CursorSql and RecordPositions on it;
 * use() replaces the last two for another filter. Rows changed through queries have to be
 * announced with rowRemoved or rowAdded before the places are compared again.
 */
#include "CursorSql.h"
#include "NumberedTables.h"
#include "RecordPositions.h"
#include "StoreTest.h"
#include "TableFile.h"
#include "QueryRunner.h"

namespace zorvane::test {
namespace {

// Record numbers, counts and rows at a number straight from RecordPositions,
// over each kind of table, against the row ids in order.
class RecordPositionsTest : public StoreTest, public ::testing::WithParamInterface<Numbering> {
protected:
    void SetUp() override
    {
        createTable();
        sql(numbered::fill(GetParam()));
        file = TableFile::open(path);
        queries = std::make_unique<QueryRunner>(*file);
        use(RecordPositions::allRows(*file));
    }

    // The positions are built from *rows, so the CursorSql comes first, and both get the same
    // filter.
    void use(RowFilter filter)
    {
        rows = std::make_unique<CursorSql>(file->schema(), filter);
        positions = std::make_unique<RecordPositions>(*queries, file->schema(), *rows, filter, filter.count);
    }

    std::vector<std::int64_t> rowids(const std::string& where = "") const
    {
        std::vector<std::int64_t> list;
        for (const auto& id : column("SELECT Id FROM Notebin " + where + " ORDER BY Id"))
            list.push_back(std::stoll(id));
        return list;
    }

    // Numbers start at 1: for the row ids 3, 7 and 9, row id 7 sits at index 1 and must have
    // number 2.
    void expectPlaces(const std::vector<std::int64_t>& expected)
    {
        ASSERT_EQ(positions->count(), static_cast<std::int64_t>(expected.size()));
        for (std::size_t at = 0; at < expected.size(); ++at)
            ASSERT_EQ(positions->numberOf(RecordKey{expected[at], {}}), static_cast<std::int64_t>(at) + 1)
                << "row id " << expected[at];
    }

    void expectRowsFromEachNumber(const std::vector<std::int64_t>& expected, std::int64_t window)
    {
        for (std::int64_t number = 1; number <= static_cast<std::int64_t>(expected.size()) + 2; ++number) {
            std::vector<std::int64_t> found;
            for (const auto& record : positions->rowsFrom(number, window, {}))
                found.push_back(record.key.rowid);
            // With 10 rows and a window of 4, number 9 gives the indexes from 8 up to 10, so two
            // rows; number 12 is past the end and both bounds become 10, so none.
            const auto from = std::min<std::size_t>(number - 1, expected.size());
            const auto to = std::min<std::size_t>(from + window, expected.size());
            ASSERT_EQ(found, std::vector<std::int64_t>(expected.begin() + from, expected.begin() + to))
                << "from " << number << ", " << window << " at a time";
        }
    }

    // Members are destroyed from the last to the first, so the positions go before the objects
    // they were built from.
    std::unique_ptr<TableFile> file;
    std::unique_ptr<QueryRunner> queries;
    std::unique_ptr<CursorSql> rows;
    std::unique_ptr<RecordPositions> positions;
};

TEST_P(RecordPositionsTest, NumbersCountAndRowsAtANumberFollowTheOrder)
{
    const auto expected = rowids();
    expectRowsFromEachNumber(expected, 5);  // before anything is counted
    expectPlaces(expected);
    expectRowsFromEachNumber(expected, 5);
}

TEST_P(RecordPositionsTest, RowsAddedAndRemovedAreTakenIntoAccount)
{
    const auto before = rowids();
    expectPlaces(before);
    queries->run(rows->remove(before[before.size() / 2]));
    positions->rowRemoved();
    queries->run(rows->remove(before.front()));
    positions->rowRemoved();
    expectPlaces(rowids());
    // The gap of 5000 keeps the new row last in Id order without making it the next id in line.
    queries->run({"INSERT INTO Notebin (Id, Topic) VALUES (?, 'NEW')", {before.back() + 5000}});
    positions->rowAdded();
    expectPlaces(rowids());
}

TEST_P(RecordPositionsTest, FilteredRowsAreNumberedAmongThemselves)
{
    use(RowFilter::where({"Topic LIKE ?", {"%1%"}}));
    const auto expected = rowids("WHERE Topic LIKE '%1%'");
    expectPlaces(expected);
    expectRowsFromEachNumber(expected, 4);
}

// Limits and skips are bound values: jumps of every length reuse the same few statements.
TEST_P(RecordPositionsTest, JumpsOfEveryLengthReuseTheSameStatements)
{
    const auto expected = rowids();
    expectPlaces(expected);
    expectRowsFromEachNumber(expected, 3);
    // Taken after one full pass, so the statements a jump needs are already kept when the other
    // windows start.
    const auto kept = file->keptStatements();
    for (std::int64_t window : {1, 2, 7, 40})
        expectRowsFromEachNumber(expected, window);
    EXPECT_EQ(file->keptStatements(), kept);
}

INSTANTIATE_TEST_SUITE_P(Tables, RecordPositionsTest, numbered::tables(), numbered::nameOf);

}  // namespace
}  // namespace zorvane::test
