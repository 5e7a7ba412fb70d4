#include "DataSetError.h"
#include "StoreTest.h"
#include "WithoutRoot.h"

#include <filesystem>
#include <unistd.h>

namespace zorvane::test {
namespace {

namespace fs = std::filesystem;
constexpr const char* readOnlyMessage = "Cannot modify a read-only dataset";

class ReadOnlyTest : public StoreTest {
protected:
    void SetUp() override
    {
        ASSERT_NE(::geteuid(), 0u) << "file permissions do not bind root";
        createTable();
        addTechnotes({"A", "B"});
    }
    void makeReadOnly(const std::string& target) const
    {
        fs::permissions(target, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }
    void expectEveryChangeRefused(Table& table) const
    {
        EXPECT_TRUE(table.readOnly());
        expectFailure<DataSetError>([&] { table.Edit(); }, readOnlyMessage);
        EXPECT_EQ(table.state(), CursorState::Browse);
        expectFailure<DataSetError>([&] { table.Insert(); }, readOnlyMessage);
        EXPECT_EQ(table.state(), CursorState::Browse);
        expectFailure<DataSetError>([&] { table.Delete(); }, readOnlyMessage);
        EXPECT_EQ(table.recordCount(), 2);
    }
};

TEST_F(ReadOnlyTest, AFileThatCanOnlyBeReadOpensForReading)
{
    makeReadOnly(path);
    auto table = openTable();
    EXPECT_EQ(table->text("Topic"), "A");
    table->Next();
    EXPECT_EQ(table->text("Topic"), "B");
    expectEveryChangeRefused(*table);
}

TEST_F(ReadOnlyTest, ATableInAFolderThatCannotBeWrittenOpensForReading)
{
    // WAL needs side files beside the table; without them it is read unchanged.
    ASSERT_FALSE(fs::exists(path + "-wal"));
    makeReadOnly(dir.path().string());
    auto table = openTable();
    EXPECT_EQ(table->recordCount(), 2);
    EXPECT_EQ(table->text("Topic"), "A");
    expectEveryChangeRefused(*table);
}

TEST_F(ReadOnlyTest, EditOnAnEmptyReadOnlyTableIsRefusedToo)
{
    sql("DELETE FROM Notebin");
    makeReadOnly(path);
    auto table = openTable();
    expectFailure<DataSetError>([&] { table->Edit(); }, readOnlyMessage);
    EXPECT_EQ(table->state(), CursorState::Browse);
}

}  // namespace
}  // namespace zorvane::test

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return zorvane::test::runWithoutRoot([] { return RUN_ALL_TESTS(); });
}
