#include "TableLockout.h"

#include "ChildProcess.h"
#include "TempDir.h"
#include "ToolErrorText.h"

#include <gtest/gtest.h>


namespace zorvane::notebin {
namespace {

using test::ChildProcess;

std::string opening(const std::string& table)
{
    ChildProcess opener({TABLE_HOLDER_PATH, "sqlite", table, "SELECT count(*) FROM Notebin"});
    return opener.readLine();
}

TEST(TableLockoutTest, KeepsEveryOtherOpenerOutWhileItLivesAndNoLonger)
{
    test::TempDir dir;
    const auto table = dir.file("Notebin.DB");
    ASSERT_EQ(ChildProcess::run({NOTEBIN_PATH, "create", table}).exitCode, 0);
    {
        const TableLockout lockout(table);
        EXPECT_EQ(opening(table), "failed: database is locked");
        EXPECT_EQ(toolErrorText([&] { TableLockout second(table); }),
                  table + " is being read or written by another program, which holds SQLite's lock on it. Close "
                          "every program that has the table open, Zorvane too, and try again")
            << "a second restore waits for the first";
    }
    EXPECT_EQ(opening(table), "held");
}

}  // namespace
}  // namespace zorvane::notebin
