/*
 * Checks what closing the main window does under different answers to its confirmation box, and
 * how the window behaves when its table is missing, closed or renamed away. ShutdownTest starts
 * from a two-row table and a shown window; the StartupFailureTest cases open the form themselves,
 * since the table's state at that moment matters to them. A ModalWatcher holding the answer must
 * be in place before the call that raises a box, and is asked afterwards what was shown. The form
 * is driven directly, while `probe` reads and alters the database beside it.
 */
#include "MainWindowFixture.h"
#include "ModalWatcher.h"

#include "ErrorGuard.h"

#include <QLabel>
#include <QLineEdit>

namespace zorvane::test {
namespace {

class ShutdownTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        // The table must exist before openForm(): opening the form without one raises an error
        // box, as the StartupFailureTest cases show.
        createTable(technotes({"ALPHA", "BRAVO"}));
        openForm();
        showForm();
    }
    // The page comes first because a hidden widget cannot take the focus. The keys land in front
    // of the field's text, so X typed on ALPHA gives XALPHA and puts the table into Edit.
    void typeIntoTopic(const QString& text)
    {
        showPage(form->TechNote);
        form->Topic->setFocus();
        QTest::keyClicks(form->Topic, text);
    }
};

TEST_F(ShutdownTest, YesClosesTheTableDroppingAnUnsavedEdit)
{
    typeIntoTopic("X");
    ASSERT_EQ(form->Table.state(), CursorState::Edit);
    ModalWatcher watcher(ModalWatcher::clickButton("&Yes"));
    form->Close1Click();
    EXPECT_EQ(watcher.title(), "Confirm");
    EXPECT_EQ(watcher.text(), "Close Zorvane ?");
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->Table.active());
    // A posted edit would show here as XALPHA,BRAVO.
    EXPECT_EQ(probe.scalar("SELECT group_concat(Topic) FROM Notebin"), "ALPHA,BRAVO");
}

TEST_F(ShutdownTest, AnyOtherAnswerKeepsEverythingAsItWas)
{
    const std::pair<const char*, std::function<void(QWidget*)>> answers[] = {
        {"No", ModalWatcher::clickButton("&No")},
        {"Escape", ModalWatcher::pressKey(Qt::Key_Escape)},
        {"close box", [](QWidget* modal) { modal->close(); }},
    };
    // Typed once, ahead of the loop: a round that posted or cancelled the edit would fail its own
    // state check.
    typeIntoTopic("X");
    for (const auto& [name, answer] : answers) {
        SCOPED_TRACE(name);
        ModalWatcher watcher(answer);
        form->close();  // the close box's way
        EXPECT_TRUE(watcher.seen());
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->Table.state(), CursorState::Edit);
        EXPECT_EQ(form->Topic->text(), "XALPHA");
    }
}

TEST_F(ShutdownTest, EnterAnswersYes)
{
    // No button is chosen first, so Return reaches the box's default, which must be Yes.
    ModalWatcher watcher(ModalWatcher::pressKey(Qt::Key_Return));
    form->close();
    EXPECT_FALSE(form->isVisible());
}

TEST_F(ShutdownTest, ClosingWithTheTableClosedStillAsks)
{
    form->Table.Close();
    ModalWatcher watcher(ModalWatcher::clickButton("&Yes"));
    form->close();
    EXPECT_TRUE(watcher.seen());
    EXPECT_FALSE(form->isVisible());
}

class StartupFailureTest : public MainWindowFixture {};

TEST_F(StartupFailureTest, AMissingTableIsReportedOnceAndTheWindowStillWorks)
{
    ModalWatcher watcher(ModalWatcher::clickButton("OK"));
    openForm();
    EXPECT_EQ(watcher.count(), 1);
    EXPECT_EQ(watcher.title(), "Zorvane");
    EXPECT_EQ(watcher.text(), QString::fromStdString("The technote table does not exist\nFile: " + path +
                                                     "\nMake one with notebin create."));
    EXPECT_FALSE(form->Table.active());
    showForm();
    EXPECT_EQ(form->PageControl->currentWidget(), form->Index);
    EXPECT_EQ(form->DBIndex->model()->rowCount(), 0);
    EXPECT_EQ(form->Topic->text(), "");
    EXPECT_EQ(form->Information->toPlainText(), "");

    // A second watcher keeps the startup box out of this check.
    ModalWatcher quiet(ModalWatcher::clickButton("OK"));
    for (int tick = 0; tick < 3; ++tick)
        runGuarded([&] { form->tick(); });
    EXPECT_FALSE(quiet.seen()) << "a closed table is no new failure every second";
    EXPECT_EQ(form->StatusPanel0->text(), "Technote Count : n/a");
}

TEST_F(StartupFailureTest, KeysInBoundControlsOfAClosedTableDoNothing)
{
    ModalWatcher watcher(ModalWatcher::clickButton("OK"));
    watcher.keepAnswering();
    openForm();
    showForm();
    showPage(form->TechNote);
    // The first of the two is the startup error, since the watcher was set up before openForm().
    EXPECT_EQ(watcher.count(), 2) << "the page change's refresh reports the closed table";
    EXPECT_EQ(watcher.text(), "Cannot perform this operation on a closed dataset.");
    form->Topic->setFocus();
    QTest::keyClicks(form->Topic, "ABC");
    EXPECT_EQ(form->Topic->text(), "");
}

TEST_F(StartupFailureTest, AFailingTickIsReportedOnceUntilATickSucceeds)
{
    createTable(technotes({"ALPHA"}));
    openForm();
    ModalWatcher watcher(ModalWatcher::clickButton("OK"));
    watcher.keepAnswering();
    auto tick = [&] { runGuarded([&] { form->tick(); }); };
    // Renaming takes the table from the form's queries without losing its row, so the count is 1
    // once the name is back.
    probe.execute("ALTER TABLE Notebin RENAME TO Gone");
    tick();
    tick();
    // Two ticks have failed by now. Overwriting the clock shows that the third, which fails too,
    // still writes it.
    form->StatusPanel1->setText("stopped");
    tick();
    EXPECT_TRUE(form->StatusPanel1->text().startsWith("System Date/Time : ")) << "the clock goes on";
    EXPECT_EQ(watcher.count(), 1);
    EXPECT_TRUE(watcher.text().startsWith("no such table")) << watcher.text().toStdString();
    EXPECT_EQ(form->StatusPanel0->text(), "Technote Count : n/a");

    probe.execute("ALTER TABLE Gone RENAME TO Notebin");
    tick();
    EXPECT_EQ(form->StatusPanel0->text(), "Technote Count : 1");
    probe.execute("ALTER TABLE Notebin RENAME TO Gone");
    tick();
    EXPECT_EQ(watcher.count(), 2) << "reported again after a tick that succeeded";
}

}  // namespace
}  // namespace zorvane::test
