/*
 * Drives the main form with simulated keys and clicks and checks that the edits, memo and grid
 * agree with its Table cursor. A typed value passes through three places, which the tests tell
 * apart: the control's own text, the cursor's field once it is handed over, and the stored row
 * once it is posted. The fixture's probe reads and changes stored rows past the cursor, so it also
 * plays the other program. One test checks keptCaret alone, without a form.
 */
#include "MainWindowFixture.h"
#include "ModalWatcher.h"

#include <QLabel>
#include <QLineEdit>
#include "DisplayLines.h"
#include "KeptCaret.h"

#include <QClipboard>
#include <QTextBlock>

namespace zorvane::test {
namespace {

class BoundControlsTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        // The table has to exist before openForm, which otherwise meets an opening failure. The
        // topics get the Ids 1 to 3 in this order, and the tests rely on that.
        createTable(technotes({"ALPHA", "BRAVO", "CHARLIE"}));
        openForm();
        showForm();
    }
    // The first argument is compared with Id. The value is read through probe, so a change shows
    // here only after a post, unlike in form->Table.text().
    QString stored(const char* topicOrder, const char* field)
    {
        return QString::fromStdString(probe.scalar(std::string("SELECT ") + field + " FROM Notebin WHERE Id = " +
                                                   topicOrder));
    }
    void focusGrid()
    {
        // Qt gives the keyboard focus only to a visible widget, so the grid's page comes first.
        showPage(form->Index);
        form->DBIndex->setFocus();
    }
};

TEST_F(BoundControlsTest, ShowTheCurrentRecordAndFollowEveryMove)
{
    EXPECT_EQ(form->Topic->text(), "ALPHA");
    EXPECT_EQ(form->TechnoteSource->text(), "TEAM");
    EXPECT_EQ(form->Information->toPlainText(), "Body of ALPHA");
    // No event loop runs between the move and the checks, so the controls must follow within the
    // call itself.
    form->Table.Next();
    EXPECT_EQ(form->Topic->text(), "BRAVO");
    EXPECT_EQ(form->Information->toPlainText(), "Body of BRAVO");
    form->Table.Insert();
    EXPECT_EQ(form->Topic->text(), "");
    form->Table.Cancel();
    EXPECT_EQ(form->Topic->text(), "BRAVO");
    form->Table.Close();
    EXPECT_EQ(form->Topic->text(), "");
    EXPECT_EQ(form->Information->toPlainText(), "");
}

TEST_F(BoundControlsTest, TheFirstKeyThatChangesTextStartsEditingAndTakesEffect)
{
    showPage(form->TechNote);
    form->Topic->setFocus();
    // The caret starts before the text (a key typed without this gives QALPHA in a later test), so
    // End is needed for "xy" to land after ALPHA.
    QTest::keyClick(form->Topic, Qt::Key_End);
    EXPECT_EQ(form->Table.state(), CursorState::Browse) << "moving the caret changes nothing";
    QTest::keyClicks(form->Topic, "xy");
    EXPECT_EQ(form->Table.state(), CursorState::Edit);
    EXPECT_EQ(form->Topic->text(), "ALPHAXY") << "upper case as typed";
    EXPECT_EQ(form->Table.text("Topic"), "ALPHA") << "handed over only later";
    form->TechnoteSource->setFocus();
    EXPECT_EQ(form->Table.text("Topic"), "ALPHAXY") << "handed over when the focus left";
    EXPECT_EQ(stored("1", "Topic"), "ALPHA") << "not stored before a post";
}

TEST_F(BoundControlsTest, PastedTextIsUpperCasedToo)
{
    showPage(form->TechNote);
    QApplication::clipboard()->setText("pasted words");
    form->TechnoteSource->setFocus();
    form->TechnoteSource->selectAll();
    QTest::keyClick(form->TechnoteSource, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(form->Table.state(), CursorState::Edit);
    EXPECT_EQ(form->TechnoteSource->text(), "PASTED WORDS");
}

TEST_F(BoundControlsTest, EnterInTheMemoStartsEditingAndTheFieldKeepsCrLf)
{
    showPage(form->TechNote);
    form->Information->setFocus();
    form->Information->moveCursor(QTextCursor::End);
    QTest::keyClick(form->Information, Qt::Key_Return);
    QTest::keyClicks(form->Information, "second line");
    EXPECT_EQ(form->Table.state(), CursorState::Edit);
    // The memo still has the focus, so Post itself collects its text. On the way each line break
    // turns from the control's \n into the field's \r\n, and back again for display.
    form->Table.Post();
    EXPECT_EQ(stored("1", "Technote"), "Body of ALPHA\r\nsecond line");
    EXPECT_EQ(form->Information->toPlainText(), "Body of ALPHA\nsecond line");
}

TEST_F(BoundControlsTest, EscapeShowsTheFieldAgainAndKeepsTheState)
{
    showPage(form->TechNote);
    form->Topic->setFocus();
    QTest::keyClicks(form->Topic, "Z");
    QTest::keyClick(form->Topic, Qt::Key_Escape);
    EXPECT_EQ(form->Topic->text(), "ALPHA");
    EXPECT_EQ(form->Table.state(), CursorState::Edit);
    form->Information->setFocus();
    QTest::keyClicks(form->Information, "abc");
    QTest::keyClick(form->Information, Qt::Key_Escape);
    EXPECT_EQ(form->Information->toPlainText(), "Body of ALPHA");
    // Escape left the cursor in Edit, so this post really writes the record; ALPHA in the row
    // shows that the dropped "Z" had not reached the field.
    form->Table.Post();
    EXPECT_EQ(stored("1", "Topic"), "ALPHA") << "nothing typed survived Escape";
}

TEST_F(BoundControlsTest, EditsAcceptNoMoreCharactersThanTheFieldHolds)
{
    showPage(form->TechNote);
    form->Topic->setFocus();
    form->Topic->selectAll();
    // Two keys more than the 128 that fit. Selecting all first lets the first W replace ALPHA, so
    // the old text takes up none of the room.
    QTest::keyClicks(form->Topic, QString(130, 'W'));
    EXPECT_EQ(form->Topic->text(), QString(128, 'W'));
}

TEST_F(BoundControlsTest, LongerValuesWrittenElsewhereAreShownWhole)
{
    // 200 characters exceed the 128 that can be typed: the limit holds for input and must not cut
    // what is shown.
    probe.execute("UPDATE Notebin SET Topic = '" + std::string(200, 'L') + "' WHERE Id = 2");
    form->Table.Next();
    EXPECT_EQ(form->Topic->text(), QString(200, 'L'));
}

TEST_F(BoundControlsTest, PostHandsOverTextStillBeingTyped)
{
    showPage(form->TechNote);
    form->Topic->setFocus();
    QTest::keyClicks(form->Topic, "Q");
    form->Table.Post();
    EXPECT_EQ(stored("1", "Topic"), "QALPHA");
}

TEST_F(BoundControlsTest, MovingTheGridStoresAChangedRecord)
{
    showPage(form->TechNote);
    form->TechnoteSource->setFocus();
    form->TechnoteSource->selectAll();
    QTest::keyClicks(form->TechnoteSource, "someone");
    focusGrid();
    // The cursor is still in Edit here. Moving off the record posts it first, which is why row 1
    // already holds SOMEONE while the controls show BRAVO.
    QTest::keyClick(form->DBIndex, Qt::Key_Down);
    EXPECT_EQ(form->Table.recordNumber(), 2);
    EXPECT_EQ(form->Topic->text(), "BRAVO");
    EXPECT_EQ(stored("1", "TechnoteSource"), "SOMEONE");
    QTest::keyClick(form->DBIndex, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(form->Table.recordNumber(), 3);
    QTest::keyClick(form->DBIndex, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(form->Table.recordNumber(), 1);
    QTest::keyClick(form->DBIndex, Qt::Key_Up);
    EXPECT_EQ(form->Table.recordNumber(), 1);
}

TEST_F(BoundControlsTest, ClickingARowMakesItCurrent)
{
    auto* grid = form->DBIndex;
    // Model rows count from 0 and recordNumber from 1, so row 2 is record 3. Column 1 holds the
    // topic.
    const auto rect = grid->visualRect(grid->model()->index(2, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(form->Table.recordNumber(), 3);
    EXPECT_EQ(grid->currentIndex().row(), 2);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(form->Table.recordNumber(), 3) << "clicking the current row does not move";
}

TEST_F(BoundControlsTest, TheGridShowsANewRecordWhereItWillBeInsertedAndNeverEditsItself)
{
    form->Table.Next();
    // The new row goes in before the current record: with BRAVO at row 1 the grid shows ALPHA, the
    // empty row, BRAVO, CHARLIE, four rows in all.
    form->Table.Insert();
    auto* model = form->DBIndex->model();
    ASSERT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->data(model->index(0, 1)).toString(), "ALPHA");
    EXPECT_EQ(model->data(model->index(1, 1)).toString(), "");
    EXPECT_EQ(model->data(model->index(2, 1)).toString(), "BRAVO");
    EXPECT_EQ(form->DBIndex->currentIndex().row(), 1);

    focusGrid();
    QTest::keyClick(form->DBIndex, Qt::Key_Escape);
    EXPECT_EQ(form->Table.state(), CursorState::Browse) << "Escape in the grid cancels";
    EXPECT_EQ(model->rowCount(), 3);
    QTest::keyClick(form->DBIndex, Qt::Key_Insert);
    QTest::keyClick(form->DBIndex, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(form->Table.state(), CursorState::Browse);
    EXPECT_EQ(probe.scalar("SELECT count(*) FROM Notebin"), "3");
}

TEST_F(BoundControlsTest, LeavingTheGridDropsAnUntouchedNewRecord)
{
    focusGrid();
    form->Table.Insert();
    showPage(form->TechNote);
    form->Topic->setFocus();
    EXPECT_EQ(form->Table.state(), CursorState::Browse);

    focusGrid();
    form->Table.Insert();
    // A field written by code is enough to make the new record count as touched, so it is kept
    // where the one above was dropped.
    form->Table.setText("Topic", "WRITTEN");
    form->Topic->setFocus();
    EXPECT_EQ(form->Table.state(), CursorState::Insert) << "something was written into it";
}

TEST_F(BoundControlsTest, AShownMemoLaysOutItsDisplayLines)
{
    showPage(form->TechNote);
    const QString text = "A first paragraph that is long enough to be wrapped by the memo at least once or twice "
                         "when it is shown at the width the window gives it, with words of varying length. "
                         "It goes on for a while longer, so that the memo has to break it into several lines, "
                         "each as long as the words that fit allow, and the last one shorter than the rest.\n\n"
                         "short\nlast";
    form->Information->setPlainText(text);
    QApplication::processEvents();
    QStringList shown;
    // Each block is one paragraph, and its layout holds the lines Qt really broke it into. An
    // empty paragraph still has one line, which adds an empty string.
    for (auto block = form->Information->document()->firstBlock(); block.isValid(); block = block.next()) {
        auto* layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i)
            shown << block.text().mid(layout->lineAt(i).textStart(), layout->lineAt(i).textLength());
    }
    const auto computed = displayLines(text, form->Information->font(), form->Information->lineWidth());
    EXPECT_EQ(computed, shown);
    // Without wrapping there would be four lines: the long paragraph, the empty one, "short" and
    // "last". Six or more prove that the long one was broken at least twice, so the comparison
    // above tested wrapping.
    EXPECT_GE(computed.size(), 6);
}

TEST(KeptCaretTest, StaysBesideTheSameCharactersWhenAnotherProgramChangedTheText)
{
    struct Case {
        const char* name;
        QString before;
        QString after;
        int caret;
        int kept;
    };
    // The caret keeps its distance from the start in the common beginning and its distance from
    // the end in the common ending. For "same end" the old text has 19 characters and the caret
    // stands at 12, 7 before the end; the new text has 23, which gives 16. In the changed part the
    // position stays but is cut to the new length, so 5 in "ab" becomes 2.
    const Case cases[] = {
        {"at the end: at the new end", "body", "body appended", 4, 13},
        {"at the end of an emptied text", "body", "", 4, 0},
        {"in the part both begin with", "body appended", "body changed", 2, 2},
        {"in the part both end with", "old start, same end", "new beginning, same end", 12, 16},
        {"at the start", "body", "prefixed body", 0, 0},
        {"inside the changed part", "abcdef", "abXYZef", 3, 3},
        {"inside a changed part longer than the new text", "abcdefgh", "ab", 5, 2},
        {"the same text", "same", "same", 2, 2},
        {"a caret past the end counts as at the end", "ab", "abc", 9, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keptCaret(c.before, c.after, c.caret), c.kept);
    }
}

// Another program extends the field the user is about to extend; what the
// user types after moving to the end still lands at the end.
TEST_F(BoundControlsTest, TypingGoesWhereTheCaretIsWhenAnotherProgramChangedTheRecord)
{
    struct Case {
        const char* field;
        QWidget* control;
        // Plain End reaches the end of a one-line edit; the memo needs Ctrl+End to reach the end
        // of its whole text.
        Qt::KeyboardModifiers toEnd;
        QString shown;
    };
    const Case cases[] = {
        {"Technote", form->Information, Qt::ControlModifier, "Body of ALPHA OTHER yy1"},
        {"Topic", form->Topic, Qt::NoModifier, "ALPHA OTHER YY1"},
    };
    showPage(form->TechNote);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        c.control->setFocus();
        QTest::keyClick(c.control, Qt::Key_End, c.toEnd);
        // The change falls between placing the caret and the first key. In the memo the caret
        // stands at 13, the end of "Body of ALPHA"; the stored text then grows by the 6 characters
        // of " OTHER", so the caret has to be at 19 when " yy1" arrives.
        ASSERT_EQ(probe.execute(std::string("UPDATE Notebin SET ") + c.field + " = " + c.field +
                                " || ' OTHER' WHERE Id = 1"),
                  "");
        QTest::keyClicks(c.control, " yy1");
        guarded(&TfrmMain::Savetechnote1Click);
        EXPECT_EQ(stored("1", c.field), c.shown);
    }
}

// The same after a save the table refused because another program had
// changed the record, and Escape in the grid.
TEST_F(BoundControlsTest, TypingAfterARefusedSaveGoesWhereTheCaretIs)
{
    showPage(form->TechNote);
    form->Information->setFocus();
    QTest::keyClick(form->Information, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(form->Information, " yy0");
    ASSERT_EQ(probe.execute("UPDATE Notebin SET Technote = Technote || ' OTHER' WHERE Id = 1"), "");
    // The watcher must be in place before the key that saves, because the message box is modal and
    // has to be answered while it is open.
    ModalWatcher refused(ModalWatcher::pressKey(Qt::Key_Return));
    QTest::keyClick(form->Information, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(refused.text(), "The record was changed by another program since it was read\nFile: " +
                                  QString::fromStdString(path) +
                                  "\nEscape in the grid drops your changes and shows the record as it is stored now.");
    showPage(form->Index);
    form->DBIndex->setFocus();
    // This gives up the refused edit with its " yy0" and reads the record anew, so the text typed
    // next follows OTHER.
    QTest::keyClick(form->DBIndex, Qt::Key_Escape);
    showPage(form->TechNote);
    form->Information->setFocus();
    QTest::keyClick(form->Information, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(form->Information, " yy1");
    EXPECT_EQ(form->Information->toPlainText(), "Body of ALPHA OTHER yy1");
    guarded(&TfrmMain::Savetechnote1Click);
    EXPECT_EQ(stored("1", "Technote"), "Body of ALPHA OTHER yy1");
}

}  // namespace
}  // namespace zorvane::test
