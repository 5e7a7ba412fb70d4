// The real windows, offscreen, at 100, 100,000 and 1,000,000 technotes: each
// operation a user does beside its floor, SQLite doing the least work for the
// same answer in the same run.
#include "Application.h"
#include "BenchServer.h"
#include "BenchSuite.h"
#include "BenchTables.h"
#include "CountFloor.h"
#include "CursorTableModel.h"
#include "DBGrid.h"
#include "DataSource.h"
#include "FloorConnection.h"
#include "Forms.h"
#include "PaintWatch.h"
#include "ServerFloor.h"
#include "ServerTable.h"
#include "TAboutBox.h"
#include "Table.h"
#include "TfrmMain.h"
#include "TfrmResult.h"
#include "TfrmSearch.h"

#include <QHeaderView>
#include <QKeyEvent>

#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

namespace zorvane::bench {
namespace {

const QStringList gridFields = {"Category", "Topic", "DelphiVersion", "TechnoteSource"};
constexpr const char* technoteFields[] = {"Category", "Topic", "DelphiVersion", "TechnoteSource", "Technote"};
constexpr int screenRows = 40;
constexpr int paintTimeoutMs = 10000;
constexpr std::uint32_t scrollSeed = 7;
constexpr const char* gridColumns = "Id, Category, Topic, DelphiVersion, TechnoteSource";
constexpr int lastGridColumn = 4;
constexpr int topicWidth = 128;
// Two start-ups compared with each other, each a few tens of milliseconds: medians of several runs.
constexpr int startupRepetitions = 15;

std::string tablePath(const std::string& folder) { return BenchTables::table(folder); }

QString qFolder(const std::string& folder) { return QString::fromStdString(folder + "/"); }

double residentMiB()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kib = 0;
            status >> kib;
            return kib / 1024;
        }
        status.ignore(1 << 20, '\n');
    }
    return 0;
}

// What painting a screen of the grid asks of the model.
std::int64_t readScreen(const CursorTableModel& model, int top)
{
    std::int64_t characters = 0;
    const int end = std::min(top + screenRows, model.rowCount());
    for (int row = top; row < end; ++row) {
        for (int column = 0; column < model.columnCount(); ++column)
            characters += model.data(model.index(row, column), Qt::DisplayRole).toString().size();
    }
    return characters;
}

// --- start-up ------------------------------------------------------------------

// The program's windows made as main() makes them; true once the grid has painted its first screen.
bool startProgram(const std::string& folder)
{
    frmMain = new TfrmMain(qFolder(folder));
    AboutBox = new TAboutBox(frmMain);
    frmSearch = new TfrmSearch(frmMain);
    frmResult = new TfrmResult(qFolder(folder), frmMain);
    frmMain->show();
    return PaintWatch::waitUntilPainted(*frmMain->DBIndex->viewport(), paintTimeoutMs);
}

void endProgram()
{
    delete frmMain;
    frmMain = nullptr;
    QApplication::processEvents();
    // The next start makes its session to a server, as a program started anew does.
    ServerTable::endKeptSessions();
}

void programStartup(benchmark::State& state, const std::string& folder)
{
    double resident = 0;
    // Once untimed: the first windows of a process also load fonts, styles and plugins.
    startProgram(folder);
    resident = residentMiB();
    endProgram();
    for (auto _ : state) {
        const bool painted = startProgram(folder);
        state.PauseTiming();
        resident = std::max(resident, residentMiB());
        endProgram();
        if (!painted)
            state.SkipWithError("the grid never painted");
        state.ResumeTiming();
    }
    state.counters["resident_MiB"] = resident;
}

// A second of the status line: the count, the date and time, the labels.
void statusTick(benchmark::State& state, const std::string& folder)
{
    startProgram(folder);
    frmMain->Timer1Timer();
    for (auto _ : state)
        frmMain->Timer1Timer();
    endProgram();
}

// A cursor over the table, the grid's model and the first technote's fields.
struct TableAndGrid {
    explicit TableAndGrid(const std::string& folder)
    {
        table.setDatabaseName(folder);
        table.Open();
    }
    Table table;
    DataSource source{table};
    CursorTableModel model{source, gridFields};
};

void tableStartup(benchmark::State& state, const std::string& folder)
{
    for (auto _ : state) {
        auto opened = std::make_unique<TableAndGrid>(folder);
        benchmark::DoNotOptimize(readScreen(opened->model, 0));
        for (const char* field : technoteFields)
            benchmark::DoNotOptimize(opened->table.text(field));
        state.PauseTiming();
        opened.reset();
        state.ResumeTiming();
    }
}

void startupFloor(benchmark::State& state, const std::string& folder)
{
    for (auto _ : state) {
        auto floor = std::make_unique<FloorConnection>(tablePath(folder));
        benchmark::DoNotOptimize(floor->integer("SELECT count(*) FROM Notebin"));
        auto* rows = floor->statement(std::string("SELECT ") + gridColumns + ", Technote FROM Notebin ORDER BY Id LIMIT " +
                                      std::to_string(screenRows));
        // The first technote's body, the grid's columns of the rest.
        if (sqlite3_step(rows) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_bytes(rows, lastGridColumn + 1));
        benchmark::DoNotOptimize(FloorConnection::readRows(rows, 0, lastGridColumn));
        state.PauseTiming();
        floor.reset();
        state.ResumeTiming();
    }
}

// --- the grid ---------------------------------------------------------------------

void pressControlEnd(QWidget& grid)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QApplication::sendEvent(&grid, &press);
}

// Ctrl+End in a grid that has read only its first screen, then the record number.
void controlEnd(benchmark::State& state, const std::string& folder)
{
    Table table;
    table.setDatabaseName(folder);
    table.Open();
    DataSource source(table);
    DBGrid grid(source, gridFields);
    grid.verticalHeader()->setDefaultSectionSize(grid.fontMetrics().height() + 4);
    grid.resize(600, screenRows * grid.verticalHeader()->defaultSectionSize() + 2 * grid.frameWidth());
    grid.show();
    for (auto _ : state) {
        state.PauseTiming();
        table.First();
        emit source.rowsUpdated();  // the grid forgets the rows it read
        readScreen(grid.rows(), 0);
        state.ResumeTiming();
        pressControlEnd(grid);
        benchmark::DoNotOptimize(readScreen(grid.rows(), std::max(grid.rowAt(0), 0)));
        benchmark::DoNotOptimize(table.recordNumber());
    }
}

void endFloor(benchmark::State& state, const std::string& folder)
{
    FloorConnection floor(tablePath(folder));
    const auto sql = std::string("SELECT ") + gridColumns + " FROM Notebin ORDER BY Id DESC LIMIT " +
                     std::to_string(screenRows);
    for (auto _ : state)
        benchmark::DoNotOptimize(FloorConnection::readRows(floor.statement(sql), 0, lastGridColumn));
}

// A screen further down from anywhere: the grid asks for the rows it shows.
void pageScroll(benchmark::State& state, const std::string& folder)
{
    TableAndGrid opened(folder);
    const int rows = opened.model.rowCount();
    std::mt19937 random(scrollSeed);
    std::uniform_int_distribution<int> anywhere(0, std::max(rows - 2 * screenRows, 0));
    int top = rows;
    for (auto _ : state) {
        if (top + 2 * screenRows > rows) {
            state.PauseTiming();
            top = anywhere(random);
            readScreen(opened.model, top);
            state.ResumeTiming();
        }
        top += screenRows;
        benchmark::DoNotOptimize(readScreen(opened.model, top));
    }
}

void pageFloor(benchmark::State& state, const std::string& folder)
{
    FloorConnection floor(tablePath(folder));
    const auto highest = floor.integer("SELECT max(Id) FROM Notebin");
    std::mt19937 random(scrollSeed);
    std::uniform_int_distribution<std::int64_t> anywhere(0, highest);
    const auto sql = std::string("SELECT ") + gridColumns + " FROM Notebin WHERE Id > ? ORDER BY Id LIMIT " +
                     std::to_string(screenRows);
    std::int64_t after = highest;
    for (auto _ : state) {
        if (after + 2 * screenRows > highest)
            after = anywhere(random);
        auto* page = floor.statement(sql);
        sqlite3_bind_int64(page, 1, after);
        benchmark::DoNotOptimize(FloorConnection::readRows(page, 0, lastGridColumn));
        after += screenRows;
    }
}

// --- search --------------------------------------------------------------------------

// As the search dialog runs it: the result window's caption with the exact
// count, and its grid's first screen.
void searchOnce(TfrmResult& result, const std::string& text)
{
    result.Query.Close();
    result.Query.setSearchText(text);
    result.Query.Open();
    result.setWindowTitle(resultCaption(result.Query.recordCount()));
    benchmark::DoNotOptimize(readScreen(result.DBIndex->rows(), 0));
}

void search(benchmark::State& state, const std::string& folder, const std::string& text)
{
    // The main window holds the table open meanwhile, so a search never opens it first.
    Table main;
    main.setDatabaseName(folder);
    main.Open();
    TfrmResult result(qFolder(folder));
    for (auto _ : state)
        searchOnce(result, text);
    state.counters["found"] = static_cast<double>(result.Query.recordCount());
    state.counters["resident_MiB"] = residentMiB();
}

// Another program saving technotes meanwhile: each commit changes the topic
// of the technote after the one it changed last, so the log of changed
// topics grows. Its changes are undone when it goes, so that every run
// measures the tables as notebin generated them.
class OtherProgramsSaves {
public:
    explicit OtherProgramsSaves(const std::string& folder) : other_(tablePath(folder)) {}
    ~OtherProgramsSaves()
    {
        try {
            other_.execute("BEGIN");
            for (const auto id : changed_)
                runOn(id, "UPDATE Notebin SET Topic = substr(Topic, 1, length(Topic) - 1) WHERE Id = ?");
            other_.execute("COMMIT");
        } catch (const std::exception& e) {
            std::cerr << "the changed topics stay changed: " << e.what() << "\n";
        }
    }
    OtherProgramsSaves(const OtherProgramsSaves&) = delete;
    OtherProgramsSaves& operator=(const OtherProgramsSaves&) = delete;

    // Throws when SQLite fails.
    void commitOne()
    {
        // Only a topic shorter than the field: with one character more it still fits.
        const auto shorter = "length(Topic) < " + std::to_string(topicWidth);
        const auto id = runOn(changed_.empty() ? 0 : changed_.back(),
                              "SELECT coalesce((SELECT min(Id) FROM Notebin WHERE Id > ?1 AND " + shorter +
                                  "), (SELECT min(Id) FROM Notebin WHERE " + shorter + "))");
        runOn(id, "UPDATE Notebin SET Topic = Topic || '.' WHERE Id = ?");
        changed_.push_back(id);
    }

private:
    // The first column of the statement's first row, 0 without one.
    std::int64_t runOn(std::int64_t id, const std::string& sql)
    {
        auto* statement = other_.statement(sql);
        sqlite3_bind_int64(statement, 1, id);
        const auto stepped = sqlite3_step(statement);
        const auto value = stepped == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
        sqlite3_reset(statement);
        if (stepped != SQLITE_ROW && stepped != SQLITE_DONE)
            throw std::runtime_error(sql + ": " + sqlite3_errmsg(other_.handle()));
        return value;
    }

    FloorConnection other_;
    std::vector<std::int64_t> changed_;
};

// The search the user starts right after another program saved a technote:
// what the program learns of that commit counts in the time.
void searchAfterCommit(benchmark::State& state, const std::string& folder, const std::string& text)
{
    Table main;
    main.setDatabaseName(folder);
    main.Open();
    TfrmResult result(qFolder(folder));
    OtherProgramsSaves other(folder);
    for (auto _ : state) {
        state.PauseTiming();
        try {
            other.commitOne();
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            state.ResumeTiming();
            break;
        }
        state.ResumeTiming();
        searchOnce(result, text);
    }
    state.counters["found"] = static_cast<double>(result.Query.recordCount());
}

void searchFloor(benchmark::State& state, const std::string& folder, const std::string& text)
{
    FloorConnection floor(tablePath(folder));
    const std::string sql = "SELECT count(*) FROM Notebin INDEXED BY NotebinByTopic WHERE Topic LIKE '%' || ? || '%'";
    for (auto _ : state) {
        auto* count = floor.statement(sql);
        sqlite3_bind_text(count, 1, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        sqlite3_step(count);
        benchmark::DoNotOptimize(sqlite3_column_int64(count, 0));
        sqlite3_reset(count);
    }
}

struct SearchedText {
    const char* kind;
    const char* operation;
    const char* text;
    double limit;
    const char* target;
};

constexpr double searchLimit = 1.2;
constexpr const char* searchTarget = "≤ 1.2× LIKE";
constexpr const char* frequentWord = "TQUERY";
constexpr const char* frequentOperation = "search_frequent";
constexpr const char* veryFrequentOperation = "search_very_frequent";

// The rare word is an engine error code: generated topics name one of 8,192 in every fourth topic.
// '_' and '%' inside a text are LIKE's wildcards to the search as to the floor.
const SearchedText searchedTexts[] = {
    {"rare word (tens of matches at 1M)", "search_rare", "$2501", 0.05, "≥ 20× faster than LIKE"},
    {"frequent word (tens of thousands)", frequentOperation, frequentWord, searchLimit, searchTarget},
    {"very frequent text (hundreds of thousands)", veryFrequentOperation, "ING", searchLimit, searchTarget},
    {"two characters", "search_short", "NT", searchLimit, searchTarget},
    {"one character", "search_one_character", "E", searchLimit, searchTarget},
    {"a pattern with _ inside", "search_underscore", "A_B", searchLimit, searchTarget},
    {"a pattern with % inside", "search_percent", "IN%ER", searchLimit, searchTarget},
};

// --- a team's server -------------------------------------------------------------------

const SearchedText serverSearchedTexts[] = {
    {"rare word", "search_rare", "$2501", searchLimit, searchTarget},
    {"frequent word", frequentOperation, frequentWord, searchLimit, searchTarget},
};

const std::string serverPrefix = "server_";
constexpr int searchRepetitions = 5;

// The program on a team's server: each operation beside the server's own
// floor, in the same run, at each size.
void addServerBenchmarks(BenchSuite& suite, const BenchServer& server)
{
    for (auto technotes : BenchTables::sizes()) {
        const auto folder = server.folder(technotes);
        const auto connection = server.connectionString(technotes);
        const auto add = [&](const std::string& operation, const BenchSuite::Measured& measured, int repetitions = 1) {
            suite.add(serverPrefix + operation, technotes, folder, measured, repetitions);
        };
        if (technotes == BenchTables::largest() || technotes == BenchTables::sizes().front())
            add("program_startup", programStartup, startupRepetitions);
        add("count_floor", [connection](auto& state, auto&) { ServerFloor::count(state, connection); });
        add("status_tick", statusTick);
        add("end_floor", [connection](auto& state, auto&) { ServerFloor::lastRows(state, connection, screenRows); });
        add("control_end", controlEnd);
        // Measured several times and compared by their medians: the server's parallel workers share the machine's cores.
        for (const auto& searched : serverSearchedTexts) {
            const std::string text = searched.text;
            add(std::string(searched.operation) + "_floor",
                [connection, text](auto& state, auto&) { ServerFloor::search(state, connection, text); },
                searchRepetitions);
            add(searched.operation, [text](auto& state, auto& at) { search(state, at, text); }, searchRepetitions);
        }
        add("search_rare_without_index", [connection](auto& state, auto&) {
            ServerFloor::searchWithoutIndex(state, connection, serverSearchedTexts[0].text);
        });
        add(std::string(frequentOperation) + "_case_sensitive", [connection](auto& state, auto&) {
            ServerFloor::caseSensitiveSearch(state, connection, frequentWord);
        });
    }
    const auto largest = BenchTables::largest();
    const auto smallest = BenchTables::sizes().front();
    const auto startup = serverPrefix + "program_startup";
    suite.compare({"server: start-up of the whole program, 1M beside 100 technotes", std::to_string(largest),
                   BenchSuite::name(startup, largest), BenchSuite::name(startup, smallest), 1.2,
                   "≤ 1.2× its start-up at 100"});
    suite.compare("server: status line, whole tick", serverPrefix + "status_tick", serverPrefix + "count_floor", 0.01,
                  "< 1% of a count");
    suite.compare("server: Ctrl+End in the grid and the record number", serverPrefix + "control_end",
                  serverPrefix + "end_floor", 5, "≤ 5× the keyset read");
    for (const auto& searched : serverSearchedTexts)
        suite.compare(std::string("server: search, ") + searched.kind + " \"" + searched.text + "\"",
                      serverPrefix + searched.operation, serverPrefix + searched.operation + "_floor", searched.limit,
                      "≤ 1.2× the same match counted");
    suite.compare(std::string("server: search, rare word \"") + serverSearchedTexts[0].text +
                      "\", beside the match without the trigram index",
                  serverPrefix + serverSearchedTexts[0].operation, serverPrefix + "search_rare_without_index", 0.05,
                  "≥ 20× faster than the plain match");
}

}  // namespace
}  // namespace zorvane::bench

int main(int argc, char** argv)
{
    using namespace zorvane;
    using namespace zorvane::bench;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application application(argc, argv);
    BenchSuite suite;
    // The whole program at the largest size first, while the process is fresh: its memory is the program's.
    const auto largest = BenchTables::largest();
    const auto smallest = BenchTables::sizes().front();
    suite.add("program_startup", largest, BenchTables::folder(largest), programStartup, startupRepetitions);
    suite.add("program_startup", smallest, BenchTables::folder(smallest), programStartup, startupRepetitions);
    suite.add("startup_floor", startupFloor);
    suite.add("table_startup", tableStartup);
    suite.add("count_floor", CountFloor::measure);
    suite.add("status_tick", statusTick);
    suite.add("end_floor", endFloor);
    suite.add("control_end", controlEnd);
    suite.add("page_floor", pageFloor);
    suite.add("page_scroll", pageScroll);
    for (const auto& searched : searchedTexts) {
        const std::string text = searched.text;
        suite.add(std::string(searched.operation) + "_floor",
                  [text](auto& state, auto& folder) { searchFloor(state, folder, text); });
        suite.add(searched.operation, [text](auto& state, auto& folder) { search(state, folder, text); });
    }
    suite.add("search_after_commit", [](auto& state, auto& folder) { searchAfterCommit(state, folder, frequentWord); });

    suite.compare("start-up: open the table, show the grid's first screen and the first technote",
                  "table_startup", "startup_floor", 3, "≤ 3×");
    suite.compare({"start-up of the whole program, 1M beside 100 technotes", std::to_string(largest),
                   BenchSuite::name("program_startup", largest), BenchSuite::name("program_startup", smallest),
                   1.2, "≤ 1.2× its start-up at 100"});
    suite.compare("status line, whole tick: count, date and time, labels", "status_tick", "count_floor", 0.01,
                  "< 1% of a count");
    suite.compare("Ctrl+End in the grid and the record number", "control_end", "end_floor", 5,
                  "≤ 5× the keyset read");
    suite.compare("scroll the grid by a page", "page_scroll", "page_floor", 2, "≤ 2×");
    for (const auto& searched : searchedTexts)
        suite.compare(std::string("search: ") + searched.kind + " \"" + searched.text + "\"", searched.operation,
                      std::string(searched.operation) + "_floor", searched.limit, searched.target);
    suite.compare(std::string("search: the first after another program's commit \"") + frequentWord + "\"",
                  "search_after_commit", std::string(frequentOperation) + "_floor", searchLimit, searchTarget);
    suite.read({"memory with the grid shown", std::to_string(largest), BenchSuite::name("program_startup", largest),
                "resident_MiB", "MiB", 150, "< 150 MB"});
    suite.read({"memory after the searches", std::to_string(largest),
                BenchSuite::name(veryFrequentOperation, largest), "resident_MiB", "MiB", 80, "< 80 MB"});
    return BenchServer::runWith(suite, argc, argv, addServerBenchmarks);
}
