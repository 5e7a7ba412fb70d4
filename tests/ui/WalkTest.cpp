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

#include <QItemSelectionModel>
#include <QLabel>
#include <QMessageBox>

#include <functional>
#include <random>
#include <sstream>

namespace zorvane::test {
namespace {

constexpr unsigned defaultSeed = 20261217;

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

class Oracle {
public:
    explicit Oracle(const TableProbe& probe) : probe_(probe) {}

    std::vector<StoredRow> rows(const std::string& where = "1") const
    {
        const auto ids = probe_.column("SELECT Id FROM Notebin WHERE " + where + " ORDER BY Id");
        const auto topics = probe_.column("SELECT ifnull(Topic, '') FROM Notebin WHERE " + where + " ORDER BY Id");
        const auto bodies =
            probe_.column("SELECT ifnull(Technote, '') FROM Notebin WHERE " + where + " ORDER BY Id");
        std::vector<StoredRow> rows;
        for (std::size_t i = 0; i < ids.size() && i < topics.size() && i < bodies.size(); ++i)
            rows.push_back({std::stoll(ids[i]), topics[i], bodies[i]});
        return rows;
    }

    static const StoredRow* find(const std::vector<StoredRow>& rows, std::int64_t id)
    {
        for (const auto& row : rows) {
            if (row.id == id)
                return &row;
        }
        return nullptr;
    }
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
        return static_cast<int>(std::count_if(rows.begin(), rows.end(), [&](auto& row) { return row.id < *anchor; }));
    }

private:
    const TableProbe& probe_;
};

// A walk's steps, what it saw, and its failures with the steps that led there.
class Walk {
public:
    explicit Walk(unsigned seed) : seed_(seed), random_(seed) {}

    std::mt19937& random() { return random_; }
    int upTo(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }
    bool chance(int percent) { return upTo(100) < percent; }
    std::string word()
    {
        static const char* const words[] = {"form", "query", "grid", "memo", "print", "table", "index", "topic"};
        return words[upTo(8)] + std::to_string(upTo(1000));
    }

    void log(const std::string& step) { steps_.push_back(step); }
    bool failed() const { return !failure_.empty(); }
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
        errors_ += 1;
    }
    int errors() const { return errors_; }

private:
    unsigned seed_;
    std::mt19937 random_;
    std::vector<std::string> steps_;
    std::string failure_;
    int errors_ = 0;
};

// Answers every box the walk meets: Delete's prompt as the step chose, error boxes with OK.
class BoxAnswers {
public:
    explicit BoxAnswers(Walk& walk)
        : watcher_([this, &walk](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box) {
                walk.fail("an unexpected window: " + modal->windowTitle().toStdString());
                modal->close();
                return;
            }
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
    void answerDelete(bool yes) { deleteAnswer_ = yes; }

private:
    ModalWatcher watcher_;
    bool deleteAnswer_ = false;
};

class WalkTest : public MainWindowFixture {
protected:
    static constexpr int startingRows = 200;

    void SetUp() override
    {
        std::vector<notebin::Technote> rows;
        for (int i = 0; i < startingRows; ++i)
            rows.push_back({"GENERAL", "TOPIC " + std::to_string(i), "2.0", "TEAM", "Body " + std::to_string(i)});
        createTable(rows);
        openForm();
        showForm();
    }

    std::optional<std::int64_t> currentId() const
    {
        const auto key = form->Table.currentKey();
        return key ? std::optional(key->rowid) : std::nullopt;
    }
    int highlighted() const
    {
        const auto selected = form->DBIndex->selectionModel()->selectedRows();
        return selected.size() == 1 ? selected.front().row() : -1;
    }
    QString gridTopic(int row) const
    {
        return form->DBIndex->model()->index(row, 1).data().toString();
    }
    void onPage(QWidget* page)
    {
        if (form->PageControl->currentWidget() != page)
            showPage(page);
    }
    void inGrid(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        onPage(form->Index);
        form->DBIndex->setFocus();
        QTest::keyClick(form->DBIndex, Qt::Key(key), modifiers);
    }
    QPoint rowCentre(int row) const
    {
        return form->DBIndex->visualRect(form->DBIndex->model()->index(row, 1)).center();
    }
    int visibleRow(Walk& walk) const
    {
        const int top = form->DBIndex->rowAt(0);
        const int bottom = form->DBIndex->rowAt(form->DBIndex->viewport()->height() - 1);
        if (top < 0)
            return -1;
        const int last = bottom < 0 ? form->DBIndex->model()->rowCount() - 1 : bottom;
        return top + walk.upTo(last - top + 1);
    }

    void userStep(Walk& walk, BoxAnswers& boxes);
    void otherProgramStep(Walk& walk);
    void checkInvariant(Walk& walk);
};

// --- the user -----------------------------------------------------------------

void WalkTest::userStep(Walk& walk, BoxAnswers& boxes)
{
    auto& table = form->Table;
    const auto stateBefore = table.state();
    const auto idBefore = currentId();
    const auto before = Oracle(probe).rows();
    const int errorsBefore = walk.errors();
    switch (walk.upTo(15)) {
    case 0:
    case 1: {
        const bool next = walk.chance(50);
        walk.log(next ? "Next" : "Prior");
        guarded(next ? &TfrmMain::ToolButton8Click : &TfrmMain::ToolButton7Click);
        // From a stored record the cursor moves to its neighbour in the record order.
        if (stateBefore == CursorState::Browse && idBefore && walk.errors() == errorsBefore) {
            const int at = Oracle::indexOf(before, *idBefore);
            const int to = std::clamp(at + (next ? 1 : -1), 0, static_cast<int>(before.size()) - 1);
            if (at >= 0 && currentId() != before[to].id)
                walk.fail("Next or Prior did not move to the neighbouring record");
        }
        break;
    }
    case 2:
        walk.log("New");
        guarded(&TfrmMain::Newtechnote1Click);
        break;
    case 3:
    case 4: {
        const auto text = walk.word();
        walk.log("type '" + text + "' into Topic");
        onPage(form->TechNote);
        form->Topic->setFocus();
        QTest::keyClick(form->Topic, Qt::Key_End);
        QTest::keyClicks(form->Topic, QString::fromStdString(" " + text));
        break;
    }
    case 5: {
        const auto text = walk.word();
        walk.log("type '" + text + "' at the end of the body");
        onPage(form->TechNote);
        form->Information->setFocus();
        QTest::keyClick(form->Information, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(form->Information, QString::fromStdString(" " + text));
        break;
    }
    case 6:
    case 7: {
        walk.log("Save");
        const auto shown = form->Topic->text().toStdString();
        guarded(&TfrmMain::Savetechnote1Click);
        if (walk.errors() != errorsBefore)
            break;
        // Save stores what the window shows, into the record it shows.
        const auto id = currentId();
        const auto after = Oracle(probe).rows();
        const auto* stored = id ? Oracle::find(after, *id) : nullptr;
        // (in capitals, as the upper-case edit shows a topic it did not change)
        if (table.state() != CursorState::Browse || !stored ||
            simpleUpperCase(QString::fromStdString(stored->topic)).toStdString() != shown)
            walk.fail("Save did not store the topic shown into the current record");
        if (stateBefore == CursorState::Edit && id != idBefore)
            walk.fail("Save stored another record than the one being edited");
        break;
    }
    case 8: {
        const bool yes = walk.chance(70);
        walk.log(yes ? "Delete, Yes" : "Delete, No");
        boxes.answerDelete(yes);
        const bool stored = idBefore && stateBefore != CursorState::Insert && Oracle::find(before, *idBefore);
        guarded(&TfrmMain::Deletetechnote1Click);
        const auto after = Oracle(probe).rows();
        const bool removed = yes && stored && walk.errors() == errorsBefore;
        if (after.size() != before.size() - (removed ? 1 : 0))
            walk.fail("Delete removed " + std::to_string(before.size() - after.size()) + " records");
        if (removed && Oracle::find(after, *idBefore))
            walk.fail("Delete removed another record than the one shown");
        break;
    }
    case 9:
        walk.log("Escape in the grid");
        inGrid(Qt::Key_Escape);
        break;
    case 10: {
        static const std::pair<int, Qt::KeyboardModifiers> keys[] = {
            {Qt::Key_Up, Qt::NoModifier},       {Qt::Key_Down, Qt::NoModifier},
            {Qt::Key_PageUp, Qt::NoModifier},   {Qt::Key_PageDown, Qt::NoModifier},
            {Qt::Key_Home, Qt::ControlModifier}, {Qt::Key_End, Qt::ControlModifier},
            {Qt::Key_A, Qt::NoModifier},  // a letter, which must not search
        };
        const auto& [key, modifiers] = keys[walk.upTo(7)];
        walk.log("grid key " + QKeySequence(key | modifiers).toString().toStdString());
        inGrid(key, modifiers);
        break;
    }
    case 11: {
        const bool forward = walk.chance(50);
        walk.log(forward ? "grid: End, Tab" : "grid: Home, Shift+Tab");
        inGrid(forward ? Qt::Key_End : Qt::Key_Home);
        inGrid(forward ? Qt::Key_Tab : Qt::Key_Backtab, forward ? Qt::NoModifier : Qt::ShiftModifier);
        break;
    }
    case 12: {
        onPage(form->Index);
        const int row = visibleRow(walk);
        if (row < 0)
            break;
        walk.log("click row " + std::to_string(row));
        QTest::mouseClick(form->DBIndex->viewport(), Qt::LeftButton, {}, rowCentre(row));
        break;
    }
    case 13: {
        onPage(form->Index);
        const int from = visibleRow(walk);
        const int to = visibleRow(walk);
        if (from < 0 || to < 0)
            break;
        walk.log("press row " + std::to_string(from) + ", release on row " + std::to_string(to));
        auto* viewport = form->DBIndex->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, rowCentre(from));
        QTest::mouseMove(viewport, rowCentre(to));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, rowCentre(to));
        break;
    }
    default: {
        const bool toIndex = form->PageControl->currentWidget() != form->Index;
        walk.log(toIndex ? "to the Index page" : "to the TechNote page");
        showPage(toIndex ? form->Index : form->TechNote);
        break;
    }
    }
}

// --- another program ------------------------------------------------------------

void WalkTest::otherProgramStep(Walk& walk)
{
    const auto current = currentId();
    const auto count = std::stoll(probe.scalar("SELECT count(*) FROM Notebin"));
    const auto anyId = "(SELECT Id FROM Notebin ORDER BY random() LIMIT 1)";
    const auto currentOrAny = current && walk.chance(40) ? std::to_string(*current) : std::string(anyId);
    std::string sql;
    switch (walk.upTo(5)) {
    case 0:
        sql = "INSERT INTO Notebin (Category, Topic, Technote) VALUES ('OTHER', 'THEIRS " + walk.word() +
              "', 'their body')";
        break;
    case 1:
        sql = "UPDATE Notebin SET Topic = 'CHANGED " + walk.word() + "' WHERE Id = " + currentOrAny;
        break;
    case 2:
        sql = "UPDATE Notebin SET Technote = Technote || ' theirs' WHERE Id = " + currentOrAny;
        break;
    case 3:
        if (count > 20)
            sql = "DELETE FROM Notebin WHERE Id = " + currentOrAny;
        break;
    default:
        sql = walk.chance(10) ? "VACUUM" : "INSERT INTO Notebin (Topic) VALUES ('NEW " + walk.word() + "')";
        break;
    }
    if (sql.empty())
        return;
    walk.log("another program: " + sql);
    const auto error = probe.execute(sql);
    if (!error.empty())
        walk.fail("another program's statement failed: " + error);
}

// --- what must hold once a tick has passed ----------------------------------------

void WalkTest::checkInvariant(Walk& walk)
{
    Application::runGuarded([&] { form->Timer1Timer(); });
    auto& table = form->Table;
    const auto rows = Oracle(probe).rows();
    const auto state = table.state();
    const auto id = currentId();

    if (form->StatusPanel0->text() != technoteCountText(static_cast<qint64>(rows.size())))
        return walk.fail("status line " + form->StatusPanel0->text().toStdString() + ", table " +
                         std::to_string(rows.size()));

    const bool inserting = state == CursorState::Insert;
    const int insertRow = inserting ? Oracle::insertRowAt(rows, id) : -1;
    const int gridRows = form->DBIndex->model()->rowCount();
    if (gridRows != static_cast<int>(rows.size()) + (inserting ? 1 : 0))
        return walk.fail("grid rows " + std::to_string(gridRows) + ", table " + std::to_string(rows.size()));
    for (int row = 0, stored = 0; row < gridRows; ++row) {
        const auto expected = row == insertRow ? QString::fromStdString(table.text("Topic"))
                                               : QString::fromStdString(rows[stored++].topic);
        if (gridTopic(row) != expected)
            return walk.fail("grid row " + std::to_string(row) + " shows '" + gridTopic(row).toStdString() +
                             "', expected '" + expected.toStdString() + "'");
    }

    int expectedHighlight = -1;
    if (inserting)
        expectedHighlight = insertRow;
    else if (id)
        expectedHighlight = Oracle::indexOf(rows, *id);
    if (highlighted() != expectedHighlight)
        return walk.fail("highlight on row " + std::to_string(highlighted()) + ", current record's row " +
                         std::to_string(expectedHighlight) + " (record " + (id ? std::to_string(*id) : "none") +
                         ", state " + std::to_string(static_cast<int>(state)) + ")");

    if (state == CursorState::Browse) {
        if (id && !Oracle::find(rows, *id))
            return walk.fail("the current record is not in the table");
        if (!id && !rows.empty())
            return walk.fail("no current record in a table with records");
        const auto* row = id ? Oracle::find(rows, *id) : nullptr;
        // Topic is an upper-case edit: it shows a stored topic in capitals.
        const auto topic = row ? simpleUpperCase(QString::fromStdString(row->topic)) : QString();
        const auto body = row ? QString::fromStdString(row->body) : QString();
        if (form->Topic->text() != topic)
            return walk.fail("the TechNote page shows topic '" + form->Topic->text().toStdString() + "', stored '" +
                             topic.toStdString() + "'");
        // The walk's bodies are single lines, which the memo holds as they are.
        if (form->Information->toPlainText() != body)
            return walk.fail("the TechNote page shows another body than the stored one");
    }
}

TEST_F(WalkTest, TheWindowAgreesWithTheTableAfterEveryStep)
{
    const auto seed = environmentNumber("ZORVANE_WALK_SEED", defaultSeed);
    const auto steps = environmentNumber("ZORVANE_WALK_STEPS", 1000);
    Walk walk(seed);
    BoxAnswers boxes(walk);
    for (unsigned step = 0; step < steps && !walk.failed(); ++step) {
        if (walk.chance(25))
            otherProgramStep(walk);
        else
            userStep(walk, boxes);
        if (!walk.failed())
            checkInvariant(walk);
    }
    EXPECT_FALSE(walk.failed()) << walk.failure();
    std::cout << "walk of " << steps << " steps from seed " << seed << ": " << walk.errors()
              << " refusals of records changed or deleted by another program\n";
}

}  // namespace
}  // namespace zorvane::test
