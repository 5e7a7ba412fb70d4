// The table's files are SQLite's and the record-lock code's alone: a single
// open and close of one of them elsewhere in the process drops SQLite's locks.
#include "ChildProcess.h"
#include "ForeignOpens.h"
#include "MainWindowFixture.h"
#include "ModalWatcher.h"
#include "RecordCursor.h"
#include "TechnoteSaveDialog.h"

#include <QFile>
#include <QFileSystemModel>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <fstream>

namespace zorvane::test {
namespace {

namespace fs = std::filesystem;

constexpr int gatherTimeoutMs = 20000;

class TableFilesTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        createTable(technotes({"FIRST", "SECOND"}));
        fs::current_path(dir.path());
        openForm();
        showForm();
        ASSERT_EQ(form->Table.recordCount(), 2);
    }
    void TearDown() override
    {
        fs::current_path(startDirectory);
        MainWindowFixture::TearDown();
    }

    // Another program changes the table, which changes its side files.
    void changeTableElsewhere(const std::string& topic)
    {
        const auto result = ChildProcess::run(
            {"sqlite3", path, "UPDATE Notebin SET Topic = '" + topic + "' WHERE Id = 2; SELECT count(*) FROM Notebin;"});
        ASSERT_EQ(result.exitCode, 0) << result.errors;
    }

    // Waits until the dialog's file model has looked at `name` in the folder
    // with its size as it is now.
    static bool modelSeesFile(QFileSystemModel& model, const std::string& name)
    {
        const auto file = QString::fromStdString(name);
        const auto index = model.index(file);
        return index.isValid() && !model.type(index).isEmpty() &&
               model.size(index) == static_cast<qint64>(fs::file_size(name));
    }

    fs::path startDirectory = fs::current_path();
};

// The watch itself: each of the four files, opened and closed at once by
// ordinary means, is caught; SQLite's and the record lock's own opens are not.
TEST(ForeignOpensTest, CatchesAnyOpenOfATablesFilesOutsideSqliteAndTheRecordLock)
{
    TempDir dir;
    notebin::TableCreator::create(dir.file("Notebin.DB"), {{"GENERAL", "ONE", "2.0", "TEAM", "Body"}});
    RecordCursor table("Table");
    table.setDatabaseName(dir.path().string() + "/");
    table.Open();
    table.Edit();  // takes the record lock in the lock file
    EXPECT_TRUE(ForeignOpens::take().empty()) << "SQLite's and the lock's own opens are theirs";

    struct Case {
        const char* file;
        std::function<bool(const std::string&)> open;
    };
    const Case cases[] = {
        {"Notebin.DB", [](const std::string& name) { return QFile(QString::fromStdString(name)).open(QIODevice::ReadOnly); }},
        {"Notebin.DB-wal", [](const std::string& name) { return std::ifstream(name).is_open(); }},
        {"Notebin.DB-shm", [](const std::string& name) { return QFile(QString::fromStdString(name)).open(QIODevice::ReadOnly); }},
        {"Notebin.DB.lck", [](const std::string& name) { return std::ifstream(name).is_open(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(c.open(dir.file(c.file)));
        const auto seen = ForeignOpens::take();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_NE(seen.front().find(c.file), std::string::npos) << seen.front();
    }
    std::ofstream(dir.file("notes.txt")) << "not the table's";
    EXPECT_TRUE(ForeignOpens::take().empty()) << "other files are anybody's";
    table.Close();
}

TEST_F(TableFilesTest, TheSaveDialogInTheTablesFolderNeverReadsTheTable)
{
    auto* dialog = form->SaveDialog;
    auto* model = dialog->findChild<QFileSystemModel*>();
    ASSERT_TRUE(model);
    dialog->setDirectory(QString::fromStdString(dir.path().string()));
    dialog->selectNameFilter("All Files (*.*)");  // so the model shows what it looked at
    dialog->show();

    const auto table = (dir.path() / "Notebin.DB").string();
    const auto wal = table + "-wal";
    ASSERT_TRUE(QTest::qWaitFor([&] { return modelSeesFile(*model, table); }, gatherTimeoutMs));

    // Files in the folder change while the dialog watches it.
    std::ofstream(dir.file("other.txt")) << "another file";
    changeTableElsewhere("CHANGED ELSEWHERE");
    ASSERT_TRUE(QTest::qWaitFor([&] { return modelSeesFile(*model, dir.file("other.txt")); }, gatherTimeoutMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return modelSeesFile(*model, wal); }, gatherTimeoutMs));
    dialog->hide();

    const auto seen = ForeignOpens::take();
    EXPECT_TRUE(seen.empty()) << seen.front();
}

// The reads of a command share one snapshot, which ends once the program
// waits for the next event: idle, it holds no read lock that would keep
// another program from writing a table in SQLite's rollback journal.
TEST_F(TableFilesTest, AnIdleProgramHoldsNoReadOfTheTable)
{
    form->Table.Close();
    ASSERT_EQ(probe.execute("PRAGMA journal_mode = DELETE"), "");
    form->Table.Open();
    form->Timer1Timer();
    form->DBIndex->viewport()->repaint();
    // Everything pending handled, the event loop waits until a timer wakes it.
    QCoreApplication::processEvents();
    QTimer::singleShot(20, [] {});
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const auto result = ChildProcess::run({"sqlite3", path, "INSERT INTO Notebin (Topic) VALUES ('ELSEWHERE')"});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    form->Timer1Timer();
    EXPECT_EQ(form->Table.recordCount(), 3);
}

}  // namespace
}  // namespace zorvane::test
