/*
 * Tests the layer over SQLite: connections, statements, transactions and the statements a table
 * file lends out. The fixture makes a small table, Kept, whose Value column refuses NULL, which
 * gives the failure test a constraint to break. connect opens a new connection at each call, so
 * two calls give two writers that can get in each other's way. Failures are checked down to their
 * lines of text and SQLite's code.
 */
#include "Connection.h"
#include "EngineError.h"
#include "Statement.h"
#include "StoreTest.h"
#include "TableFile.h"
#include "Transaction.h"

#include <sqlite3.h>

#include <functional>

namespace zorvane::test {
namespace {

// A connection to a file of one small table, with "File: <path>" as its context.
class StatementTest : public StoreTest {
protected:
    void SetUp() override { sql("CREATE TABLE Kept (Id INTEGER PRIMARY KEY, Value NOT NULL)"); }

    Connection connect() const { return Connection(path, SQLITE_OPEN_READWRITE, fileContext(path)); }
};

TEST_F(StatementTest, EngineFailuresCarrySqlitesTextItsCodeAndTheFile)
{
    struct Case {
        const char* name;
        std::function<void(Connection&)> action;
        std::string text;
        int code;
    };
    // One failure for each stage of a statement's life. The binding case sets parameter 2 of a
    // statement that has one.
    const Case cases[] = {
        {"preparing", [](Connection& c) { Statement(c, "SELECT * FROM Missing"); }, "no such table: Missing",
         SQLITE_ERROR},
        {"stepping", [](Connection& c) { Statement(c, "INSERT INTO Kept (Value) VALUES (NULL)").run(); },
         "NOT NULL constraint failed: Kept.Value", SQLITE_CONSTRAINT_NOTNULL},
        {"binding", [](Connection& c) { Statement(c, "SELECT ?").bind(2, std::int64_t{1}); },
         "column index out of range", SQLITE_RANGE},
        {"executing", [](Connection& c) { c.execute("DROP TABLE Missing"); }, "no such table: Missing",
         SQLITE_ERROR},
    };
    // The cases share this connection, so a failure must also leave it fit for the next case.
    auto connection = connect();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.action(connection);
            ADD_FAILURE() << "no failure";
        } catch (const EngineError& e) {
            EXPECT_EQ(e.lines(), (std::vector<std::string>{c.text, "File: " + path}));
            EXPECT_EQ(e.code(), c.code);
            EXPECT_TRUE(e.fromEngine());
        }
    }
}

TEST_F(StatementTest, AFileThatCannotBeOpenedIsNamed)
{
    const auto missing = dir.file("missing/Notebin.DB");
    try {
        Connection(missing, SQLITE_OPEN_READWRITE, fileContext(missing));
        ADD_FAILURE() << "opened";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.lines(), (std::vector<std::string>{"unable to open database file", "File: " + missing}));
        // The code may be an extended one; its low byte holds the primary code.
        EXPECT_EQ(e.code() & 0xff, SQLITE_CANTOPEN);
    }
}

TEST_F(StatementTest, ValuesComeBackInTheirStorageClass)
{
    // Values that a careless round trip would change. The integer is one beyond 2^53, so a detour
    // through a double would end in 992 instead of 993. The zero byte would cut "a\0b" to "a" as a
    // C string. Empty text and an empty blob must stay distinct from NULL and from each other.
    const FieldValue values[] = {
        std::monostate{},
        std::int64_t{-9'007'199'254'740'993},
        0.1,
        std::string(),
        std::string("a\0b", 3),
        std::string("\xff\xfe not UTF-8"),
        Blob{},
        Blob{std::string("\0\1\2", 3)},
        Blob{std::string(100'000, 'x')},
    };
    auto connection = connect();
    Statement insert(connection, "INSERT INTO Kept (Id, Value) VALUES (?, ?)");
    for (std::size_t i = 0; i < std::size(values); ++i) {
        insert.bindAll({std::int64_t(i), values[i]});
        // NULL breaks the table's rule: stored apart, in a table without it.
        if (std::holds_alternative<std::monostate>(values[i]))
            continue;
        insert.run();
    }
    Statement read(connection, "SELECT Value, typeof(Value) FROM Kept WHERE Id = ?");
    // ?1 names the first parameter again, so one bound value fills both columns. No table is
    // involved, so NULL can make the trip here too.
    Statement echo(connection, "SELECT ?, typeof(?1)");
    for (std::size_t i = 0; i < std::size(values); ++i) {
        SCOPED_TRACE(i);
        echo.bindAll({values[i]});
        ASSERT_TRUE(echo.step());
        EXPECT_EQ(echo.value(0), values[i]);
        if (std::holds_alternative<std::monostate>(values[i])) {
            EXPECT_TRUE(echo.isNull(0));
            continue;
        }
        read.bindAll({std::int64_t(i)});
        ASSERT_TRUE(read.step());
        EXPECT_EQ(read.value(0), values[i]);
        EXPECT_EQ(read.text(1), echo.text(1));
        // Id is the primary key, so there is no second row to find.
        EXPECT_FALSE(read.step());
    }
}

TEST_F(StatementTest, ATransactionNotCommittedIsRolledBack)
{
    auto connection = connect();
    {
        // Left without a commit, so the end of the block undoes the insert. The same connection
        // must then be able to begin again.
        Transaction transaction(connection);
        connection.execute("INSERT INTO Kept (Value) VALUES ('dropped')");
    }
    {
        Transaction transaction(connection);
        connection.execute("INSERT INTO Kept (Value) VALUES ('kept')");
        transaction.commit();
    }
    EXPECT_EQ(column("SELECT Value FROM Kept"), (std::vector<std::string>{"kept"}));
}

TEST_F(StatementTest, AWriteTransactionFailsAtOnceOnAnotherWriter)
{
    auto connection = connect();
    auto other = connect();
    // Writes nothing, yet the next Transaction fails with SQLITE_BUSY as it is made: the write
    // lock is taken at the start, not at the first write.
    Transaction held(other);
    try {
        Transaction transaction(connection);
        ADD_FAILURE() << "both write";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.code(), SQLITE_BUSY);
    }
}

TEST_F(StatementTest, AHeldStatementIsNeverResetByAnotherCaller)
{
    createTable();
    addTechnotes({"A", "B", "C"});
    auto file = TableFile::open(path);
    const std::string topics = "SELECT Topic FROM Notebin ORDER BY Id";
    auto first = file->statement(topics);
    ASSERT_TRUE(first->step());
    EXPECT_EQ(first->value(0), FieldValue(std::string("A")));
    {
        // Asks for the same text while first is still in the middle of its rows. If both shared
        // one statement, this step would give B, or a reset would send first back to A.
        auto second = file->statement(topics);
        ASSERT_TRUE(second->step());
        EXPECT_EQ(second->value(0), FieldValue(std::string("A")));
    }
    ASSERT_TRUE(first->step());
    EXPECT_EQ(first->value(0), FieldValue(std::string("B")));
}

}  // namespace
}  // namespace zorvane::test
