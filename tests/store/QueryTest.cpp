#include "CursorTopics.h"
#include "DataSetError.h"
#include "EngineTable.h"
#include "Query.h"
#include "StoreTest.h"

namespace zorvane::test {
namespace {

// The result window's query over a table of the engine under test.
class QueryTest : public EngineTableTest<Engine> {
protected:
    void SetUp() override
    {
        EngineTableTest::SetUp();
        // Blank topics: NULL, and the empty text another tool may store.
        sql("INSERT INTO Notebin (Topic) VALUES (NULL), ('')");
    }
    std::vector<std::string> topics() const override
    {
        return {"ABC", "AXYZC", "IT'S; A: QUOTE \"X\"", " SPACED ", "BACK\\SLASH", "100%", "UNDER_SCORE",
                "ÉCOLE ÜBER", "日本語"};
    }

    std::vector<std::string> search(const std::string& text)
    {
        query.Close();
        query.setDatabaseName(engine->folder());
        query.setSearchText(text);
        query.Open();
        auto topics = topicsFromHere(query);
        EXPECT_EQ(query.recordCount(), static_cast<std::int64_t>(topics.size()));
        return topics;
    }

    using Topics = std::vector<std::string>;
    Query query;
};
ZORVANE_ENGINE_CASES(QueryTest);

TEST_P(QueryTest, FindsTopicsContainingTheTextAsLikeDoes)
{
    const std::pair<std::string, Topics> cases[] = {
        {"ABC", {"ABC"}},
        {"A_C", {"ABC"}},
        {"A%C", {"ABC", "AXYZC", " SPACED ", "BACK\\SLASH"}},
        {"a_c", {"ABC"}},
        {"'", {"IT'S; A: QUOTE \"X\""}},
        {"; A:", {"IT'S; A: QUOTE \"X\""}},
        {"\"X\"", {"IT'S; A: QUOTE \"X\""}},
        {"\\", {"BACK\\SLASH"}},
        {" SPACED ", {" SPACED "}},
        {"SPACED  ", {}},
        {"'; DROP TABLE Notebin; --", {}},
        {"ÜBER", {"ÉCOLE ÜBER"}},
        {"本", {"日本語"}},
        {"NOTHING", {}},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(search(text), expected);
    }
    EXPECT_EQ(scalar("SELECT count(*) FROM Notebin"), "11");
}

TEST_P(QueryTest, EmptyTextFindsEveryTechnoteWithATopic)
{
    EXPECT_EQ(search("").size(), 9u) << "a blank topic never matches";
    EXPECT_EQ(search("%").size(), 9u);
}

TEST_P(QueryTest, TextLongerThanAnyPatternFindsNothingWithoutError)
{
    EXPECT_EQ(search(std::string(Query::longestPattern, 'A')), Topics{});
    EXPECT_EQ(search(std::string(Query::longestPattern - 2, 'A')), Topics{}) << "the longest pattern SQLite takes";
}

TEST_P(QueryTest, EachSearchReplacesTheConditionCompletely)
{
    EXPECT_EQ(search("ABC"), Topics{"ABC"});
    EXPECT_EQ(search("AXY"), Topics{"AXYZC"});
}

TEST_P(QueryTest, ChangesPostedThroughTheQueryChangeTheTable)
{
    auto table = openTable();
    search("ABC");
    query.Edit();
    query.setText("Topic", "Mixed Case Topic");
    query.Post();
    EXPECT_EQ(query.text("Topic"), "Mixed Case Topic") << "a posted row stays in the result";
    EXPECT_EQ(query.recordCount(), 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM Notebin WHERE Topic = 'Mixed Case Topic'"), "1");
    table->refresh();
    EXPECT_EQ(table->text("Topic"), "Mixed Case Topic") << "the main cursor sees it at its next read";

    query.Insert();
    query.setText("TechnoteSource", "FROM THE QUERY");
    query.Post();
    EXPECT_EQ(query.recordCount(), 2) << "a row added through the query stays in it, topic or not";
    EXPECT_EQ(table->recordCount(), 12);
}

TEST_P(QueryTest, CloseDropsAnUnpostedChange)
{
    search("ABC");
    query.Edit();
    query.setText("Topic", "LOST");
    query.Close();
    EXPECT_EQ(scalar("SELECT count(*) FROM Notebin WHERE Topic = 'ABC'"), "1");
}

TEST_P(QueryTest, NamesItselfInFieldErrors)
{
    expectFailure<DataSetError>([&] { query.fieldByName("Topic"); }, "Query: Field 'Topic' not found");
    search("ABC");
    expectFailure<DataSetError>([&] { query.fieldByName("Nope"); }, "Query: Field 'Nope' not found");
    EXPECT_TRUE(query.requestLive());
}

}  // namespace
}  // namespace zorvane::test
