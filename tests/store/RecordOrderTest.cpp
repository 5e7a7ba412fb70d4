#include "StoreTest.h"

namespace zorvane::test {
namespace {

// Each table declares an order; SQLite's own ORDER BY over the same rows is the oracle.
struct OrderCase {
    const char* name;
    const char* ddl;
    const char* oracle;
};

void PrintTo(const OrderCase& value, std::ostream* out) { *out << value.name; }


class RecordOrderTest : public StoreTest, public ::testing::WithParamInterface<OrderCase> {
protected:
    // Writes the record being inserted or edited, which then stays current at its place in the order.
    void postLemonAndExpectItsPlace(Table& table) const
    {
        table.setText("Category", "MM");
        table.setText("Topic", "LEMON");
        table.Post();
        const auto expected = column(GetParam().oracle);
        const auto place = std::find(expected.begin(), expected.end(), "LEMON") - expected.begin();
        EXPECT_EQ(table.text("Topic"), "LEMON");
        EXPECT_EQ(table.recordNumber(), place + 1);
    }

    void SetUp() override
    {
        createTable(GetParam().ddl);
        // Row ids out of topic order, repeated categories and blank ones.
        const char* rows[][2] = {{"7", "'DB'"},  {"3", "NULL"}, {"9", "'AB'"}, {"1", "'DB'"},
                                 {"5", "NULL"}, {"8", "'CC'"}, {"2", "'AB'"}, {"4", "'ZZ'"}};
        const char* topics[] = {"MANGO", "APPLE", "KIWI", "BANANA", "CHERRY", "FIG", "PEAR", "DATE"};
        for (std::size_t i = 0; i < std::size(rows); ++i)
            sql(std::string("INSERT INTO Notebin (rowid, Category, Topic, DelphiVersion, TechnoteSource, Technote) "
                            "VALUES (") +
                rows[i][0] + ", " + rows[i][1] + ", '" + topics[i] + "', '1.0', 'S', 'B')");
    }
};

TEST_P(RecordOrderTest, CursorWalksInTheTablesOrderBothWays)
{
    const auto expected = column(GetParam().oracle);
    auto table = openTable();
    EXPECT_EQ(topicsFromHere(*table), expected);

    std::vector<std::string> backwards;
    table->Last();
    for (auto n = table->recordCount(); n >= 1; --n) {
        EXPECT_EQ(table->recordNumber(), n);
        backwards.insert(backwards.begin(), table->text("Topic"));
        table->Prior();
    }
    EXPECT_EQ(backwards, expected);
}

TEST_P(RecordOrderTest, RecordNumbersArePositionsInTheOrder)
{
    const auto expected = column(GetParam().oracle);
    auto table = openTable();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        table->First();
        table->MoveBy(static_cast<std::int64_t>(i));
        ASSERT_EQ(table->text("Topic"), expected[i]);
        // A change by another program makes the cursor count the position afresh.
        sql("UPDATE Notebin SET Technote = Technote || '.'");
        EXPECT_EQ(table->recordNumber(), static_cast<std::int64_t>(i) + 1) << expected[i];
    }
}

TEST_P(RecordOrderTest, RowWindowsFollowTheOrder)
{
    const auto expected = column(GetParam().oracle);
    auto table = openTable();
    auto firstThree = table->rows(std::nullopt, Direction::Forward, 3);
    ASSERT_EQ(firstThree.size(), 3u);
    auto rest = table->rows(firstThree.back().key, Direction::Forward, 100);
    std::vector<std::string> topics;
    for (const auto& rows : {firstThree, rest}) {
        for (const auto& record : rows)
            topics.push_back(valueText(record.values[1]));
    }
    EXPECT_EQ(topics, expected);
    const auto middle = table->rowsFrom(3, 2);
    ASSERT_EQ(middle.size(), 2u);
    EXPECT_EQ(valueText(middle[0].values[1]), expected[2]);
    EXPECT_EQ(valueText(middle[1].values[1]), expected[3]);
    auto lastTwo = table->rows(std::nullopt, Direction::Backward, 2);
    ASSERT_EQ(lastTwo.size(), 2u);
    EXPECT_EQ(valueText(lastTwo[0].values[1]), expected.back());
    EXPECT_EQ(valueText(lastTwo[1].values[1]), expected[expected.size() - 2]);
}

TEST_P(RecordOrderTest, RowWindowsHoldOnlyTheFieldsAskedFor)
{
    const auto expected = column(GetParam().oracle);
    auto table = openTable();
    const std::vector<std::size_t> topicOnly = {1};
    std::vector<Record> rows = table->rowsFrom(1, 3, topicOnly);
    ASSERT_EQ(rows.size(), 3u);
    const auto more = table->rows(rows.back().key, Direction::Forward, 100, topicOnly);
    rows.insert(rows.end(), more.begin(), more.end());
    std::vector<std::string> topics;
    for (const auto& record : rows) {
        topics.push_back(valueText(record.values[1]));
        EXPECT_EQ(record.values[0], FieldValue{}) << "the category was not asked for";
        EXPECT_EQ(record.values[4], FieldValue{}) << "nor the body";
    }
    EXPECT_EQ(topics, expected);
    for (const auto& record : table->rowsFrom(static_cast<std::int64_t>(expected.size()), 5, topicOnly))
        EXPECT_EQ(valueText(record.values[1]), expected.back());
}

TEST_P(RecordOrderTest, PostedRecordStaysCurrentAtItsNewPlace)
{
    auto table = openTable();
    table->Insert();
    postLemonAndExpectItsPlace(*table);
}

TEST_P(RecordOrderTest, AnEditedRecordHasTheNumberOfItsNewPlace)
{
    auto table = openTable();
    table->First();
    EXPECT_EQ(table->recordNumber(), 1);
    table->Edit();
    postLemonAndExpectItsPlace(*table);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, RecordOrderTest,
    ::testing::Values(
        OrderCase{"RowidWithoutKey", "CREATE TABLE Notebin (Category, Topic, DelphiVersion, TechnoteSource, Technote)",
                  "SELECT Topic FROM Notebin ORDER BY rowid"},
        OrderCase{"IntegerKey",
                  "CREATE TABLE Notebin (Id INTEGER PRIMARY KEY, Category, Topic, DelphiVersion, TechnoteSource, "
                  "Technote)",
                  "SELECT Topic FROM Notebin ORDER BY Id"},
        // Columns take every name of the row id: the key, its alias, is the only way to the rows.
        OrderCase{"IntegerKeyAndRowidNamesTaken",
                  "CREATE TABLE Notebin (Id INTEGER PRIMARY KEY, Category, Topic, DelphiVersion, TechnoteSource, "
                  "Technote, rowid, _rowid_, oid)",
                  "SELECT Topic FROM Notebin ORDER BY Id"},
        // Declared in the column with DESC, an INTEGER PRIMARY KEY is no alias of the row id and may be blank.
        OrderCase{"IntegerKeyDeclaredDescending",
                  "CREATE TABLE Notebin (Category, Topic, DelphiVersion, TechnoteSource, Technote, "
                  "Id INTEGER PRIMARY KEY DESC)",
                  "SELECT Topic FROM Notebin ORDER BY Id DESC, rowid"},
        OrderCase{"TextKey",
                  "CREATE TABLE Notebin (Category, Topic VARCHAR(128) PRIMARY KEY, DelphiVersion, TechnoteSource, "
                  "Technote)",
                  "SELECT Topic FROM Notebin ORDER BY Topic"},
        OrderCase{"CompositeKeyWithBlanks",
                  "CREATE TABLE Notebin (Category, Topic, DelphiVersion, TechnoteSource, Technote, "
                  "PRIMARY KEY (Category, Topic))",
                  "SELECT Topic FROM Notebin ORDER BY Category, Topic"},
        OrderCase{"DescendingKey",
                  "CREATE TABLE Notebin (Category, Topic, DelphiVersion, TechnoteSource, Technote, "
                  "PRIMARY KEY (Category DESC, Topic))",
                  "SELECT Topic FROM Notebin ORDER BY Category DESC, Topic"},
        OrderCase{"CaseBlindKey",
                  "CREATE TABLE Notebin (Category, Topic COLLATE NOCASE PRIMARY KEY, DelphiVersion, "
                  "TechnoteSource, Technote)",
                  "SELECT Topic FROM Notebin ORDER BY Topic COLLATE NOCASE"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zorvane::test
