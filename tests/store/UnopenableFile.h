/*
 * Pairs ways of making an unusable table file with the exact message lines expected for each, so
 * that several tests can run over one list. A test takes a case from all(), calls make with a
 * path, opens that path with the code under test and compares the failure with linesFor() of the
 * same path. Most files are built by running SQL through TableProbe; the others are left out, made
 * as a folder or written byte by byte.
 */
#pragma once

#include "DeclaredTypes.h"
#include "TableProbe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace zorvane::test {

// A file the program cannot open as its technote table, and the lines of the
// failure it must report: what is wrong, the file, and what would set it right.
// The cursors and `notebin check` share these cases.
struct UnopenableFile {
    // Borrowed, not owned: the cases give string literals, which outlive them.
    const char* name;
    // Called before the table is opened. It may leave nothing at the path, as the Missing case
    // does.
    std::function<void(const std::string& path)> make;
    std::vector<std::string> lines;  // "%p" stands for the file's path

    std::vector<std::string> linesFor(const std::string& path) const
    {
        // Works on a copy, so the case keeps its "%p" and can be filled again for another path.
        auto filled = lines;
        for (auto& line : filled) {
            // Replaces the first "%p" of a line and does not look again, so a path that itself
            // contains "%p" stays as it is. With /tmp/a, "File: %p" becomes "File: /tmp/a".
            if (const auto at = line.find("%p"); at != std::string::npos)
                line.replace(at, 2, path);
        }
        return filled;
    }

    // Builds new cases on each call. The SQL ones expect a path without a table Notebin, since
    // their CREATE statements fail on a second run.
    static std::vector<UnopenableFile> all()
    {
        // The returned function holds its own copy of the statements, because it is called after
        // all() has returned. ASSERT_EQ needs a function returning void and leaves only that
        // function, so a failed setup is reported while the calling test goes on.
        const auto sql = [](std::string statements) {
            return [statements](const std::string& path) {
                ASSERT_EQ(TableProbe(path).execute(statements), "") << statements;
            };
        };
        const std::string needsTechnoteTable = "Zorvane needs a table Notebin with the fields Category, Topic, "
                                               "DelphiVersion, TechnoteSource and Technote.";
        // SQLite compares column names without regard to case, so the table declaring ROWID and
        // Oid expects this same lower-case text.
        const std::string rowidsHidden = "Columns named rowid, _rowid_ and oid hide the row ids of table Notebin";
        const std::string rowidsAdvice = "Rename one of them, or give the table an INTEGER PRIMARY KEY column.";
        // NotSqlite fills 4096 bytes, enough for a whole database header that does not match. Of
        // the widths, 2147483648 is one more than a signed 32-bit integer holds, while the
        // 23-digit one exceeds 64 bits too. WidthsOfNothing has two bad widths, -5 and 0, and
        // expects only the first to be reported.
        return {
            {"Missing", [](auto&) {}, {"The technote table does not exist", "File: %p", "Make one with notebin create."}},
            {"Directory",
             [](auto& path) { std::filesystem::create_directory(path); },
             {"The technote table is a folder, not a file", "File: %p",
              "Move the folder away and make the table with notebin create."}},
            {"NotSqlite",
             [](auto& path) { std::ofstream(path, std::ios::binary) << std::string(4096, 'x'); },
             {"The file is not an SQLite database", "File: %p", needsTechnoteTable}},
            {"NoNotebinTable", sql("CREATE TABLE Other (Topic TEXT)"),
             {"The file holds no table Notebin", "File: %p", needsTechnoteTable}},
            {"View",
             sql("CREATE TABLE T (Category, Topic, DelphiVersion, TechnoteSource, Technote);"
                 "CREATE VIEW Notebin AS SELECT * FROM T"),
             {"Notebin is a view or virtual table, not a table", "File: %p", needsTechnoteTable}},
            {"FieldMissing", sql("CREATE TABLE Notebin (Category, Topic, DelphiVersion, TechnoteSource)"),
             {"Table Notebin has no field Technote", "File: %p", needsTechnoteTable}},
            {"WithoutRowid",
             sql("CREATE TABLE Notebin (Category, Topic PRIMARY KEY, DelphiVersion, TechnoteSource, Technote) "
                 "WITHOUT ROWID"),
             {"Table Notebin is a WITHOUT ROWID table", "File: %p",
              "Zorvane needs a table with row ids, as notebin create makes."}},
            {"RowidNamesTaken",
             sql("CREATE TABLE Notebin (ROWID, _rowid_, Oid, Category, Topic, DelphiVersion, TechnoteSource, "
                 "Technote)"),
             {rowidsHidden, "File: %p", rowidsAdvice}},
            // Declared in the column with DESC, an INTEGER PRIMARY KEY is an ordinary column, not the row id.
            {"RowidNamesTakenAndADescendingIntegerKey",
             sql("CREATE TABLE Notebin (rowid, _rowid_, oid, Id INTEGER PRIMARY KEY DESC, Category, Topic, "
                 "DelphiVersion, TechnoteSource, Technote)"),
             {rowidsHidden, "File: %p", rowidsAdvice}},
            {"SchemaPageDamaged",
             [sql](auto& path) {
                 // The table has to exist first, so that the first page holds a schema entry to
                 // damage.
                 sql("CREATE TABLE Notebin (Category, Topic, DelphiVersion, TechnoteSource, Technote)")(path);
                 // The first page's header is whole; the table's entry after it is not.
                 std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
                 // An SQLite file begins with a 100-byte header. Writing from offset 100
                 // overwrites bytes 100 to 399 and leaves the file recognisable as a database,
                 // which sets this case apart from NotSqlite. Opening with both in and out keeps
                 // the rest of the file.
                 file.seekp(100);
                 file << std::string(300, '\xff');
             },
             {"database disk image is malformed", "File: %p", "The technote table cannot be opened."}},
            {"WidthBeyondAnyNumber",
             sql("CREATE TABLE Notebin (Category VARCHAR(99999999999999999999999), Topic, DelphiVersion, "
                 "TechnoteSource, Technote)"),
             {"The width of field Category cannot be read: VARCHAR(99999999999999999999999)", "File: %p",
              widthRule}},
            {"WidthBeyondTheLargest",
             sql("CREATE TABLE Notebin (Category, Topic CHAR(2147483648), DelphiVersion, TechnoteSource, Technote)"),
             {"The width of field Topic cannot be read: CHAR(2147483648)", "File: %p", widthRule}},
            // A width below 1 makes a field that could hold nothing: the first in order is named.
            {"WidthsOfNothing",
             sql("CREATE TABLE Notebin (Category VARCHAR(-5), Topic VARCHAR(0), DelphiVersion, TechnoteSource, "
                 "Technote)"),
             {"The width of field Category cannot be read: VARCHAR(-5)", "File: %p", widthRule}},
        };
    }
};

// GoogleTest finds this through the argument's namespace, so it must stay beside the struct.
// Without it a failing parameter would be printed as raw bytes.
inline void PrintTo(const UnopenableFile& value, std::ostream* out) { *out << value.name; }

}  // namespace zorvane::test
