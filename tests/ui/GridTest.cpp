// The grid's highlight and the cursor's record never part: every way of
// making another row current moves the cursor, and a refused move takes the
// highlight back.
#include "MainWindowFixture.h"
#include "ModalWatcher.h"

#include <QItemSelectionModel>

namespace zorvane::test {
namespace {

class GridTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        createTable(technotes({"ALPHA", "BRAVO", "CHARLIE"}));
        openForm();
        showForm();
        showPage(form->Index);
        form->DBIndex->setFocus();
    }
    int highlighted() const
    {
        const auto selected = form->DBIndex->selectionModel()->selectedRows();
        return selected.size() == 1 ? selected.front().row() : -1;
    }
    std::int64_t current() { return form->Table.recordNumber(); }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(form->DBIndex, Qt::Key(key), modifiers);
    }
    QPoint centreOf(int row, int column) const
    {
        return form->DBIndex->visualRect(form->DBIndex->model()->index(row, column)).center();
    }
};

TEST_F(GridTest, TabPastARowsLastCellMovesTheCursorToTheNextRecordAndStopsAtTheLastCell)
{
    const int lastColumn = form->DBIndex->model()->columnCount() - 1;
    press(Qt::Key_End);
    ASSERT_EQ(form->DBIndex->currentIndex().column(), lastColumn);
    press(Qt::Key_Tab);
    EXPECT_EQ(current(), 2);
    EXPECT_EQ(highlighted(), 1);
    EXPECT_EQ(form->DBIndex->currentIndex().column(), 0);

    press(Qt::Key_Down);
    press(Qt::Key_End);
    press(Qt::Key_Tab);
    EXPECT_EQ(current(), 3) << "stays on the last record's last cell";
    EXPECT_EQ(highlighted(), 2);
    EXPECT_EQ(form->DBIndex->currentIndex().column(), lastColumn);

    press(Qt::Key_Home);
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(current(), 2) << "Shift+Tab before a row's first cell goes to the record before";
    EXPECT_EQ(highlighted(), 1);
    EXPECT_EQ(form->DBIndex->currentIndex().column(), lastColumn);
}

TEST_F(GridTest, ShiftTabStopsAtTheFirstCell)
{
    press(Qt::Key_Home);
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(current(), 1);
    EXPECT_EQ(highlighted(), 0);
    EXPECT_EQ(form->DBIndex->currentIndex().column(), 0);
}

// Tab at the grid's last cell and Shift+Tab at its first, pressed where a
// user's keys go (the widget with the focus): the focus stays in the grid, so
// Ctrl+Home and Ctrl+End still move through the technotes.
TEST_F(GridTest, TabAndShiftTabAtTheGridsEndsKeepTheFocusInTheGrid)
{
    struct End {
        const char* name;
        int toEnd;  // Ctrl with this key reaches the end
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int cellKey;  // to the row's first or last cell
        std::int64_t record;
        int thenKey;  // Ctrl with this key goes to the other end
        std::int64_t thenRecord;
    };
    const End ends[] = {
        {"Tab at the last cell", Qt::Key_End, Qt::Key_Tab, Qt::NoModifier, Qt::Key_End, 3, Qt::Key_Home, 1},
        {"Shift+Tab at the first cell", Qt::Key_Home, Qt::Key_Backtab, Qt::ShiftModifier, Qt::Key_Home, 1,
         Qt::Key_End, 3},
    };
    const auto focused = [] { return QApplication::focusWidget(); };
    for (const auto& end : ends) {
        SCOPED_TRACE(end.name);
        form->DBIndex->setFocus();
        ASSERT_EQ(focused(), form->DBIndex);
        press(end.toEnd, Qt::ControlModifier);
        press(end.cellKey);
        const auto cell = form->DBIndex->currentIndex();
        for (int again = 0; again < 2; ++again) {
            QTest::keyClick(focused(), end.key, end.modifiers);
            ASSERT_EQ(focused(), form->DBIndex)
                << "the focus went to " << (focused() ? focused()->metaObject()->className() : "nothing");
        }
        EXPECT_EQ(form->DBIndex->currentIndex(), cell);
        EXPECT_EQ(current(), end.record);
        QTest::keyClick(focused(), Qt::Key(end.thenKey), Qt::ControlModifier);
        EXPECT_EQ(current(), end.thenRecord);
        EXPECT_EQ(highlighted(), end.thenRecord - 1);
    }
}

TEST_F(GridTest, ATypedLetterMovesNeitherTheHighlightNorTheRecord)
{
    press(Qt::Key_Right);  // the topics, where Qt's keyboard search would look
    for (const char* letters : {"c", "b", "C"}) {
        SCOPED_TRACE(letters);
        QTest::keyClicks(form->DBIndex, letters);
        EXPECT_EQ(current(), 1);
        EXPECT_EQ(highlighted(), 0);
    }
}

TEST_F(GridTest, PressingOnOneRowAndReleasingOnAnotherMovesTheCursorToTheSecond)
{
    auto* viewport = form->DBIndex->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, centreOf(0, 1));
    QTest::mouseMove(viewport, centreOf(2, 1));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, centreOf(2, 1));
    EXPECT_EQ(highlighted(), form->DBIndex->currentIndex().row());
    EXPECT_EQ(current(), highlighted() + 1);
    EXPECT_EQ(form->TechNote->findChild<QLineEdit*>("Topic")->text(),
              QString::fromStdString(form->Table.text("Topic")));
}

TEST_F(GridTest, AClickOnAnotherRowMovesTheCursorThere)
{
    QTest::mouseClick(form->DBIndex->viewport(), Qt::LeftButton, {}, centreOf(2, 0));
    EXPECT_EQ(current(), 3);
    EXPECT_EQ(highlighted(), 2);
}

class RequiredTopicGridTest : public GridTest {
protected:
    void SetUp() override
    {
        probe.execute("PRAGMA journal_mode = WAL; CREATE TABLE Notebin (Id INTEGER PRIMARY KEY, Category "
                      "VARCHAR(40), Topic VARCHAR(128) NOT NULL, DelphiVersion VARCHAR(16), TechnoteSource "
                      "VARCHAR(64), Technote TEXT); INSERT INTO Notebin (Topic) VALUES ('ALPHA'), ('BRAVO');");
        openForm();
        showForm();
    }
};

// A new record without its required topic cannot be stored, so the cursor
// cannot leave it: the highlight stays on the new record's row.
TEST_F(RequiredTopicGridTest, ARefusedMoveTakesTheHighlightBack)
{
    form->Newtechnote1Click();
    form->TechnoteSource->setFocus();
    QTest::keyClicks(form->TechnoteSource, "SOURCE ONLY");
    showPage(form->Index);
    form->DBIndex->setFocus();
    const int newRow = highlighted();
    ASSERT_GE(newRow, 0);
    ModalWatcher refused(ModalWatcher::pressKey(Qt::Key_Return));
    QTest::mouseClick(form->DBIndex->viewport(), Qt::LeftButton, {}, centreOf(newRow == 0 ? 1 : 0, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return refused.seen(); }));
    EXPECT_EQ(refused.text(), "Field 'Topic' must have a value.");
    EXPECT_EQ(form->Table.state(), CursorState::Insert);
    EXPECT_EQ(highlighted(), newRow);
    EXPECT_EQ(form->DBIndex->currentIndex().row(), newRow);
}

}  // namespace
}  // namespace zorvane::test
