/*
 * Runs the main form's commands through menu items, buttons, shortcuts and direct handler calls,
 * and checks the cursor's state, the stored rows and the Category and DelphiVersion boxes. Unlike
 * the bound edits, the two boxes do not hand their text over when the cursor moves: certain events
 * refresh them from the current record, and Save writes them into it. The fixtures differ in the
 * table the form meets: three records, none, one with a required Topic, or no table at all. A
 * ModalWatcher is set up before a step that may open a dialog, since it has to answer while the
 * dialog is open.
 */
#include "DeferredFailures.h"
#include "ErrorGuard.h"
#include "MainWindowFixture.h"
#include "ModalWatcher.h"

#include <QAction>
#include <QComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <functional>
#include <stdexcept>
#include <utility>

namespace zorvane::test {
namespace {

class CommandsTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        // Each record has its own category and version, so a box that was not refreshed after a
        // move is seen at once. The rows get the Ids 1 to 3 in this order.
        createTable({{"GENERAL", "ALPHA", "1.0", "TEAM", "a"},
                     {"FORMS", "BRAVO", "2.0", "TEAM", "b"},
                     {"SYSTEM", "CHARLIE", "3.0", "TEAM", "c"}});
        openForm();
        showForm();
    }
    // Reads the text shown and not the current list item: the boxes are editable, and their text
    // need not be in the list.
    std::pair<QString, QString> boxes() const
    {
        return {form->Category->currentText(), form->DelphiVersion->currentText()};
    }
    // Selecting all first makes the keys replace the old text. The callers bring up the TechNote
    // page beforehand so that the box can take the focus; tests that stay on the Index page use
    // setEditText instead.
    void typeInto(QComboBox* box, const QString& text)
    {
        box->lineEdit()->setFocus();
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), text);
    }
    // In SQL a NULL operand makes the whole || chain NULL, so this suits only rows in which all
    // three columns have a value.
    std::string storedRow(int id) const
    {
        return probe.scalar("SELECT Category || '|' || Topic || '|' || DelphiVersion FROM Notebin WHERE Id = " +
                            std::to_string(id));
    }
    using Boxes = std::pair<QString, QString>;
};

TEST_F(CommandsTest, StartUpShowsTheFirstRecordsCategoryAndVersion)
{
    EXPECT_EQ(boxes(), (Boxes{"GENERAL", "1.0"}));
}

TEST_F(CommandsTest, NextAndPreviousMoveAndRefreshTheBoxes)
{
    form->ToolButton8->click();
    EXPECT_EQ(form->Table.recordNumber(), 2);
    EXPECT_EQ(boxes(), (Boxes{"FORMS", "2.0"}));
    form->ToolButton7Click();
    EXPECT_EQ(form->Table.recordNumber(), 1);
    EXPECT_EQ(boxes(), (Boxes{"GENERAL", "1.0"}));
}

TEST_F(CommandsTest, PreviousOnTheFirstRecordReplacesTypedText)
{
    showPage(form->TechNote);
    typeInto(form->Category, "TYPED");
    // There is no record before the first, so the cursor stays where it is. The boxes must be
    // refreshed all the same, which means the refresh cannot hang on the record having changed.
    form->ToolButton7Click();
    EXPECT_EQ(form->Table.recordNumber(), 1);
    EXPECT_EQ(boxes(), (Boxes{"GENERAL", "1.0"}));
    form->ToolButton8Click();
    form->ToolButton8Click();
    typeInto(form->DelphiVersion, "9.9");
    // The two calls before reached CHARLIE, the last record; this one has nowhere to go and checks
    // the same at the other end.
    form->ToolButton8Click();
    EXPECT_EQ(boxes(), (Boxes{"SYSTEM", "3.0"}));
}

// The boxes' lists go on from the text the boxes show: Down gives the item
// after it, and the drop-down marks it.
TEST_F(CommandsTest, TheListsCurrentItemIsTheOneTheBoxShows)
{
    form->ToolButton8Click();
    form->ToolButton8Click();
    ASSERT_EQ(boxes(), (Boxes{"SYSTEM", "3.0"}));
    // The text alone would not show a mistake here: setEditText leaves currentIndex as it was, and
    // Down would then go on from the wrong item.
    EXPECT_EQ(form->DelphiVersion->itemText(form->DelphiVersion->currentIndex()), "3.0");
    EXPECT_EQ(form->Category->itemText(form->Category->currentIndex()), "SYSTEM");
    showPage(form->TechNote);
    form->DelphiVersion->setFocus();
    QTest::keyClick(form->DelphiVersion, Qt::Key_Down);
    EXPECT_EQ(form->DelphiVersion->currentText(), "All") << "the item after 3.0";

    struct Case {
        const char* typed;
        int current;
    };
    // An item becomes current only when the whole text matches, case included: "2.0" is item 1 and
    // "All" item 3, while "2." and "ALL" match nothing and give -1. Completion that turned "2."
    // into "2.0" would fail the check of the text.
    const Case cases[] = {{"2.0", 1}, {"2.", -1}, {"ALL", -1}, {"All", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        typeInto(form->DelphiVersion, c.typed);
        EXPECT_EQ(form->DelphiVersion->currentText(), c.typed) << "the text stays as typed";
        EXPECT_EQ(form->DelphiVersion->currentIndex(), c.current);
    }
}

TEST_F(CommandsTest, MovingOnStoresTypedFieldsButNotTheBoxes)
{
    showPage(form->TechNote);
    form->Topic->setFocus();
    QTest::keyClicks(form->Topic, "X");
    typeInto(form->Category, "NOT STORED");
    // The move posts the edit begun by the "X" in Topic. Category keeps its old value in the row
    // because only Save copies the boxes into the record.
    form->ToolButton8Click();
    EXPECT_EQ(storedRow(1), "GENERAL|XALPHA|1.0");
}

TEST_F(CommandsTest, UserPageChangesRefreshTheBoxesInBothDirections)
{
    showPage(form->TechNote);  // a change from code raises no refresh...
    typeInto(form->Category, "TYPED");
    auto* tabs = form->PageControl->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    EXPECT_EQ(form->PageControl->currentWidget(), form->Index);
    EXPECT_EQ(boxes(), (Boxes{"GENERAL", "1.0"})) << "...a change by the user does";
    form->Category->setEditText("AGAIN");
    form->DBIndex->setFocus();
    // Ctrl+Tab in the grid turns to the next page, which counts as a change by the user just as
    // the click on the tab does.
    QTest::keyClick(form->DBIndex, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(form->PageControl->currentWidget(), form->TechNote);
    EXPECT_EQ(boxes(), (Boxes{"GENERAL", "1.0"}));
}

TEST_F(CommandsTest, ChoosingAnotherRowInTheGridRefreshesTheBoxes)
{
    form->Category->setEditText("TYPED");
    form->DBIndex->setFocus();
    QTest::keyClick(form->DBIndex, Qt::Key_Down);
    EXPECT_EQ(boxes(), (Boxes{"FORMS", "2.0"})) << "Save now writes BRAVO's values, not ALPHA's typed one";
    // Save writes the boxes into whatever record is current. Had they kept "TYPED" after the move,
    // it would now overwrite the category of BRAVO.
    form->Savetechnote1Click();
    EXPECT_EQ(storedRow(2), "FORMS|BRAVO|2.0");
}

TEST_F(CommandsTest, TypedTextStaysWhileTheSameRecordIsCurrent)
{
    showPage(form->TechNote);
    typeInto(form->Category, "TYPED");
    form->Topic->setFocus();
    QTest::keyClicks(form->Topic, "Y");  // Edit reads the record again
    probe.execute("UPDATE Notebin SET Technote = 'other' WHERE Id = 2");
    form->Table.recordCount();  // takes in the other program's change
    EXPECT_EQ(boxes(), (Boxes{"TYPED", "1.0"}));
}

TEST_F(CommandsTest, NewOpensAnEmptyRecordOnTheTechNotePage)
{
    form->DBIndex->setFocus();
    form->Table.Next();
    form->Newtechnote1->trigger();
    EXPECT_EQ(form->PageControl->currentWidget(), form->TechNote);
    EXPECT_EQ(QApplication::focusWidget(), form->Topic) << "the focus was on the Index page";
    EXPECT_EQ(form->Table.state(), CursorState::Insert);
    EXPECT_EQ(boxes(), (Boxes{"", ""}));
    EXPECT_EQ(form->Topic->text(), "");

    form->TechnoteSource->setFocus();
    // The new record from the first call has nothing written into it, so the second call drops it
    // and starts another instead of posting it.
    form->Newtechnote1Click();
    EXPECT_EQ(QApplication::focusWidget(), form->TechnoteSource) << "already on the TechNote page";
    EXPECT_EQ(probe.scalar("SELECT count(*) FROM Notebin"), "3") << "the untouched new record was dropped";
}

TEST_F(CommandsTest, NewThenSaveStoresTheBoxesText)
{
    form->Newtechnote1Click();
    // New has already moved the focus to Topic, so no setFocus is needed. The edit turns "delta"
    // into upper case, while the version box keeps "All" as typed.
    QTest::keyClicks(form->Topic, "delta");
    typeInto(form->Category, "DATABASE");
    typeInto(form->DelphiVersion, "All");
    form->SaveToolButton->click();
    EXPECT_EQ(form->Table.state(), CursorState::Browse);
    EXPECT_EQ(storedRow(4), "DATABASE|DELTA|All");
    EXPECT_EQ(boxes(), (Boxes{"DATABASE", "All"}));
}

TEST_F(CommandsTest, EscapeAfterNewBringsBackTheRecordsOwnValues)
{
    form->Newtechnote1Click();
    showPage(form->Index);  // a refresh while inserting shows the new record's empty values
    form->DBIndex->setFocus();
    // Cancelling makes ALPHA current again, and that must refresh the boxes, which were emptied
    // for the new record.
    QTest::keyClick(form->DBIndex, Qt::Key_Escape);
    EXPECT_EQ(form->Table.state(), CursorState::Browse);
    EXPECT_EQ(boxes(), (Boxes{"GENERAL", "1.0"})) << "the emptied boxes would clear ALPHA's values on Save";
}

TEST_F(CommandsTest, SaveWritesTheBoxesIntoTheCurrentRecordEveryTime)
{
    showPage(form->TechNote);
    typeInto(form->Category, "STRINGS");
    form->Savetechnote1Click();
    EXPECT_EQ(storedRow(1), "STRINGS|ALPHA|1.0");
    form->Savetechnote1Click();  // from browse again, nothing changed: written again
    EXPECT_EQ(storedRow(1), "STRINGS|ALPHA|1.0");
    // Ten characters more than the 40 that Category holds; the box accepts them, and the cut comes
    // when Save writes the field.
    form->Category->setEditText(QString(50, 'C'));
    form->Savetechnote1Click();
    EXPECT_EQ(storedRow(1), std::string(40, 'C') + "|ALPHA|1.0") << "cut to the field's width";
}

// A table written by another tool: the boxes show what its fields hold, and
// Save writes back only what the user changed.
TEST_F(CommandsTest, SaveKeepsTheStoredBytesOfBoxesNobodyTouched)
{
    // The last byte, FF, is not valid UTF-8, so the box can show it only as U+FFFD. Writing the
    // shown text back would replace that byte, hence the check with hex(). quote() tells an empty
    // text from NULL, which a box shows alike.
    ASSERT_EQ(probe.execute("UPDATE Notebin SET Category = CAST(x'434154FF' AS TEXT), DelphiVersion = '' "
                            "WHERE Id = 1"), "");
    // Makes the cursor read the row that probe has just changed; the boxes are checked against it
    // below.
    form->Table.refresh();
    showPage(form->TechNote);
    ASSERT_EQ(form->Category->currentText(), QString("CAT") + QChar(0xFFFD));
    form->Topic->setFocus();
    QTest::keyClicks(form->Topic, "EDITED ");
    QTest::keyClick(form->Topic, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(probe.scalar("SELECT hex(Category) || '|' || quote(DelphiVersion) || '|' || Topic FROM Notebin "
                           "WHERE Id = 1"),
              "434154FF|''|EDITED ALPHA");
}

TEST_F(CommandsTest, DeleteAsksWithTheStoredTopic)
{
    form->ToolButton8Click();
    ModalWatcher no(ModalWatcher::clickButton("&No"));
    form->Deletetechnote1Click();
    EXPECT_EQ(no.title(), "Confirm");
    EXPECT_EQ(no.text(), "Delete BRAVO");
    EXPECT_EQ(probe.scalar("SELECT count(*) FROM Notebin"), "3");

    ModalWatcher yes(ModalWatcher::clickButton("&Yes"));
    // With BRAVO gone the record after it becomes current, and the edits and boxes have to show
    // CHARLIE.
    form->DeleteToolButton->click();
    EXPECT_EQ(probe.scalar("SELECT group_concat(Topic) FROM Notebin"), "ALPHA,CHARLIE");
    EXPECT_EQ(form->Topic->text(), "CHARLIE");
    EXPECT_EQ(boxes(), (Boxes{"SYSTEM", "3.0"}));
}

TEST_F(CommandsTest, DeleteOfATopicBeingTypedNamesTheStoredOne)
{
    showPage(form->TechNote);
    form->Topic->setFocus();
    // The edit now shows ZALPHA, but that text is not posted, so the prompt has to take the topic
    // from the stored record.
    QTest::keyClicks(form->Topic, "Z");
    ModalWatcher no(ModalWatcher::clickButton("&No"));
    QTest::keyClick(form->Topic, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(no.text(), "Delete ALPHA") << "Ctrl+D works from inside the edit";
}

TEST_F(CommandsTest, DeleteWithAnEmptyTopicAsksDeleteAlone)
{
    // A NULL topic adds nothing to the prompt, which leaves the word and its trailing space.
    probe.execute("UPDATE Notebin SET Topic = NULL WHERE Id = 1");
    form->Table.refresh();
    ModalWatcher no(ModalWatcher::clickButton("&No"));
    form->Deletetechnote1Click();
    EXPECT_EQ(no.text(), "Delete ");
}

// Another program deletes the record being edited: Delete, answered Yes,
// finds it gone as asked, drops the edit and shows the neighbour; nothing
// else is removed, and the next moves meet no refusal.
TEST_F(CommandsTest, DeleteOfAnEditedRecordThatAnotherProgramDeletedEndsInBrowse)
{
    form->ToolButton8Click();  // BRAVO
    showPage(form->TechNote);
    form->Topic->setFocus();
    QTest::keyClicks(form->Topic, "X");
    ASSERT_EQ(form->Table.state(), CursorState::Edit);
    probe.execute("DELETE FROM Notebin WHERE Topic = 'BRAVO'");
    // Calls the timer's work by hand, so the form meets the other program's deletion at a known
    // point, before the prompt opens.
    form->tick();

    ModalWatcher yes(ModalWatcher::clickButton("&Yes"));
    runGuarded([&] { form->Deletetechnote1Click(); });
    EXPECT_TRUE(yes.seen());
    EXPECT_EQ(form->Table.state(), CursorState::Browse);
    EXPECT_EQ(form->Topic->text(), "CHARLIE");
    EXPECT_EQ(probe.scalar("SELECT group_concat(Topic) FROM Notebin"), "ALPHA,CHARLIE");
    EXPECT_EQ(form->Table.recordCount(), 2);

    // No dialog is expected here. The watcher would close one with Return, so that a refusal fails
    // the check below instead of leaving the test waiting in a modal box.
    ModalWatcher noError(ModalWatcher::pressKey(Qt::Key_Return));
    runGuarded([&] { form->ToolButton7Click(); });
    EXPECT_FALSE(noError.seen()) << noError.text().toStdString();
    EXPECT_EQ(form->Topic->text(), "ALPHA");
}

// The timer ticks on while the prompt is shown: when the record it names
// goes away meanwhile, Yes must not delete the neighbour that took its place.
TEST_F(CommandsTest, DeleteRemovesOnlyTheRecordThePromptNamed)
{
    form->ToolButton8Click();  // BRAVO
    // The action runs while the prompt is open: BRAVO is deleted and the form ticks before Yes is
    // clicked. By then another record may be current, so Delete must go by the record it asked
    // about and not by the cursor's place.
    ModalWatcher yes([this](QWidget* box) {
        probe.execute("DELETE FROM Notebin WHERE Topic = 'BRAVO'");
        form->tick();
        ModalWatcher::clickButton("&Yes")(box);
    });
    runGuarded([&] { form->Deletetechnote1Click(); });
    EXPECT_EQ(yes.text(), "Delete BRAVO");
    EXPECT_EQ(probe.scalar("SELECT group_concat(Topic) FROM Notebin"), "ALPHA,CHARLIE");
    EXPECT_EQ(form->Topic->text(), "CHARLIE");
    EXPECT_EQ(form->Table.state(), CursorState::Browse);
}

TEST_F(CommandsTest, DeleteAfterNewDiscardsOnlyTheNewRecord)
{
    form->Newtechnote1Click();
    QTest::keyClicks(form->Topic, "NEW");
    ModalWatcher yes(ModalWatcher::clickButton("&Yes"));
    // The new record was not posted, so Yes has only the pending insert to discard, and the three
    // stored rows stay.
    form->Deletetechnote1Click();
    EXPECT_TRUE(yes.seen());
    EXPECT_EQ(form->Table.state(), CursorState::Browse);
    EXPECT_EQ(probe.scalar("SELECT count(*) FROM Notebin"), "3");
}

TEST_F(CommandsTest, DeletingTheLastTechnoteEmptiesTheBoxes)
{
    // Leaves ALPHA as the only record, so that deleting it empties the table.
    probe.execute("DELETE FROM Notebin WHERE Id > 1");
    form->Table.refresh();
    ModalWatcher yes(ModalWatcher::clickButton("&Yes"));
    form->Deletetechnote1Click();
    EXPECT_EQ(form->Table.recordCount(), 0);
    EXPECT_EQ(boxes(), (Boxes{"", ""}));
    form->Savetechnote1Click();  // inserts: the deleted technote's values must not come back
    EXPECT_EQ(probe.scalar("SELECT count(*) FROM Notebin WHERE Category IS NULL AND DelphiVersion IS NULL"), "1");
}

TEST_F(CommandsTest, ShortcutsActWhereverTheFocusIs)
{
    showPage(form->TechNote);
    form->Information->setFocus();
    // The TechNote page is already shown, so New leaves the focus in the memo. The keys below
    // still reach Topic because QTest sends them to the widget it is given.
    QTest::keyClick(form->Information, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(form->Table.state(), CursorState::Insert);
    QTest::keyClicks(form->Topic, "BY KEYS");
    form->Category->lineEdit()->setFocus();
    QTest::keyClick(form->Category->lineEdit(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(form->Table.state(), CursorState::Browse);
    EXPECT_EQ(probe.scalar("SELECT count(*) FROM Notebin WHERE Topic = 'BY KEYS'"), "1");
}

// What reacts to a stored post cannot make it a failed one: a reaction's
// failure is kept and shown by the guard of the event that led to it.
TEST_F(CommandsTest, AFailingReactionToAStoredPostIsShownWithoutFailingThePost)
{
    bool failOnce = true;
    QObject::connect(form->DataSource, &DataSource::currentRecordChanged, form.get(), [&] {
        // react catches what the reaction throws and keeps it for later, so the exception does not
        // travel through the signal into Save. The exchange makes the first call the only one that
        // throws; later signals, such as those of a refresh, add no second failure.
        DeferredFailures::react([&] {
            if (std::exchange(failOnce, false))
                throw std::runtime_error("a reaction failed");
        });
    });
    showPage(form->TechNote);
    typeInto(form->Category, "STRINGS");
    EXPECT_NO_THROW(form->Savetechnote1Click());
    EXPECT_EQ(storedRow(1), "STRINGS|ALPHA|1.0");
    EXPECT_EQ(form->Table.state(), CursorState::Browse);
    ModalWatcher error(ModalWatcher::clickButton("OK"));
    // The guarded action does nothing itself; the guard shows the failure kept since Save. The
    // message gains a full stop on the way.
    runGuarded([] {});
    EXPECT_EQ(error.text(), "a reaction failed.");
}

class EmptyTableCommandsTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        createTable({});
        openForm();
        showForm();
    }
};

TEST_F(EmptyTableCommandsTest, DeleteAsksNothingAndMovesLeaveTheBoxesAlone)
{
    form->Category->setEditText("KEPT");
    // Would answer a prompt with Yes if one appeared; the test expects that it sees none.
    ModalWatcher watcher(ModalWatcher::clickButton("&Yes"));
    form->Deletetechnote1Click();
    form->ToolButton7Click();
    form->ToolButton8Click();
    form->Newtechnote1Click();
    // New empties the boxes, so the text is set again before the second Delete. That one drops the
    // untouched new record, again without a question and without a refresh.
    form->Category->setEditText("KEPT");
    form->Deletetechnote1Click();
    QApplication::processEvents();
    EXPECT_FALSE(watcher.seen());
    EXPECT_EQ(form->Category->currentText(), "KEPT");
}

TEST_F(EmptyTableCommandsTest, SaveInsertsWithTheBoxesText)
{
    form->Category->setEditText("GRAPHICS");
    form->DelphiVersion->setEditText("3.0");
    // There is no current record to edit, so Save begins a new one and posts it with the text of
    // the boxes.
    form->Savetechnote1Click();
    EXPECT_EQ(probe.scalar("SELECT Category || '|' || DelphiVersion FROM Notebin"), "GRAPHICS|3.0");
    EXPECT_EQ(form->Table.recordCount(), 1);
}

class RequiredTopicCommandsTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        // The table is written out here because Topic has to be NOT NULL: a post without a topic
        // must fail, which the tests of this fixture build on.
        probe.execute("PRAGMA journal_mode = WAL; CREATE TABLE Notebin (Id INTEGER PRIMARY KEY, Category "
                      "VARCHAR(40), Topic VARCHAR(128) NOT NULL, DelphiVersion VARCHAR(16), TechnoteSource "
                      "VARCHAR(64), Technote TEXT); INSERT INTO Notebin (Category, Topic, DelphiVersion) VALUES "
                      "('GENERAL', 'ALPHA', '1.0'), ('FORMS', 'BRAVO', '2.0');");
        openForm();
        showForm();
    }
};

TEST_F(RequiredTopicCommandsTest, AFailedAutomaticPostLeavesCursorAndBoxesAlone)
{
    form->Newtechnote1Click();
    // Something has to be written into the new record: an untouched one would be dropped by the
    // move, and no post would be tried.
    QTest::keyClicks(form->TechnoteSource, "SOURCE");
    form->Category->setEditText("TYPED");
    ModalWatcher error(ModalWatcher::clickButton("OK"));
    // Next posts the pending record before it moves. The post fails, so the move and the refresh
    // after it must not happen, and the cursor stays in Insert with the typed category still in
    // its box.
    guarded(&TfrmMain::ToolButton8Click);
    EXPECT_EQ(error.text(), "Field 'Topic' must have a value.");
    EXPECT_EQ(form->Table.state(), CursorState::Insert);
    EXPECT_EQ(form->Category->currentText(), "TYPED");
    EXPECT_EQ(form->focusWidget(), form->Topic) << "the focus went to the empty required field";
}

TEST_F(RequiredTopicCommandsTest, AFailedSaveLeavesTheBoxesTextInTheRecord)
{
    form->Newtechnote1Click();
    form->Category->setEditText("TYPED");
    form->DelphiVersion->setEditText("3.0");
    ModalWatcher error(ModalWatcher::clickButton("OK"));
    // Save copies the boxes into the record before it posts. When the post fails the copied values
    // stay in the pending record, so the user can add a topic and save again.
    guarded(&TfrmMain::Savetechnote1Click);
    EXPECT_EQ(error.text(), "Field 'Topic' must have a value.");
    EXPECT_EQ(form->Table.state(), CursorState::Insert);
    EXPECT_EQ(form->Table.text("Category"), "TYPED");
    EXPECT_EQ(form->Table.text("DelphiVersion"), "3.0");
}

class ClosedTableCommandsTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        // No table was created, so opening fails with a message. The watcher must exist before
        // openForm to close it, and it is needed only during set-up.
        ModalWatcher openingFailure(ModalWatcher::clickButton("OK"));
        openForm();
        showForm();
    }
};

TEST_F(ClosedTableCommandsTest, EveryCommandReportsTheClosedTable)
{
    // Pointers to the handlers, so that one loop can run each through guarded, which shows the
    // exception as a message.
    const std::pair<const char*, void (TfrmMain::*)()> commands[] = {
        {"Previous", &TfrmMain::ToolButton7Click}, {"Next", &TfrmMain::ToolButton8Click},
        {"New", &TfrmMain::Newtechnote1Click},     {"Delete", &TfrmMain::Deletetechnote1Click},
        {"Save", &TfrmMain::Savetechnote1Click},
    };
    for (const auto& [name, command] : commands) {
        SCOPED_TRACE(name);
        ModalWatcher error(ModalWatcher::clickButton("OK"));
        guarded(command);
        EXPECT_EQ(error.text(), "Cannot perform this operation on a closed dataset.");
    }
    EXPECT_EQ(form->PageControl->currentWidget(), form->TechNote) << "New showed the page before it failed";
}

// Menu items, buttons and the page control reach their handlers through Qt's
// signals, which no exception may cross: the failure is shown where it happens.
TEST_F(ClosedTableCommandsTest, FailuresOfHandlersReachedBySignalsAreShownNotThrown)
{
    const std::pair<const char*, std::function<void()>> senders[] = {
        {"the Save menu item", [this] { form->Savetechnote1->trigger(); }},
        {"the New button", [this] { form->NewToolButton->click(); }},
        {"the Next button", [this] { form->ToolButton8->click(); }},
        {"a page change", [this] { form->PageControl->setCurrentWidget(form->Index); }},
    };
    {
        // Going to the TechNote page would itself report the closed table, so the signal is held
        // back. The step is needed because a tab widget signals only a real change: the page
        // change in the list must start from another page. The braces end the blocking before the
        // loop.
        const QSignalBlocker quietly(form->PageControl);
        form->PageControl->setCurrentWidget(form->TechNote);
    }
    for (const auto& [name, send] : senders) {
        SCOPED_TRACE(name);
        ModalWatcher error(ModalWatcher::clickButton("OK"));
        // Nothing here wraps the sender in a guard, so the message can come only from the slot the
        // signal reaches.
        EXPECT_NO_THROW(send());
        EXPECT_EQ(error.text(), "Cannot perform this operation on a closed dataset.");
    }
}

}  // namespace
}  // namespace zorvane::test
