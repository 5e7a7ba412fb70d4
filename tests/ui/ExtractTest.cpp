/*
 * Drives the command that writes the shown technote to a text file, from the save dialog through
 * its questions and warnings to the bytes on disk. The command does not return while a modal
 * window is open, so a test first sets up a ModalWatcher with the answers and only then calls
 * Extracttechnote1Click through guarded. A box that opens during the confirming key needs a second
 * watcher, made inside the first one's handler before that key is sent. Results are checked
 * against the form's boxes, literal text or the table itself.
 */
#include "DisplayLines.h"
#include "ExtractFile.h"
#include "MainWindowFixture.h"
#include "ModalWatcher.h"
#include "TechnoteSaveDialog.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QMessageBox>

#include <filesystem>
#include <fstream>

namespace zorvane::test {
namespace {

namespace fs = std::filesystem;

// Two records, with the form on the first: tests pass their numbers, 1 and 2, to expectedFile, so
// the order of the rows in SetUp matters.
class ExtractTest : public MainWindowFixture {
protected:
    const QString longParagraph = QString("A paragraph much wider than the memo, so that the memo breaks it into "
                                          "several display lines where its words no longer fit. ")
                                      .repeated(4);

    void SetUp() override
    {
        // The empty line inside the first body must survive into the file; the second body has no
        // line breaks of its own, so any in its output come from the memo's wrapping.
        createTable({{"FORMS", "CENTRE A FORM", "All", "TEAM", "first\r\n\r\nthird"},
                     {"STRINGS", "FORMAT", "2.0", "TEAM", longParagraph.toStdString()}});
        openForm();
        showForm();
    }
    void TearDown() override
    {
        // A confirmed extraction changes the current directory of the whole process; without this
        // the next test would start in this test's folder.
        fs::current_path(startDirectory);
        MainWindowFixture::TearDown();
    }

    // Types `name` into the save dialog and confirms; answers a create question with `create`.
    void extractTo(const QString& name, bool create = true)
    {
        // The question box opens inside confirm(), so its watcher has to exist before that call.
        // When no question comes, `asked` stays empty, which is how a test tells that the file was
        // written without asking.
        ModalWatcher dialog([&](QWidget* modal) {
            ASSERT_EQ(modal, form->SaveDialog);
            typeName(name);
            ModalWatcher question([&](QWidget* box) {
                asked = qobject_cast<QMessageBox*>(box)->text();
                QTest::mouseClick(buttonOf(box, create ? "&Yes" : "&No"), Qt::LeftButton);
            });
            confirm();
            // A refused or declined name leaves the dialog running, and the command below would
            // never return unless it is closed here.
            if (form->SaveDialog->isVisible())
                form->SaveDialog->reject();  // the dialog refused; the user gives up
        });
        guarded(&TfrmMain::Extracttechnote1Click);
    }
    void typeName(const QString& name)
    {
        auto* edit = form->SaveDialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_TRUE(edit);
        edit->setText(name);
    }
    // Returns only after a box opened by the key has been answered, so the caller can look at the
    // dialog's state straight away.
    void confirm() { QTest::keyClick(form->SaveDialog->findChild<QLineEdit*>("fileNameEdit"), Qt::Key_Return); }
    // The text must match exactly, with the ampersand of the shortcut: "&Yes", not "Yes". Null
    // when no button has it.
    static QAbstractButton* buttonOf(QWidget* box, const QString& text)
    {
        for (auto* button : box->findChildren<QAbstractButton*>()) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }
    // Binary mode keeps each \r\n as it was written. A file that cannot be opened reads as empty.
    QByteArray read(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        return QByteArray::fromStdString({std::istreambuf_iterator<char>(file), {}});
    }
    // Built from what the form shows at the moment of the call, so call it while the extracted
    // record is still the current one. The memo's text is broken at its present font and width, as
    // displayLines does it.
    QByteArray expectedFile(qint64 number)
    {
        return extractFileBytes({number, form->Topic->text(), form->Category->currentText(),
                                 form->DelphiVersion->currentText(),
                                 displayLines(form->Information->toPlainText(), form->Information->font(),
                                              form->Information->lineWidth())});
    }

    // Taken when the fixture is constructed, before an extraction can change the current
    // directory.
    fs::path startDirectory = fs::current_path();
    QString asked;
};

TEST_F(ExtractTest, TheSaveDialogsSettings)
{
    auto* dialog = form->SaveDialog;
    EXPECT_EQ(dialog->windowTitle(), "Save technote");
    EXPECT_EQ(dialog->nameFilters(),
              (QStringList{"Technote (*.tnt)", "Text files (*.txt)", "All Files (*.*)"}));
    EXPECT_EQ(dialog->defaultSuffix(), "TNT");
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    // Without this option Qt would ask before replacing a file, and an existing file is to be
    // replaced silently.
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
}

TEST_F(ExtractTest, WritesWhatTheTechNotePageShowsToANewFileAfterAsking)
{
    const auto path = dir.file("centre.tnt");
    extractTo(QString::fromStdString(path));
    EXPECT_TRUE(asked.contains("does not exist")) << asked.toStdString();
    EXPECT_EQ(read(path), expectedFile(1));
    // Spelled out rather than computed, so that a change in the layout shows even if expectedFile
    // changes along with it.
    EXPECT_TRUE(read(path).endsWith("Technote : \r\nfirst\r\n\r\nthird\r\n"));
    EXPECT_EQ(fs::current_path(), dir.path()) << "the chosen folder became the current directory";
}

TEST_F(ExtractTest, AWideParagraphIsWrittenWhereTheMemoWrapsIt)
{
    form->Table.Next();
    const auto path = dir.file("format.tnt");
    extractTo(QString::fromStdString(path));
    const auto lines = read(path).split('\n');
    EXPECT_GT(lines.size(), 14 + 2 + 1) << "the paragraph became several lines";
    EXPECT_EQ(read(path), expectedFile(2));
}

TEST_F(ExtractTest, UnsavedTypingAndTheBoxesTextAreWrittenAsShown)
{
    showPage(form->TechNote);
    form->Topic->setFocus();
    QTest::keyClicks(form->Topic, "UNSAVED ");
    form->Category->setEditText("TYPED CATEGORY");
    const auto path = dir.file("typed.tnt");
    extractTo(QString::fromStdString(path));
    const auto bytes = read(path);
    EXPECT_TRUE(bytes.contains("Topic : \r\nUNSAVED CENTRE A FORM\r\n"));
    EXPECT_TRUE(bytes.contains("Category : \r\nTYPED CATEGORY\r\n"));
    EXPECT_EQ(probe.scalar("SELECT Topic FROM Notebin WHERE Id = 1"), "CENTRE A FORM") << "the table is unchanged";
}

TEST_F(ExtractTest, ANewTechnoteIsNumberMinusOne)
{
    form->Newtechnote1Click();
    const auto path = dir.file("new.tnt");
    extractTo(QString::fromStdString(path));
    EXPECT_TRUE(read(path).startsWith("Zorvane\r\n---------------\r\nTechnote No. : -1\r\n"));
}

TEST_F(ExtractTest, AnExistingFileIsReplacedWithoutAQuestion)
{
    const auto path = dir.file("old.tnt");
    // The temporary stream closes at the end of the statement, so the old content is on disk
    // before the extraction starts.
    std::ofstream(path) << "old content that is longer than nothing";
    extractTo(QString::fromStdString(path));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(read(path), expectedFile(1));
}

TEST_F(ExtractTest, DecliningToCreateKeepsTheDialogOpenAndWritesNothing)
{
    const auto path = dir.file("declined.tnt");
    extractTo(QString::fromStdString(path), false);
    EXPECT_FALSE(asked.isEmpty());
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(ExtractTest, ANameWithoutExtensionGetsTheDefaultOne)
{
    extractTo(QString::fromStdString(dir.file("plain")));
    // The suffix is added in the capitals the dialog holds: "plain" becomes "plain.TNT", which is
    // a different name from "plain.tnt" where case counts.
    EXPECT_TRUE(fs::exists(dir.file("plain.TNT")));
}

// The completer lists a folder when a thread has read it, which can be after
// the dialog closed; its list must not stay on the screen by itself.
TEST_F(ExtractTest, TheNameCompletersListNeverOutlivesTheDialog)
{
    extractTo(QString::fromStdString(dir.file("plain")));
    ASSERT_FALSE(form->SaveDialog->isVisible());
    auto* completer = form->SaveDialog->findChild<QLineEdit*>("fileNameEdit")->completer();
    ASSERT_TRUE(completer);
    // "pl" matches the plain.TNT just written, so the completer has something to list once the
    // folder has been read.
    completer->setCompletionPrefix(QString::fromStdString(dir.file("pl")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return completer->completionCount() > 0; }));
    completer->complete();  // what the late folder listing does
    ASSERT_TRUE(completer->popup()->isVisible());
    // The waiting runs the event loop, which gives the list its chance to be hidden; nothing in
    // the test closes it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !completer->popup()->isVisible(); }));
}

TEST_F(ExtractTest, AFolderThatDoesNotExistIsRefusedByTheDialog)
{
    QString warning;
    ModalWatcher dialog([&](QWidget*) {
        typeName(QString::fromStdString(dir.file("no-such-folder/x.tnt")));
        ModalWatcher box([&](QWidget* modal) {
            warning = qobject_cast<QMessageBox*>(modal)->text();
            QTest::keyClick(modal, Qt::Key_Return);
        });
        confirm();
        EXPECT_TRUE(form->SaveDialog->isVisible()) << "stays open";
        form->SaveDialog->reject();
    });
    guarded(&TfrmMain::Extracttechnote1Click);
    EXPECT_TRUE(warning.contains("folder does not exist")) << warning.toStdString();
}

TEST_F(ExtractTest, TheTablesOwnFilesAreRefusedByTheDialog)
{
    // Both links lead to the table's file under harmless names, so comparing names alone would not
    // refuse them.
    fs::create_hard_link(path, dir.file("another-name.tnt"));
    fs::create_symlink(path, dir.file("link.tnt"));
    const std::string names[] = {"Notebin.DB",       "Notebin.DB-wal",   "Notebin.DB-shm", "Notebin.DB.lck",
                                 "Notebin.DB.claim", "another-name.tnt", "link.tnt"};
    const auto tableBytes = fs::file_size(path);
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        // Declared afresh for each name, so an answer left from the round before cannot satisfy
        // the checks.
        QString warning;
        bool stayedOpen = false;
        ModalWatcher dialog([&](QWidget*) {
            form->SaveDialog->selectNameFilter("All Files (*.*)");
            typeName(QString::fromStdString(dir.file(name)));
            ModalWatcher box([&](QWidget* modal) {
                warning = qobject_cast<QMessageBox*>(modal)->text();
                QTest::keyClick(modal, Qt::Key_Return);
            });
            confirm();
            // Noted before reject(), which closes the dialog in either case.
            stayedOpen = form->SaveDialog->isVisible();
            form->SaveDialog->reject();
        });
        guarded(&TfrmMain::Extracttechnote1Click);
        EXPECT_TRUE(stayedOpen);
        // The warning names the file as it was typed: for link.tnt the link's own path, not that
        // of the table it leads to.
        EXPECT_TRUE(warning.contains(QString::fromStdString(dir.file(name)))) << warning.toStdString();
        EXPECT_TRUE(warning.contains("belongs to the open technote table")) << warning.toStdString();
    }
    // Size, integrity and row count together show that the refused names left the table as it was.
    EXPECT_EQ(fs::file_size(path), tableBytes);
    EXPECT_EQ(probe.scalar("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(probe.scalar("SELECT count(*) FROM Notebin"), "2");
}

TEST_F(ExtractTest, TheDialogReopensWithTheLastConfirmedNameAndFilter)
{
    const auto first = QString::fromStdString(dir.file("first.txt"));
    ModalWatcher choose([&](QWidget*) {
        form->SaveDialog->selectNameFilter("Text files (*.txt)");
        typeName(first);
        ModalWatcher yes(ModalWatcher::clickButton("&Yes"));
        confirm();
    });
    guarded(&TfrmMain::Extracttechnote1Click);
    ASSERT_TRUE(fs::exists(first.toStdString()));

    // Changes both the filter and the name and then cancels, so the third run can tell confirmed
    // values from merely entered ones.
    ModalWatcher cancelled([&](QWidget*) {
        form->SaveDialog->selectNameFilter("All Files (*.*)");
        typeName("something else");
        form->SaveDialog->reject();
    });
    guarded(&TfrmMain::Extracttechnote1Click);

    QString name;
    QString filter;
    ModalWatcher reopened([&](QWidget*) {
        name = form->SaveDialog->findChild<QLineEdit*>("fileNameEdit")->text();
        filter = form->SaveDialog->selectedNameFilter();
        form->SaveDialog->reject();
    });
    guarded(&TfrmMain::Extracttechnote1Click);
    // The full path was typed, but the dialog reopens with the file name alone.
    EXPECT_EQ(name, "first.txt");
    EXPECT_EQ(filter, "Text files (*.txt)") << "a cancelled run changes neither";
}

TEST_F(ExtractTest, AFileThatCannotBeCreatedIsReported)
{
    QString error;
    ModalWatcher dialog([&](QWidget*) {
        // On Linux /proc exists, so the folder passes the dialog's check, yet no file can be
        // created there, whatever the user's rights.
        typeName("/proc/zorvane-technote.tnt");
        ModalWatcher yes(ModalWatcher::clickButton("&Yes"));
        confirm();
    });
    // Stands outside the dialog's handler so that it is still waiting when that handler has
    // returned. It can therefore meet the save dialog too, which it passes over; keepAnswering
    // leaves it ready for the error box that follows.
    ModalWatcher box([&](QWidget* modal) {
        if (modal == form->SaveDialog)
            return;
        error = qobject_cast<QMessageBox*>(modal)->text();
        QTest::keyClick(modal, Qt::Key_Return);
    });
    box.keepAnswering();
    guarded(&TfrmMain::Extracttechnote1Click);
    EXPECT_EQ(error, "Cannot create file /proc/zorvane-technote.tnt.");
}

}  // namespace
}  // namespace zorvane::test
