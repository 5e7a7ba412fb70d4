#include "Connection.h"
#include "TableCreator.h"
#include "TableIndexBuilder.h"
#include "TempDir.h"

#include <sqlite3.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace zorvane::notebin {
namespace {

TEST(TableIndexBuilderTest, TellsHowManyOfTheChangesAreDone)
{
    const test::TempDir dir;
    Connection database(dir.file("Notebin.DB"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, {});
    database.execute(TableCreator::createTableSql);
    database.execute("CREATE INDEX NotebinByTopic ON Notebin (Topic)");
    std::vector<std::pair<std::size_t, std::size_t>> told;
    const auto tell = [&](std::size_t done, std::size_t total) { told.emplace_back(done, total); };
    const auto changes = TableIndexBuilder::update(database, true, tell);
    EXPECT_EQ(changes.added, (std::vector<std::string>{"NotebinTopics", "NotebinById"}));
    EXPECT_TRUE(changes.renewed.empty() && changes.removed.empty() && changes.leftAsTheyAre.empty());
    EXPECT_EQ(told, (std::vector<std::pair<std::size_t, std::size_t>>{{1, 2}, {2, 2}}));
    told.clear();
    EXPECT_EQ(TableIndexBuilder::update(database, true, tell).added, std::vector<std::string>{});
    EXPECT_TRUE(told.empty());
}

}  // namespace
}  // namespace zorvane::notebin
