#pragma once

#include "EngineTable.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <tuple>

namespace zorvane::test {

// A table that declares an order, and the same rows ordered by the engine's
// own ORDER BY, the oracle. Without `ddl`, the table as notebin makes it,
// on every engine; with it, a table SQLite's declaration makes.
struct OrderCase {
    const char* name;
    const char* ddl;
    const char* oracle;
};

inline void PrintTo(const OrderCase& value, std::ostream* out) { *out << value.name; }

class RecordOrderTest : public EngineTableTest<std::tuple<Engine, OrderCase>> {
protected:
    const OrderCase& order() const { return std::get<1>(GetParam()); }
    std::vector<std::string> topics() const override { return {}; }

    void SetUp() override
    {
        EngineTableTest::SetUp();
        if (order().ddl)
            sql(std::string("DROP TABLE Notebin; ") + order().ddl);
        // The ids go to the key column of notebin's table, to the row id of a declared one.
        const std::string key = order().ddl ? "rowid" : "Id";
        // Row ids out of topic order, repeated categories and blank ones.
        const char* rows[][2] = {{"7", "'DB'"},  {"3", "NULL"}, {"9", "'AB'"}, {"1", "'DB'"},
                                 {"5", "NULL"}, {"8", "'CC'"}, {"2", "'AB'"}, {"4", "'ZZ'"}};
        const char* names[] = {"MANGO", "APPLE", "KIWI", "BANANA", "CHERRY", "FIG", "PEAR", "DATE"};
        for (std::size_t i = 0; i < std::size(rows); ++i)
            sql("INSERT INTO Notebin (" + key + ", Category, Topic, DelphiVersion, TechnoteSource, Technote) "
                "VALUES (" + rows[i][0] + ", " + rows[i][1] + ", '" + names[i] + "', '1.0', 'S', 'B')");
        engine->idsWritten();
    }

    // Writes the record being inserted or edited, which then stays current at its place in the order.
    void postLemonAndExpectItsPlace(Table& table) const
    {
        table.setText("Category", "MM");
        table.setText("Topic", "LEMON");
        table.Post();
        const auto expected = column(order().oracle);
        const auto place = std::find(expected.begin(), expected.end(), "LEMON") - expected.begin();
        EXPECT_EQ(table.text("Topic"), "LEMON");
        EXPECT_EQ(table.recordNumber(), place + 1);
    }
};

}  // namespace zorvane::test
