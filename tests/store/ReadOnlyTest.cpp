#include "ChildProcess.h"
#include "DataSetError.h"
#include "EngineError.h"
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
    void makeWritable(const std::string& target) const
    {
        fs::permissions(target, fs::perms::owner_write, fs::perm_options::add);
    }
    // Another program that keeps the table open: it opens the file while the
    // folder can take the side files.
    std::unique_ptr<ChildProcess> startWriter() const
    {
        makeWritable(dir.path().string());
        auto writer = std::make_unique<ChildProcess>(std::vector<std::string>{TABLE_WRITER_PATH, path});
        run(*writer, "SELECT count(*) FROM Notebin");
        makeReadOnly(dir.path().string());
        return writer;
    }
    static void run(ChildProcess& writer, const std::string& sql)
    {
        writer.writeLine(sql);
        ASSERT_EQ(writer.readLine(), "done") << sql;
    }
    // Another program opens the table, adds a technote and closes it again:
    // its side files come and go.
    void addTechnoteElsewhere(const std::string& topic) const
    {
        auto writer = startWriter();
        run(*writer, "INSERT INTO Notebin (Topic) VALUES ('" + topic + "')");
        makeWritable(dir.path().string());
        writer->closeInput();
        ASSERT_EQ(writer->wait(), 0);
        makeReadOnly(dir.path().string());
        ASSERT_FALSE(fs::exists(path + "-shm")) << "the last one out removes them";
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

// Another user's table that another program has open: its side files exist
// but may only be read. Its commits show as they come.
TEST_F(ReadOnlyTest, ATableAnotherProgramHasOpenShowsItsCommits)
{
    auto writer = startWriter();
    for (const auto& file : {path, path + "-wal", path + "-shm"})
        makeReadOnly(file);  // the writer keeps writing through what it opened
    auto table = openTable();
    EXPECT_EQ(table->recordCount(), 2);
    run(*writer, "INSERT INTO Notebin (Topic) VALUES ('C')");
    table->refresh();
    EXPECT_EQ(table->recordCount(), 3);
    run(*writer, "UPDATE Notebin SET Topic = 'A2' WHERE Topic = 'A'");
    table->refresh();
    EXPECT_EQ(table->text("Topic"), "A2");
    EXPECT_TRUE(table->readOnly());
    expectFailure<DataSetError>([&] { table->Edit(); }, readOnlyMessage);
}

// Nobody has the table open, so it is read without side files; once another
// program opens it, it is read as that program changes it.
TEST_F(ReadOnlyTest, ATableNobodyHadOpenShowsTheCommitsOfProgramsThatOpenItLater)
{
    ASSERT_FALSE(fs::exists(path + "-shm"));
    makeReadOnly(dir.path().string());
    auto table = openTable();
    EXPECT_EQ(table->recordCount(), 2);

    addTechnoteElsewhere("C");
    table->refresh();
    EXPECT_EQ(table->recordCount(), 3) << "a program that came and went";

    auto writer = startWriter();
    run(*writer, "INSERT INTO Notebin (Topic) VALUES ('D')");
    table->refresh();
    EXPECT_EQ(table->recordCount(), 4) << "a program that stays";
    run(*writer, "DELETE FROM Notebin WHERE Topic = 'A'");
    table->refresh();
    EXPECT_EQ(table->recordCount(), 3);
    EXPECT_EQ(table->text("Topic"), "B") << "the deleted first record gave way";
    expectFailure<DataSetError>([&] { table->Edit(); }, readOnlyMessage);
}

TEST_F(ReadOnlyTest, EditOnAnEmptyReadOnlyTableIsRefusedToo)
{
    sql("DELETE FROM Notebin");
    makeReadOnly(path);
    auto table = openTable();
    expectFailure<DataSetError>([&] { table->Edit(); }, readOnlyMessage);
    EXPECT_EQ(table->state(), CursorState::Browse);
}

// A table the user may not read at all: the file itself, or the folder it is in.
struct Unreadable {
    const char* name;
    bool folder;
};

void PrintTo(const Unreadable& value, std::ostream* out) { *out << value.name; }

class UnreadableTableTest : public ReadOnlyTest, public ::testing::WithParamInterface<Unreadable> {
protected:
    fs::path target() const { return GetParam().folder ? dir.path() : fs::path(path); }
    void TearDown() override { fs::permissions(target(), fs::perms::owner_all, fs::perm_options::add); }
};

TEST_P(UnreadableTableTest, IsReportedAsSuchAndTheCursorStaysClosed)
{
    fs::permissions(target(), GetParam().folder ? fs::perms::owner_exec : fs::perms::owner_read,
                    fs::perm_options::remove);
    Table table;
    table.setDatabaseName(dir.path().string() + "/");
    try {
        table.Open();
        FAIL() << "opened";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.lines(), (std::vector<std::string>{"The technote table may not be read", "File: " + path,
                                                       "You need permission to read the file and to enter its "
                                                       "folder."}));
    }
    EXPECT_EQ(table.state(), CursorState::Closed);
}

INSTANTIATE_TEST_SUITE_P(Targets, UnreadableTableTest,
                         ::testing::Values(Unreadable{"File", false}, Unreadable{"Folder", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zorvane::test

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return zorvane::test::runWithoutRoot([] { return RUN_ALL_TESTS(); });
}
