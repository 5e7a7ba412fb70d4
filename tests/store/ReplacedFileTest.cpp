#include "EngineError.h"
#include "Query.h"
#include "StoreTest.h"

#include <filesystem>

namespace zorvane::test {
namespace {

// The table file replaced while cursors have it open: another file renamed
// over it (a backup put back, a table made elsewhere moved in), or the file
// moved away. The cursors go over to the file at the path, and the log of
// the replaced file is never applied to the new one.
class ReplacedFileTest : public ThreeTechnotesTest {
protected:
    std::string other = dir.file("Other.DB");

    // Another table file with the same fields, holding these topics.
    void makeOther(const std::vector<std::string>& topics, const std::string& ddl = notebin::TableCreator::createTableSql)
    {
        TableProbe probe(other);
        ASSERT_EQ(probe.execute("PRAGMA journal_mode = WAL; " + ddl), "");
        for (const auto& topic : topics)
            ASSERT_EQ(probe.execute("INSERT INTO Notebin (Topic, Technote) VALUES ('" + topic + "', 'theirs')"), "");
    }
    void renameOverTable(const std::string& from) { std::filesystem::rename(from, path); }

    std::string replacedMessage() const
    {
        return "The technote table was replaced by another file since it was read\nFile: " + path +
               "\nWhat you typed is still in the boxes: Save stores it in the table now in its place, and Escape "
               "in the grid drops it.";
    }
};

TEST_F(ReplacedFileTest, BrowsingGoesOverToTheFileRenamedOverTheTable)
{
    // Saved through the cursor, so that the replaced file's log holds it.
    table->Edit();
    table->setText("Topic", "SAVED IN THE OLD FILE");
    table->Post();
    makeOther({"X", "Y"});
    renameOverTable(other);

    table->refresh();
    EXPECT_EQ(table->recordCount(), 2);
    EXPECT_EQ(table->text("Topic"), "X");
    EXPECT_EQ(topicsFromHere(*table), (std::vector<std::string>{"X", "Y"}));

    table->Edit();
    table->setText("Topic", "Y2");
    table->Post();
    const TableProbe atPath(path);
    EXPECT_EQ(atPath.scalar("SELECT group_concat(Topic, ',') FROM Notebin"), "X,Y2")
        << "the save went into the file at the path, and nothing of the old file's log came with it";
    EXPECT_EQ(atPath.scalar("PRAGMA integrity_check"), "ok");
}

TEST_F(ReplacedFileTest, AnEditInProgressIsToldAndKeptThenSavedIntoTheFileInItsPlace)
{
    for (const bool ticked : {true, false}) {
        SCOPED_TRACE(ticked ? "told at the tick" : "told at the save");
        // A backup of the table as it is, put back while a technote is being edited.
        const auto backup = dir.file("Backup.DB");
        sql("VACUUM INTO '" + backup + "'");
        table->Edit();
        table->setText("Technote", ticked ? "mine" : "mine again");
        renameOverTable(backup);
        if (ticked)
            expectFailure<EngineError>([&] { table->refresh(); }, replacedMessage());
        else
            expectFailure<EngineError>([&] { table->Post(); }, replacedMessage());
        EXPECT_EQ(table->state(), CursorState::Edit);
        EXPECT_EQ(table->text("Technote"), ticked ? "mine" : "mine again") << "the typed text stays";
        EXPECT_EQ(TableProbe(path).scalar("SELECT Technote FROM Notebin WHERE Topic = 'A'"),
                  ticked ? "Body of A" : "mine")
            << "nothing was stored without a word";

        table->Post();  // the user, told, saves
        EXPECT_EQ(TableProbe(path).scalar("SELECT Technote FROM Notebin WHERE Topic = 'A'"),
                  ticked ? "mine" : "mine again");
    }
}

TEST_F(ReplacedFileTest, AnEditOfARecordTheNewFileHoldsOtherwiseIsRefusedAsAChangedOne)
{
    table->Edit();
    table->setText("Technote", "mine");
    makeOther({"X"});
    renameOverTable(other);
    expectFailure<EngineError>([&] { table->refresh(); }, replacedMessage());
    try {
        table->Post();
        ADD_FAILURE() << "stored over another record";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.lines().front(), "The record was changed by another program since it was read");
    }
    table->Cancel();
    EXPECT_EQ(table->text("Topic"), "X");
    EXPECT_EQ(TableProbe(path).scalar("SELECT group_concat(Technote) FROM Notebin"), "theirs");
}

TEST_F(ReplacedFileTest, ATableMovedAwayIsMissedUntilAFileIsBackAtThePath)
{
    const auto moved = dir.file("Moved.DB");
    std::filesystem::rename(path, moved);
    const auto missing = "The technote table does not exist\nFile: " + path + "\nMake one with notebin create.";
    expectFailure<EngineError>([&] { table->refresh(); }, missing);
    expectFailure<EngineError>([&] { table->Next(); }, missing);
    EXPECT_EQ(table->state(), CursorState::Browse);

    makeOther({"X", "Y", "Z", "W"});
    renameOverTable(other);
    table->refresh();
    EXPECT_EQ(table->recordCount(), 4);
    EXPECT_EQ(TableProbe(moved).scalar("SELECT count(*) FROM Notebin"), "3") << "the moved file is left alone";
}

// A search opened right after the rename, before any tick: the main cursor
// lets go of the replaced file first, so the two never read two files
// through one set of side files.
TEST_F(ReplacedFileTest, ASearchAndTheMainCursorBothReadTheNewFile)
{
    table->Edit();
    table->setText("Topic", "A IN THE OLD FILE");
    table->Post();
    Query query;
    query.setDatabaseName(dir.path().string() + "/");
    query.setSearchText("A");
    query.Open();
    EXPECT_EQ(query.recordCount(), 1);

    makeOther({"ALPHA", "BETA", "GAMMA"});
    renameOverTable(other);
    Query search;
    search.setDatabaseName(dir.path().string() + "/");
    search.setSearchText("A");
    search.Open();
    EXPECT_EQ(search.recordCount(), 3);
    query.refresh();
    EXPECT_EQ(query.recordCount(), 3) << "a search open before the rename reads the new file too";
    table->refresh();
    EXPECT_EQ(table->recordCount(), 3);
    EXPECT_EQ(table->text("Topic"), "ALPHA");
    EXPECT_EQ(TableProbe(path).scalar("PRAGMA integrity_check"), "ok");
}

TEST_F(ReplacedFileTest, ATableOfOtherFieldsIsNotTakenForTheOneOpen)
{
    makeOther({"X"}, "CREATE TABLE Notebin (Id INTEGER PRIMARY KEY, Category VARCHAR(9), Topic VARCHAR(9), "
                     "DelphiVersion VARCHAR(9), TechnoteSource VARCHAR(9), Technote TEXT)");
    renameOverTable(other);
    expectFailure<EngineError>([&] { table->refresh(); },
                               "The technote table was replaced by a table of other fields\nFile: " + path +
                                   "\nClose Zorvane and start it again.");
}

}  // namespace
}  // namespace zorvane::test
