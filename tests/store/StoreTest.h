#pragma once

#include "Table.h"
#include "TableCreator.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

namespace zorvane::test {

// A temporary table file, and SQL run on it the way another program would:
// over a connection of its own, closed after each call.
class StoreTest : public ::testing::Test {
public:
    TempDir dir;
    std::string path = dir.file("Notebin.DB");

    void createTable(const std::string& ddl = notebin::TableCreator::createTableSql)
    {
        sql("PRAGMA journal_mode = WAL; " + ddl);
    }

    void sql(const std::string& statements) const
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        const int rc = sqlite3_exec(db, statements.c_str(), nullptr, nullptr, &error);
        const std::string message = error ? error : "";
        sqlite3_free(error);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << message << "\n" << statements;
    }

    // The first column of the first row as text; "<null>" for NULL, "<none>" without a row.
    std::string scalar(const std::string& query) const
    {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_stmt* statement = nullptr;
        std::string text = "<error>";
        if (sqlite3_prepare_v2(db, query.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
            if (sqlite3_step(statement) != SQLITE_ROW)
                text = "<none>";
            else if (sqlite3_column_type(statement, 0) == SQLITE_NULL)
                text = "<null>";
            else
                text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return text;
    }

    std::vector<std::string> column(const std::string& query) const
    {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_stmt* statement = nullptr;
        std::vector<std::string> values;
        sqlite3_prepare_v2(db, query.c_str(), -1, &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(statement, 0);
            values.push_back(text ? reinterpret_cast<const char*>(text) : "<null>");
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return values;
    }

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

    // Topics from the current record on, moving with Next until the cursor stops.
    static std::vector<std::string> topicsFromHere(RecordCursor& cursor)
    {
        std::vector<std::string> topics;
        if (cursor.recordCount() == 0)
            return topics;
        while (true) {
            topics.push_back(cursor.text("Topic"));
            const auto before = cursor.recordNumber();
            cursor.Next();
            if (cursor.recordNumber() == before)
                return topics;
        }
    }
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
