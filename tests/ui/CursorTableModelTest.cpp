// The grid's rows over thousands of records, read in pages forward, back and
// by jumps (more pages than the model keeps), with another program's inserts
// and deletes between the reads: always the table's rows in record order, and
// a model Qt's own model tester finds nothing wrong with.
#include "CursorTableModel.h"
#include "DataSource.h"
#include "Table.h"
#include "TableCreator.h"
#include "TableProbe.h"
#include "TempDir.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

namespace zorvane::test {
namespace {

// More than the model keeps pages of (64 pages of 64 rows), so reading them all evicts some.
constexpr int technotes = 5000;

class CursorTableModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<notebin::Technote> rows;
        for (int i = 0; i < technotes; ++i)
            rows.push_back({"GENERAL", "TOPIC " + std::to_string(i), "2.0", "TEAM", "Body"});
        notebin::TableCreator::create(path, rows);
        // Gaps in the row ids, as deletes leave them.
        ASSERT_EQ(probe.execute("DELETE FROM Notebin WHERE Id % 7 = 3"), "");
        table.setDatabaseName(dir.path().string() + "/");
        table.Open();
    }

    std::vector<std::string> storedTopics() const { return probe.column("SELECT Topic FROM Notebin ORDER BY Id"); }
    std::string topicAt(int row) const { return model.index(row, 1).data().toString().toStdString(); }

    // Every row compared with the table, in the order `rows` lists them.
    void expectRowsInOrder(const std::vector<int>& rows, const char* reading)
    {
        SCOPED_TRACE(reading);
        const auto topics = storedTopics();
        ASSERT_EQ(model.rowCount(), static_cast<int>(topics.size()));
        for (int row : rows) {
            if (topicAt(row) != topics[row]) {
                ADD_FAILURE() << "row " << row << " shows " << topicAt(row) << ", the table holds " << topics[row];
                return;
            }
        }
    }
    std::vector<int> forward() const
    {
        std::vector<int> rows(model.rowCount());
        std::iota(rows.begin(), rows.end(), 0);
        return rows;
    }
    std::vector<int> backward() const
    {
        auto rows = forward();
        std::reverse(rows.begin(), rows.end());
        return rows;
    }
    std::vector<int> jumps(std::mt19937& random) const
    {
        std::vector<int> rows;
        std::uniform_int_distribution<int> row(0, model.rowCount() - 1);
        for (int i = 0; i < 300; ++i)
            rows.push_back(row(random));
        return rows;
    }

    TempDir dir;
    std::string path = dir.file("Notebin.DB");
    TableProbe probe{path};
    Table table;
    DataSource source{table};
    CursorTableModel model{source, {"Category", "Topic", "DelphiVersion", "TechnoteSource"}};
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(CursorTableModelTest, ShowsTheTablesRowsInOrderHoweverTheyAreRead)
{
    std::mt19937 random(14);
    expectRowsInOrder(forward(), "forward");
    expectRowsInOrder(backward(), "back, through pages read again");
    expectRowsInOrder(jumps(random), "jumps");
}

TEST_F(CursorTableModelTest, FollowsAnotherProgramsInsertsAndDeletesBetweenReads)
{
    std::mt19937 random(15);
    const char* const changes[] = {
        "INSERT INTO Notebin (Topic) VALUES ('ADDED AT THE END')",
        "DELETE FROM Notebin WHERE Id IN (1, 2, 64, 65, 4000)",
        "INSERT INTO Notebin (Id, Topic) VALUES (3, 'ADDED INTO A GAP')",
        "DELETE FROM Notebin WHERE Id > 4500",
        "UPDATE Notebin SET Topic = 'CHANGED ' || Id WHERE Id % 100 = 0",
        "INSERT INTO Notebin (Topic) SELECT 'COPY ' || Topic FROM Notebin WHERE Id < 300",
    };
    for (const char* change : changes) {
        SCOPED_TRACE(change);
        expectRowsInOrder(jumps(random), "before");
        ASSERT_EQ(probe.execute(change), "");
        table.refresh();
        expectRowsInOrder(forward(), "forward");
        expectRowsInOrder(jumps(random), "jumps");
        expectRowsInOrder(backward(), "back");
    }
}

}  // namespace
}  // namespace zorvane::test
