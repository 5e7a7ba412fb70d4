#include "RecordOrderTest.h"

namespace zorvane::test {

// Tables of other SQLite tools, keyed and ordered as they declare: a
// server's table is always notebin's, ordered by its id.
INSTANTIATE_TEST_SUITE_P(
    Declared, RecordOrderTest,
    ::testing::Combine(
        ::testing::Values(Engine{"File", fileTable}),
        ::testing::Values(
            OrderCase{"RowidWithoutKey",
                      "CREATE TABLE Notebin (Category, Topic, DelphiVersion, TechnoteSource, Technote)",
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
                      "SELECT Topic FROM Notebin ORDER BY Topic COLLATE NOCASE"})),
    EngineAndCaseName());

}  // namespace zorvane::test
