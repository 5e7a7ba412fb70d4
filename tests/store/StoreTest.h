#pragma once

#include "CursorTopics.h"
#include "Table.h"
#include "TableCreator.h"
#include "TableProbe.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zorvane::test {

// A temporary table file, and SQL run on it the way another program would.
class StoreTest : public ::testing::Test {
public:
    TempDir dir;
    std::string path = dir.file("Notebin.DB");
    TableProbe probe{path};

    void createTable(const std::string& ddl = notebin::TableCreator::createTableSql)
    {
        sql("PRAGMA journal_mode = WAL; " + ddl);
    }

    void sql(const std::string& statements) const { ASSERT_EQ(probe.execute(statements), "") << statements; }
    std::string scalar(const std::string& query) const { return probe.scalar(query); }
    std::vector<std::string> column(const std::string& query) const { return probe.column(query); }

    void addTechnotes(const std::vector<std::string>& topics)
    {
        for (const auto& topic : topics)
            sql("INSERT INTO Notebin (Category, Topic, DelphiVersion, TechnoteSource, Technote) VALUES "
                "('GENERAL', '" + topic + "', '2.0', 'TEAM', 'Body of " + topic + "')");
    }

    std::unique_ptr<Table> openTable() const
    {
        auto table = std::make_unique<Table>();
        table->setDatabaseName(dir.path().string() + "/");
        table->Open();
        return table;
    }
};

// Table Notebin holding the technotes A, B and C, open in `table`.
class ThreeTechnotesTest : public StoreTest {
protected:
    void SetUp() override
    {
        createTable();
        addTechnotes({"A", "B", "C"});
        table = openTable();
    }
    std::unique_ptr<Table> table;
};

// Expects `action` to throw an exception of type E whose message is exactly `message`.
template <class E, class Action>
void expectFailure(Action&& action, const std::string& message)
{
    try {
        action();
        ADD_FAILURE() << "no failure; expected: " << message;
    } catch (const E& e) {
        EXPECT_EQ(e.what(), message);
    }
}

}  // namespace zorvane::test
