// Random walks of user commands and another program's commits, checking
// after each step that the windows agree with the table as plain SQL on a
// connection of its own reads it: the count, the grid's rows, the highlight,
// the TechNote page, and the record each command acted on.
//
// ZORVANE_WALK_SEED and ZORVANE_WALK_STEPS choose another walk, a long one
// for instance: ZORVANE_WALK_STEPS=20000 ui_tests --gtest_filter='*Walk*'.
#include "MainWindowFixture.h"
#include "Messages.h"
#include "ModalWatcher.h"
#include "SimpleUpperCase.h"
#include "StatusText.h"
#include "TfrmResult.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QMessageBox>

#include <functional>
#include <random>
#include <set>
#include <sstream>

namespace zorvane::test {
namespace {

// A fixed default makes an ordinary run draw the same numbers each time; the environment variable
// replaces it for another walk.
constexpr unsigned defaultSeed = 20261217;

// toUInt clears ok for an unset variable, a negative number or other text that is no unsigned
// number, and the fallback then applies. A plain "0" is accepted: zero steps make a walk that
// checks nothing and passes.
unsigned environmentNumber(const char* name, unsigned fallback)
{
    const auto value = qEnvironmentVariable(name);
    bool ok = false;
    const auto number = value.toUInt(&ok);
    return ok ? number : fallback;
}

// The table's rows in record order, as another program reads them.
struct StoredRow {
    std::int64_t id;
    std::string topic;
    std::string body;
};

// Reads the table through the probe rather than through the cursor under test, so a stale cursor
// cannot agree with itself. It keeps only a reference: the probe must outlive it.
class Oracle {
public:
    explicit Oracle(const TableProbe& probe) : probe_(probe) {}

    // Runs one query for each column and joins the results by position. That works because all
    // three share the same condition and the same order by Id, so entry i belongs to the same
    // record in each; a change to one query must be made in all.
    std::vector<StoredRow> rows(const std::string& where) const
    {
        const auto ids = probe_.column("SELECT Id FROM Notebin WHERE " + where + " ORDER BY Id");
        // NULL becomes empty text here and in the body query, so a record without a value is
        // expected to show as an empty field.
        const auto topics = probe_.column("SELECT ifnull(Topic, '') FROM Notebin WHERE " + where + " ORDER BY Id");
        const auto bodies =
            probe_.column("SELECT ifnull(Technote, '') FROM Notebin WHERE " + where + " ORDER BY Id");
        std::vector<StoredRow> rows;
        for (std::size_t i = 0; i < ids.size() && i < topics.size() && i < bodies.size(); ++i)
            rows.push_back({std::stoll(ids[i]), topics[i], bodies[i]});
        return rows;
    }

    // The pointer leads into the caller's vector, so that vector must be kept in a variable for as
    // long as the result is used. Null means that no row has the id.
    static const StoredRow* find(const std::vector<StoredRow>& rows, std::int64_t id)
    {
        for (const auto& row : rows) {
            if (row.id == id)
                return &row;
        }
        return nullptr;
    }
    // As rows are in record order, the index is also the grid row expected for the record while no
    // insert is pending. It is -1 for a record not among the rows.
    static int indexOf(const std::vector<StoredRow>& rows, std::int64_t id)
    {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].id == id)
                return static_cast<int>(i);
        }
        return -1;
    }
    // Where a new record inserted ahead of the record `anchor` shows: rows with lower ids stand before it.
    static int insertRowAt(const std::vector<StoredRow>& rows, std::optional<std::int64_t> anchor)
    {
        if (!anchor)
            return 0;
        // With ids 3, 7 and 9 and anchor 7 one id is lower, so the new record shows on row 1 and
        // record 7 moves down to row 2. The anchor need not be among the rows: anchor 8 gives 2.
        return static_cast<int>(std::count_if(rows.begin(), rows.end(), [&](auto& row) { return row.id < *anchor; }));
    }

private:
    const TableProbe& probe_;
};

// A walk's steps, what it saw, and its failures with the steps that led there.
class Walk {
public:
    // The seed is kept beside the generator because a failure has to name it.
    explicit Walk(unsigned seed) : seed_(seed), random_(seed) {}

    std::mt19937& random() { return random_; }
    // Gives 0 to count - 1, so count must be at least 1. Every choice of the walk draws from this
    // one generator: adding, dropping or reordering a draw changes the walk that a seed gives.
    int upTo(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }
    // Draws 0 to 99: chance(25) is true for 0 to 24, chance(0) never and chance(100) always.
    bool chance(int percent) { return upTo(100) < percent; }
    // The words are lower case, so typing them also exercises the upper-case topic edit, and they
    // hold no quotes, so they can stand in an SQL literal as they are.
    std::string word()
    {
        static const char* const words[] = {"form", "query", "grid", "memo", "print", "table", "index", "topic"};
        return words[upTo(8)] + std::to_string(upTo(1000));
    }

    void log(const std::string& step) { steps_.push_back(step); }
    bool failed() const { return !failure_.empty(); }
    // Keeps the first failure only, since later ones may just follow from it. The step number
    // counts logged steps, not rounds of the test's loop: a round that finds nothing to do logs
    // nothing.
    void fail(const std::string& what)
    {
        if (failed())
            return;
        std::ostringstream text;
        text << what << "\nseed " << seed_ << ", step " << steps_.size() << "; the shortest failing prefix:";
        for (std::size_t i = 0; i < steps_.size(); ++i)
            text << "\n  " << i + 1 << ". " << steps_[i];
        failure_ = text.str();
    }
    const std::string& failure() const { return failure_; }

    // Error boxes the walk may meet: a post or delete refused because another
    // program deleted or changed the record since it was read.
    void sawMessage(const QString& text)
    {
        const bool expected = text.startsWith(messages::recordChanged) || text.startsWith(messages::recordDeleted);
        if (!expected)
            fail("unexpected error box: " + text.toStdString());
        // Counted for an unexpected box too. The steps compare this count before and after a
        // command to learn whether it was refused.
        errors_ += 1;
    }
    int errors() const { return errors_; }
    // Only reported at the end of the walk; no check depends on the number.
    void sawDeleteOfGoneRecord() { ++deletesOfGoneRecords_; }
    int deletesOfGoneRecords() const { return deletesOfGoneRecords_; }

private:
    unsigned seed_;
    std::mt19937 random_;
    std::vector<std::string> steps_;
    std::string failure_;
    int errors_ = 0;
    int deletesOfGoneRecords_ = 0;
};

// Answers every box the walk meets: Delete's prompt as the step chose, error boxes with OK.
class BoxAnswers {
public:
    // The handler captures this object and the walk by reference, so the walk must be declared
    // first, and a copy of this object would leave the handler reading the original's answer.
    explicit BoxAnswers(Walk& walk)
        : watcher_([this, &walk](QWidget* modal) {
            // The cast gives null for any window that is not a message box. Closing that window
            // lets the command that opened it return, so the walk can end with the failure.
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box) {
                walk.fail("an unexpected window: " + modal->windowTitle().toStdString());
                modal->close();
                return;
            }
            // The title alone tells Delete's prompt from the others; each message box with another
            // title is taken for an error box.
            if (box->windowTitle() == "Confirm") {
                ModalWatcher::clickButton(deleteAnswer_ ? "&Yes" : "&No")(modal);
                return;
            }
            walk.sawMessage(box->text());
            QTest::keyClick(modal, Qt::Key_Return);
        })
    {
        watcher_.keepAnswering();
    }
    // Must be called before the command that opens the prompt, which is answered while that
    // command is still running. The answer stays until the next call and starts as No.
    void answerDelete(bool yes) { deleteAnswer_ = yes; }

private:
    ModalWatcher watcher_;
    bool deleteAnswer_ = false;
};

// One window over one cursor: what a walk drives in it and what it checks.
struct View {
    // A view owns nothing: the cursor and the widgets belong to a window that must stay alive
    // while the view is used.
    RecordCursor& cursor;
    DBGrid* grid;
    QLineEdit* topic;
    QPlainTextEdit* memo;
    QTabWidget* pages;
    QWidget* index;
    QWidget* techNote;
    // The topic's column in the grid's model, which differs between the two windows.
    int topicColumn;
    bool upperCaseTopic;
    // The condition of the table's rows that the cursor holds.
    std::function<std::string()> where;
    // The count the window shows; none where it shows none.
    std::function<std::optional<QString>()> shownCount;
};

// Works on any View, so the checks and the grid and typing steps serve both windows; only
// mainWindowStep is tied to the main form.
class WalkTest : public MainWindowFixture {
protected:
    static constexpr int startingRows = 200;

    void SetUp() override
    {
        // Topics are TOPIC 0 to TOPIC 199, already in capitals, and the bodies are single lines,
        // as the checks of the TechNote page need.
        std::vector<notebin::Technote> rows;
        for (int i = 0; i < startingRows; ++i)
            rows.push_back({"GENERAL", "TOPIC " + std::to_string(i), "2.0", "TEAM", "Body " + std::to_string(i)});
        // The rows are stored before the form opens, and the form is shown last because the mouse
        // steps need a grid that is laid out.
        createTable(rows);
        openForm();
        showForm();
    }

    View mainWindow()
    {
        // The values follow the order of View's fields. The condition "1" is true for every row,
        // as this window holds the whole table.
        return {form->Table, form->DBIndex, form->Topic, form->Information, form->PageControl, form->Index,
                form->TechNote, 1, true, [] { return std::string("1"); },
                [this] { return std::optional(form->StatusPanel0->text()); }};
    }

    // Reads the table afresh and asks for the condition anew at each call, so a condition that has
    // changed since the view was made is respected.
    std::vector<StoredRow> stored(const View& view) const { return Oracle(probe).rows(view.where()); }
    static std::optional<std::int64_t> currentId(const View& view)
    {
        // While a new record is being inserted, this is not its id: checkInvariant takes it as the
        // record the new one stands ahead of. Callers must look at the state before treating it as
        // the record shown.
        const auto key = view.cursor.currentKey();
        return key ? std::optional(key->rowid) : std::nullopt;
    }
    static int highlighted(const View& view)
    {
        // Exactly one selected row counts as a highlight. Several rows, as a drag might leave,
        // give -1 and so fail the check whenever a current record has a row.
        const auto selected = view.grid->selectionModel()->selectedRows();
        return selected.size() == 1 ? selected.front().row() : -1;
    }
    static QString shownTopic(const View& view, const std::string& topic)
    {
        const auto text = QString::fromStdString(topic);
        // An upper-case edit shows a stored topic in capitals.
        return view.upperCaseTopic ? simpleUpperCase(text) : text;
    }
    void onPage(const View& view, QWidget* page)
    {
        // Setting the page only when it differs keeps a step on the current page from being a page
        // turn as well.
        if (view.pages->currentWidget() != page)
            runGuarded([&] { view.pages->setCurrentWidget(page); });
    }
    void inGrid(const View& view, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The page comes first, as a grid on a hidden page does not take the focus.
        onPage(view, view.index);
        view.grid->setFocus();
        QTest::keyClick(view.grid, Qt::Key(key), modifiers);
    }
    static QPoint rowCentre(const View& view, int row)
    {
        // The point is in viewport coordinates, which is why the mouse events go to the viewport
        // and not to the grid. The row has to be in view for the point to hit it.
        return view.grid->visualRect(view.grid->model()->index(row, view.topicColumn)).center();
    }
    // Picks among the rows in view. With row 10 at the top and row 24 at the bottom, upTo(15) adds
    // 0 to 14. An empty grid has no row at the top and gives -1; rows that end above the bottom
    // edge make the model's last row the limit.
    static int visibleRow(const View& view, Walk& walk)
    {
        const int top = view.grid->rowAt(0);
        const int bottom = view.grid->rowAt(view.grid->viewport()->height() - 1);
        if (top < 0)
            return -1;
        const int last = bottom < 0 ? view.grid->model()->rowCount() - 1 : bottom;
        return top + walk.upTo(last - top + 1);
    }

    bool moveInGrid(const View& view, Walk& walk);
    void typeOrTurn(const View& view, Walk& walk);
    void mainWindowStep(Walk& walk, BoxAnswers& boxes);
    void otherProgramStep(const View& view, Walk& walk, const std::string& topics);
    void checkInvariant(const View& view, Walk& walk);
};

// --- the user -----------------------------------------------------------------

// A move of the grid by key, Tab at a row's end, a click or a drag; false when
// the walk chose another kind of step.
bool WalkTest::moveInGrid(const View& view, Walk& walk)
{
    // Four of the six draws are moves; 4 and 5 return false and leave the step to the caller.
    switch (walk.upTo(6)) {
    case 0: {
        static const std::pair<int, Qt::KeyboardModifiers> keys[] = {
            {Qt::Key_Up, Qt::NoModifier},       {Qt::Key_Down, Qt::NoModifier},
            {Qt::Key_PageUp, Qt::NoModifier},   {Qt::Key_PageDown, Qt::NoModifier},
            {Qt::Key_Home, Qt::ControlModifier}, {Qt::Key_End, Qt::ControlModifier},
            {Qt::Key_A, Qt::NoModifier},  // a letter, which must not search
        };
        const auto& [key, modifiers] = keys[walk.upTo(7)];
        walk.log("grid key " + QKeySequence(key | modifiers).toString().toStdString());
        inGrid(view, key, modifiers);
        return true;
    }
    case 1: {
        const bool forward = walk.chance(50);
        walk.log(forward ? "grid: End, Tab" : "grid: Home, Shift+Tab");
        // Without Ctrl these keys go along the row in a Qt table view, so the Tab that follows
        // starts from the row's last or first cell.
        inGrid(view, forward ? Qt::Key_End : Qt::Key_Home);
        // Qt reports Shift+Tab as a key of its own, Backtab, so the modifier alone would not do.
        inGrid(view, forward ? Qt::Key_Tab : Qt::Key_Backtab, forward ? Qt::NoModifier : Qt::ShiftModifier);
        return true;
    }
    case 2: {
        onPage(view, view.index);
        // Drawn after the page is turned, as it depends on the grid's layout. With no row in view
        // nothing is clicked or logged, but the step still counts as taken.
        const int row = visibleRow(view, walk);
        if (row >= 0) {
            walk.log("click row " + std::to_string(row));
            QTest::mouseClick(view.grid->viewport(), Qt::LeftButton, {}, rowCentre(view, row));
        }
        return true;
    }
    case 3: {
        onPage(view, view.index);
        const int from = visibleRow(view, walk);
        // A separate draw, so it may be the same row, which makes the drag a plain click.
        const int to = visibleRow(view, walk);
        if (from >= 0 && to >= 0) {
            walk.log("press row " + std::to_string(from) + ", release on row " + std::to_string(to));
            auto* viewport = view.grid->viewport();
            QTest::mousePress(viewport, Qt::LeftButton, {}, rowCentre(view, from));
            // The point is worked out again after the press, in case the press scrolled the grid.
            QTest::mouseMove(viewport, rowCentre(view, to));
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, rowCentre(view, to));
        }
        return true;
    }
    default:
        return false;
    }
}

// Typing at the end of the topic or the body, or turning the page.
void WalkTest::typeOrTurn(const View& view, Walk& walk)
{
    // Drawn before the choice, so a page turn uses up the same draws for a word as typing does.
    const auto text = walk.word();
    switch (walk.upTo(4)) {
    case 0:
    case 1:
        walk.log("type '" + text + "' at the end of the topic");
        onPage(view, view.techNote);
        view.topic->setFocus();
        // Moves the caret behind the existing text, so the typing adds to the topic instead of
        // replacing it.
        QTest::keyClick(view.topic, Qt::Key_End);
        QTest::keyClicks(view.topic, QString::fromStdString(" " + text));
        break;
    case 2:
        walk.log("type '" + text + "' at the end of the body");
        onPage(view, view.techNote);
        view.memo->setFocus();
        // Ctrl+End goes to the end of the whole text; End alone would stop at the end of the line.
        QTest::keyClick(view.memo, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(view.memo, QString::fromStdString(" " + text));
        break;
    default: {
        const bool toIndex = view.pages->currentWidget() != view.index;
        walk.log(toIndex ? "to the Index page" : "to the TechNote page");
        onPage(view, toIndex ? view.index : view.techNote);
        break;
    }
    }
}

// Takes the state, the current id, the stored rows and the error count first, runs one command,
// and judges it by what changed. Nothing else writes between the snapshot and the command, so a
// difference in the table is the command's doing.
void WalkTest::mainWindowStep(Walk& walk, BoxAnswers& boxes)
{
    const auto view = mainWindow();
    auto& table = form->Table;
    const auto stateBefore = table.state();
    const auto idBefore = currentId(view);
    const auto before = stored(view);
    const int errorsBefore = walk.errors();
    switch (walk.upTo(8)) {
    case 0: {
        const bool next = walk.chance(50);
        walk.log(next ? "Next" : "Prior");
        guarded(next ? &TfrmMain::ToolButton8Click : &TfrmMain::ToolButton7Click);
        // From a stored record the cursor moves to its neighbour in the record order.
        if (stateBefore == CursorState::Browse && idBefore && walk.errors() == errorsBefore) {
            // The clamp covers both ends: Prior on row 0 aims at -1 and must stay on 0, and Next
            // on the last of 200 rows aims at 200 and must stay on 199. A record missing from the
            // snapshot has no neighbour to compare, so it is passed over.
            const int at = Oracle::indexOf(before, *idBefore);
            const int to = std::clamp(at + (next ? 1 : -1), 0, static_cast<int>(before.size()) - 1);
            if (at >= 0 && currentId(view) != before[to].id)
                walk.fail("Next or Prior did not move to the neighbouring record");
        }
        break;
    }
    case 1:
        walk.log("New");
        guarded(&TfrmMain::Newtechnote1Click);
        break;
    case 2: {
        walk.log("Save");
        // Read before the command, since the edit may be filled anew once the record is stored.
        const auto shown = form->Topic->text();
        guarded(&TfrmMain::Savetechnote1Click);
        // A refused Save stored nothing, so there is nothing to compare.
        if (walk.errors() != errorsBefore)
            break;
        // Save stores what the window shows, into the record it shows.
        const auto id = currentId(view);
        const auto after = stored(view);
        const auto* row = id ? Oracle::find(after, *id) : nullptr;
        if (table.state() != CursorState::Browse || !row || shownTopic(view, row->topic) != shown)
            walk.fail("Save did not store the topic shown, '" + shown.toStdString() + "', into the current record (" +
                      (row ? "it holds '" + row->topic + "'" : std::string("not stored")) + ")");
        // Only for an edit: saving a new record gives it an id of its own, while the id taken
        // before belonged to its neighbour.
        if (stateBefore == CursorState::Edit && id != idBefore)
            walk.fail("Save stored another record than the one being edited");
        break;
    }
    case 3: {
        const bool yes = walk.chance(70);
        walk.log(yes ? "Delete, Yes" : "Delete, No");
        boxes.answerDelete(yes);
        // During an insert the id taken before is the neighbour's, and Delete must leave that
        // record alone; so no stored row may go.
        const bool wasStored = idBefore && stateBefore != CursorState::Insert && Oracle::find(before, *idBefore);
        guarded(&TfrmMain::Deletetechnote1Click);
        const auto after = stored(view);
        const bool removed = yes && wasStored && walk.errors() == errorsBefore;
        // With 200 rows before, 199 must remain after a removal and 200 otherwise, a No or a
        // refusal included. The cast to long in the message turns a table that grew by one into -1
        // instead of a huge unsigned number.
        if (after.size() != before.size() - (removed ? 1 : 0))
            walk.fail("Delete removed " + std::to_string(static_cast<long>(before.size() - after.size())) +
                      " records");
        // The count alone would also be right if a wrong record had gone, so the id is checked as
        // well.
        if (removed && Oracle::find(after, *idBefore))
            walk.fail("Delete removed another record than the one shown");
        // A record being edited that another program deleted is gone as asked: no dead end.
        const bool editedGone = yes && stateBefore == CursorState::Edit && idBefore && !Oracle::find(before, *idBefore);
        if (editedGone)
            walk.sawDeleteOfGoneRecord();
        if (editedGone && (table.state() != CursorState::Browse || walk.errors() != errorsBefore))
            walk.fail("Delete of an edited record that another program deleted did not end in browse");
        break;
    }
    case 4:
        walk.log("Escape in the grid");
        inGrid(view, Qt::Key_Escape);
        break;
    case 5:
    case 6:
        // Four times in six this is a grid move; otherwise the step becomes typing or a page turn.
        if (!moveInGrid(view, walk))
            typeOrTurn(view, walk);
        break;
    default:
        typeOrTurn(view, walk);
        break;
    }
}

// --- another program ------------------------------------------------------------

// Changes and deletes touch the window's current record often; inserts add
// rows whose topic holds `topics`.
void WalkTest::otherProgramStep(const View& view, Walk& walk, const std::string& topics)
{
    const auto current = currentId(view);
    // Counts the whole table, whatever the view's condition is, for the limit on deletes below.
    const auto count = std::stoll(probe.scalar("SELECT count(*) FROM Notebin"));
    // SQLite picks the record when the statement runs. On an empty table the subquery gives NULL,
    // which equals no Id, so the statement changes nothing.
    const auto anyId = std::string("(SELECT Id FROM Notebin ORDER BY random() LIMIT 1)");
    // While a record is being inserted, the current id is its neighbour's, so the change may hit
    // the record that fixes where the new one shows.
    const auto currentOrAny = current && walk.chance(40) ? std::to_string(*current) : anyId;
    std::string sql;
    switch (walk.upTo(5)) {
    case 0:
        sql = "INSERT INTO Notebin (Category, Topic, Technote) VALUES ('OTHER', '" + topics + " THEIRS " +
              walk.word() + "', 'their body')";
        break;
    case 1:
        // The new topic no longer holds the text the result window searches for, so a matching row
        // drops out of its condition unless it was stored through that window.
        sql = "UPDATE Notebin SET Topic = 'CHANGED " + walk.word() + "' WHERE Id = " + currentOrAny;
        break;
    case 2:
        sql = "UPDATE Notebin SET Technote = Technote || ' theirs' WHERE Id = " + currentOrAny;
        break;
    case 3:
        // Keeps the other program from emptying the table. At 20 rows or fewer the statement stays
        // empty, and the step ends without being logged.
        if (count > 20)
            sql = "DELETE FROM Notebin WHERE Id = " + currentOrAny;
        break;
    default:
        // VACUUM rewrites the database file without changing what the rows hold, so the windows
        // must look the same after it.
        sql = walk.chance(10) ? "VACUUM" : "INSERT INTO Notebin (Topic) VALUES ('" + topics + " NEW " + walk.word() + "')";
        break;
    }
    if (sql.empty())
        return;
    walk.log("another program: " + sql);
    const auto error = probe.execute(sql);
    // The statements are valid in themselves, so an error, for instance from a lock still held on
    // the database, counts as a failure of the walk.
    if (!error.empty())
        walk.fail("another program's statement failed: " + error);
}

// --- what must hold once a tick has passed ----------------------------------------

void WalkTest::checkInvariant(const View& view, Walk& walk)
{
    // The tick comes before the table is read: it gives the window its chance to take up another
    // program's commit, and only then are the two compared.
    runGuarded([&] { form->tick(); });
    auto& cursor = view.cursor;
    const auto rows = stored(view);
    const auto state = cursor.state();
    const auto id = currentId(view);

    if (const auto count = view.shownCount(); count && *count != technoteCountText(static_cast<qint64>(rows.size())))
        return walk.fail("status line " + count->toStdString() + ", table " + std::to_string(rows.size()));
    // The cursor's count leaves out a record still being inserted, unlike the grid's rows below.
    if (cursor.recordCount() != static_cast<std::int64_t>(rows.size()))
        return walk.fail("record count " + std::to_string(cursor.recordCount()) + ", table " +
                         std::to_string(rows.size()));

    const bool inserting = state == CursorState::Insert;
    const int insertRow = inserting ? Oracle::insertRowAt(rows, id) : -1;
    const auto* model = view.grid->model();
    const int gridRows = model->rowCount();
    // Must stay ahead of the loop: equal numbers are what keep rows[next++] within the vector.
    if (gridRows != static_cast<int>(rows.size()) + (inserting ? 1 : 0))
        return walk.fail("grid rows " + std::to_string(gridRows) + ", table " + std::to_string(rows.size()));
    // The row being inserted uses up no stored row. With ids 3, 7 and 9 and insertRow 1, the grid
    // rows are 3, the new record, 7 and 9. Without an insert, insertRow is -1 and matches no row.
    for (int row = 0, next = 0; row < gridRows; ++row) {
        const auto shown = model->index(row, view.topicColumn).data().toString();
        // An edited record's grid row is expected to keep its stored topic until the edit is
        // saved. The text is compared as stored, without the capitals of the topic edit.
        const auto expected = row == insertRow ? QString::fromStdString(cursor.text("Topic"))
                                               : QString::fromStdString(rows[next++].topic);
        if (shown != expected)
            return walk.fail("grid row " + std::to_string(row) + " shows '" + shown.toStdString() + "', expected '" +
                             expected.toStdString() + "'");
    }

    // When another program deleted the record being edited, its id is no longer among the rows,
    // and no row may be highlighted.
    const int expectedHighlight = inserting ? insertRow : id ? Oracle::indexOf(rows, *id) : -1;
    if (highlighted(view) != expectedHighlight)
        return walk.fail("highlight on row " + std::to_string(highlighted(view)) + ", current record's row " +
                         std::to_string(expectedHighlight) + " (record " + (id ? std::to_string(*id) : "none") +
                         ", state " + std::to_string(static_cast<int>(state)) + ")");

    // In an edit or an insert the page holds typing that is not stored yet, so it is compared with
    // the table only in browse.
    if (state == CursorState::Browse) {
        const auto* row = id ? Oracle::find(rows, *id) : nullptr;
        if (id && !row)
            return walk.fail("the current record is not in the table");
        if (!id && !rows.empty())
            return walk.fail("no current record in a table with records");
        // Without a current record, as in an empty table, both the topic and the body must be
        // empty.
        const auto topic = row ? shownTopic(view, row->topic) : QString();
        if (view.topic->text() != topic)
            return walk.fail("the TechNote page shows topic '" + view.topic->text().toStdString() + "', stored '" +
                             topic.toStdString() + "'");
        // The walk's bodies are single lines, which the memo holds as they are.
        if (view.memo->toPlainText() != QString::fromStdString(row ? row->body : std::string()))
            return walk.fail("the TechNote page shows another body than the stored one");
    }
}

unsigned walkSeed() { return environmentNumber("ZORVANE_WALK_SEED", defaultSeed); }

TEST_F(WalkTest, TheMainWindowAgreesWithTheTableAfterEveryStep)
{
    const auto steps = environmentNumber("ZORVANE_WALK_STEPS", 1000);
    Walk walk(walkSeed());
    BoxAnswers boxes(walk);
    const auto view = mainWindow();
    for (unsigned step = 0; step < steps && !walk.failed(); ++step) {
        // About one step in four comes from the other program.
        if (walk.chance(25))
            otherProgramStep(view, walk, "TOPIC");
        else
            mainWindowStep(walk, boxes);
        // A step that has failed already needs no further check.
        if (!walk.failed())
            checkInvariant(view, walk);
    }
    EXPECT_FALSE(walk.failed()) << walk.failure();
    // The totals show whether the walk met the rare cases at all, which a pass alone does not
    // tell.
    std::cout << "walk of " << steps << " steps from seed " << walkSeed() << ": " << walk.errors()
              << " refusals of records changed or deleted by another program, " << walk.deletesOfGoneRecords()
              << " deletes of an edited record that another program deleted\n";
}

// The result window over the matches of a search, shown while the main
// window's timer goes on ticking: it holds the rows that match and those
// stored through it, and agrees with them after every step.
class ResultWalkTest : public WalkTest {
protected:
    // Of the starting topics it matches TOPIC 1, 10 to 19 and 100 to 199: 111 of the 200 rows. The
    // other program's inserts in this walk start with it too, so they belong in the window.
    static constexpr const char* searched = "TOPIC 1";

    void SetUp() override
    {
        WalkTest::SetUp();
        result = new TfrmResult(QString::fromStdString(dir.path().string() + "/"), form.get());
        frmResult = result;
        // The text has to be set before Open, which runs the search.
        result->Query.setSearchText(searched);
        result->Query.Open();
        result->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(result));
    }
    void TearDown() override
    {
        // The global pointer is cleared before the window goes, and the window is deleted before
        // the base class takes down the form that is its parent.
        frmResult = nullptr;
        delete result;
        WalkTest::TearDown();
    }
    View resultWindow()
    {
        // Topic column 0, a topic edit that shows the text as stored, and no count on display.
        return {result->Query, result->DBIndex, result->Topic, result->Information, result->PageControl,
                result->Index, result->TechNote, 0, false,
                [this] {
                    std::string ids;
                    // Ids 4 and 9 give "4,9". With none stored the list is empty, and SQLite takes
                    // IN () as matching nothing. The set is read at each call, so rows stored
                    // later in the walk are included.
                    for (auto id : storedThroughIt)
                        ids += (ids.empty() ? "" : ",") + std::to_string(id);
                    return std::string("(Topic LIKE '%") + searched + "%' AND Topic <> '') OR Id IN (" + ids + ")";
                },
                [] { return std::optional<QString>(); }};
    }

    TfrmResult* result = nullptr;
    // A row stored through the result window stays in it, matching or not.
    std::set<std::int64_t> storedThroughIt;
};

TEST_F(ResultWalkTest, TheResultWindowAgreesWithItsRowsAfterEveryStep)
{
    const auto steps = environmentNumber("ZORVANE_WALK_STEPS", 1000) / 3;
    Walk walk(walkSeed());
    BoxAnswers boxes(walk);
    const auto view = resultWindow();
    // Set when a user step was refused and left the window in edit. It lasts through the other
    // program's steps until the next user step, which then has to close and search again.
    bool stuck = false;
    for (unsigned step = 0; step < steps && !walk.failed(); ++step) {
        if (walk.chance(25)) {
            otherProgramStep(view, walk, searched);
        } else {
            const auto stateBefore = view.cursor.state();
            const auto idBefore = currentId(view);
            const int errorsBefore = walk.errors();
            if (stuck || walk.chance(3)) {
                // Escape closes the window, dropping a change; the user searches again.
                walk.log("close the result window and search again");
                // Closing drops the unsaved change. The new search finds matching rows only, so
                // the set of rows stored through the window starts again from empty.
                result->Query.Close();
                runGuarded([&] { result->Query.Open(); });
                storedThroughIt.clear();
            } else {
                if (!moveInGrid(view, walk))
                    typeOrTurn(view, walk);
                // Leaving an edit without a refusal stored it.
                if (stateBefore == CursorState::Edit && view.cursor.state() == CursorState::Browse &&
                    walk.errors() == errorsBefore && idBefore)
                    storedThroughIt.insert(*idBefore);
            }
            // An edit another program changed cannot be stored; Escape is the way out.
            stuck = walk.errors() != errorsBefore && view.cursor.state() == CursorState::Edit;
        }
        if (!walk.failed())
            checkInvariant(view, walk);
    }
    EXPECT_FALSE(walk.failed()) << walk.failure();
    std::cout << "result window walk of " << steps << " steps: " << walk.errors() << " refusals\n";
}

}  // namespace
}  // namespace zorvane::test
