#include "NotebinAdditions.h"
#include "StoreTest.h"
#include "TableFile.h"

namespace zorvane::test {
namespace {

class TableIndexesTest : public StoreTest {};

TEST_F(TableIndexesTest, FindTheRowidIndexAndTheNarrowestIndexHoldingColumns)
{
    createTable();
    sql("CREATE INDEX ByBody ON Notebin (Technote);"
        "CREATE INDEX ByTopic ON Notebin (Topic);"
        "CREATE INDEX ByVersionAndTopic ON Notebin (DelphiVersion, Topic);"
        "CREATE INDEX ByCategory ON Notebin (Category);"
        "CREATE INDEX ByVersion ON Notebin (DelphiVersion) WHERE DelphiVersion IS NOT NULL;"
        "CREATE INDEX ByUpperTopic ON Notebin (upper(Topic));"
        "CREATE INDEX ById ON Notebin (Id, Category);");
    const auto file = TableFile::open(path);
    const auto& indexes = file->indexes();
    EXPECT_EQ(indexes.rowidIndex(), "\"ById\"");
    const std::pair<std::vector<std::string_view>, std::optional<std::string>> cases[] = {
        {{}, "\"ByCategory\""},
        {{"Topic"}, "\"ByTopic\""},
        {{"topic"}, "\"ByTopic\""},
        {{"DelphiVersion"}, "\"ByVersionAndTopic\""},  // the partial index lacks rows
        {{"Topic", "DelphiVersion"}, "\"ByVersionAndTopic\""},
        {{"Technote"}, "\"ByBody\""},
        {{"TechnoteSource"}, std::nullopt},
    };
    for (const auto& [columns, index] : cases)
        EXPECT_EQ(indexes.narrowestHolding(columns), index) << ::testing::PrintToString(columns);
}

TEST_F(TableIndexesTest, ATableWithoutIndexesHasNone)
{
    createTable();
    const auto file = TableFile::open(path);
    EXPECT_EQ(file->indexes().rowidIndex(), std::nullopt);
    EXPECT_EQ(file->indexes().narrowestHolding({}), std::nullopt);
    EXPECT_FALSE(file->hasTopicSearchIndex());
}

TEST_F(TableIndexesTest, TheSearchIndexCountsOnlyWhenItAndItsTriggersAreAsNotebinMakesThem)
{
    const std::pair<std::string, bool> cases[] = {
        {"", true},
        {"DROP TRIGGER NotebinTopicsDelete", false},
        {"DROP TRIGGER NotebinTopicsUpdate; CREATE TRIGGER NotebinTopicsUpdate AFTER UPDATE OF Topic ON Notebin "
         "BEGIN SELECT 1; END",
         false},
        // An earlier notebin's, which misses a row id changed by SET rowid.
        {"DROP TRIGGER NotebinTopicsUpdate; " +
             NotebinAdditions::searchIndex().earlier.front().triggerSql[2],
         false},
    };
    for (const auto& [change, trusted] : cases) {
        SCOPED_TRACE(change);
        std::filesystem::remove(path);
        notebin::TableCreator::create(path, std::vector<notebin::Technote>{});
        sql(change);
        EXPECT_EQ(TableFile::open(path)->hasTopicSearchIndex(), trusted);
    }
}

}  // namespace
}  // namespace zorvane::test
