// Print through a real spooler: run by tests/e2e/with_spooler.sh, which starts
// a private CUPS server with a PDF queue as the default printer and names the
// folder its PDFs land in.
#include "ChildProcess.h"
#include "ForeignOpens.h"
#include "MainWindowFixture.h"
#include "ModalWatcher.h"
#include "SharedPrinter.h"

#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

namespace zorvane::test {
namespace {

namespace fs = std::filesystem;

// A PDF queue of one test's own on the private spooler, for the test to
// remove or make refuse jobs; gone at the end.
class OwnQueue {
public:
    // A constructor cannot use ASSERT, which returns from its function, so a queue that could not
    // be added is recorded as a failure and the test goes on.
    explicit OwnQueue(std::string queueName)
        : name(std::move(queueName))
    {
        const auto added = ChildProcess::run({qEnvironmentVariable("ZORVANE_ADD_PDF_QUEUE").toStdString(), name});
        EXPECT_EQ(added.exitCode, 0) << "cannot add queue " << name << ": " << added.errors;
    }
    // The exit code goes unchecked: in the Removed case the test has already deleted the queue,
    // and there is nothing left to remove.
    ~OwnQueue() { ChildProcess::run({"lpadmin", "-x", name}); }
    // A copy would remove the same queue a second time, and the first removal would come while the
    // other object still relied on it.
    OwnQueue(const OwnQueue&) = delete;
    OwnQueue& operator=(const OwnQueue&) = delete;

    // The names of the queue's finished jobs as the spooler keeps them, oldest first.
    std::vector<QString> completedJobNames() const
    {
        const auto uri = qEnvironmentVariable("ZORVANE_SPOOLER_URI").toStdString() + "/printers/" + name;
        const auto jobs = ChildProcess::run({"ipptool", "-c", uri, "get-completed-jobs.test"});
        EXPECT_EQ(jobs.exitCode, 0) << jobs.output << jobs.errors;
        // One row per job: its id, state, name and more; the names here hold no comma.
        std::map<int, QString> byId;
        const auto rows = QString::fromStdString(jobs.output).split('\n', Qt::SkipEmptyParts);
        // Row 0 holds the column headings, so the jobs start at row 1.
        for (qsizetype row = 1; row < rows.size(); ++row) {
            const auto fields = rows[row].split(',');
            if (fields.size() > 2)
                byId[fields[0].toInt()] = fields[2];
        }
        std::vector<QString> names;
        // The map sorts by the id as a number, which gives the order of submission: job 9 comes
        // before job 10, where sorting the ids as text would put 10 first.
        for (const auto& [id, jobName] : byId)
            names.push_back(jobName);
        return names;
    }

    const std::string name;
};

class SpoolerPrintTest : public MainWindowFixture {
protected:
    // Without the variable this is an empty path, which SetUp() turns into a fatal failure before
    // it empties any folder.
    fs::path output = qEnvironmentVariable("ZORVANE_PDF_DIR").toStdString();

    void SetUp() override
    {
        ASSERT_FALSE(output.empty()) << "run me through with_spooler.sh";
        // Waiting comes before the folder is emptied: a job left by the test before could
        // otherwise drop its PDF in afterwards, and waitForPdf() would count two.
        waitUntilIdle();
        // The program keeps the printer and its settings; each test starts afresh on the default queue.
        sharedPrinter().setPrinterName(QPrinterInfo::defaultPrinterName());
        // Needed after TheDialogsChoicesTakeEffectAndAreKept, which leaves the shared printer at
        // two copies.
        sharedPrinter().setCopyCount(1);
        for (auto& entry : fs::directory_iterator(output))
            fs::remove(entry.path());
        createTable({{"PRINTING", "PRINTING A TECHNOTE WITH A TOPIC LONGER THAN THIRTY ONE CHARACTERS", "3.0", "TEAM",
                      "alpha line\r\n\r\nthird"}});
        openForm();
        showForm();
    }

    // Confirms the print dialog after `choose` has set its choices.
    void print(const std::function<void(QPrintDialog*)>& choose = [](QPrintDialog*) {})
    {
        // The watcher has to exist before Print1Click runs, because the dialog is modal and is
        // answered from inside that call. By the time guarded() returns, `choose` has run and the
        // dialog is accepted. With the default `choose` the dialog is confirmed with whatever the
        // shared printer has kept.
        ModalWatcher watcher([&](QWidget* modal) {
            auto* dialog = qobject_cast<QPrintDialog*>(modal);
            ASSERT_TRUE(dialog) << modal->metaObject()->className();
            choose(dialog);
            dialog->accept();
        });
        guarded(&TfrmMain::Print1Click);
        ASSERT_TRUE(watcher.seen());
    }

    // Confirms the print dialog on `queue`, which it must offer.
    void printOn(const OwnQueue& queue)
    {
        // The choice stays in the shared printer, so a plain print() afterwards goes to the same
        // queue. An ASSERT that fails in here leaves just this lambda; print() still accepts the
        // dialog, so its modal loop ends.
        print([&](QPrintDialog* dialog) {
            auto* printers = dialog->findChild<QComboBox*>("printers");
            ASSERT_TRUE(printers);
            const int index = printers->findText(QString::fromStdString(queue.name));
            ASSERT_GE(index, 0) << "the dialog offers " << queue.name;
            printers->setCurrentIndex(index);
        });
    }

    std::vector<fs::path> pdfs() const
    {
        std::vector<fs::path> found;
        for (auto& entry : fs::directory_iterator(output)) {
            if (entry.path().extension() == ".pdf")
                found.push_back(entry.path());
        }
        return found;
    }

    // Waits until the spooler has no job left (up to half a minute).
    static void waitUntilIdle()
    {
        // 300 tries with pauses of 100 ms make the 30 seconds, not counting the time lpstat takes.
        // Empty output counts as idle only with exit code 0, since an lpstat that failed may also
        // have printed nothing to its output. Running out of tries records a failure and returns,
        // so the caller carries on.
        for (int tries = 0; tries < 300; ++tries) {
            const auto jobs = ChildProcess::run({"/usr/bin/lpstat", "-o"});
            if (jobs.exitCode == 0 && jobs.output.empty())
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ADD_FAILURE() << "the spooler did not finish its jobs";
    }

    // The one PDF the queue made for the job just printed.
    fs::path waitForPdf()
    {
        // The PDF can be counted once the queue is idle, not before. None or several record a
        // failure and give an empty path, which the caller can test for. Several prints in one
        // test therefore need the earlier PDFs removed first.
        waitUntilIdle();
        const auto found = pdfs();
        if (found.size() != 1) {
            ADD_FAILURE() << found.size() << " PDFs from the spooler";
            return {};
        }
        return found.front();
    }

    struct Word {
        // Counted from 0, so the second page is 1.
        int page;
        double x, y;  // device units of the shared printer, from the printable area's corner
        QString text;
    };
    // pdftotext gives places in points, 72 to the inch, measured from the corner of the paper.
    // They are scaled to the printer's resolution and then moved to the corner of the printable
    // area: at 600 dpi a word 36 points from the edge is at 300 units, less the corner's offset.
    // Resolution and margins are read from the shared printer now, so they must still be those the
    // job was printed with.
    std::vector<Word> words(const fs::path& pdf)
    {
        const auto html = dir.file("words.html");
        ChildProcess::run({"/usr/bin/pdftotext", "-bbox", pdf.string(), html});
        std::ifstream file(html);
        const auto text = QString::fromStdString({std::istreambuf_iterator<char>(file), {}});
        auto& printer = sharedPrinter();
        const double scale = printer.resolution() / 72.0;
        const auto corner = printer.pageRect(QPrinter::DevicePixel).topLeft();
        // One pattern finds both page starts and words, so the matches come in the order of the
        // document. Each page start moves the counter on before that page's words are stored,
        // which is why it begins at -1.
        static const QRegularExpression item(
            R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="[\d.]+" yMax="[\d.]+">([^<]*)</word>)re");
        std::vector<Word> found;
        int page = -1;
        for (auto it = item.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            if (m.captured(0).startsWith("<page"))
                ++page;
            else
                found.push_back({page, m.captured(1).toDouble() * scale - corner.x(),
                                 m.captured(2).toDouble() * scale - corner.y(), m.captured(3)});
        }
        return found;
    }
    // Gives the first match in the order of the document, or null if there is none. The pointer
    // goes into the caller's vector and is good only as long as that vector lives unchanged.
    static const Word* find(const std::vector<Word>& words, const QString& text)
    {
        for (const auto& word : words) {
            if (word.text == text)
                return &word;
        }
        return nullptr;
    }
};

TEST_F(SpoolerPrintTest, PrintsTheTechNotePageAtItsPlacesUnderTheTopicsFirst31Characters)
{
    const OwnQueue queue("zorvanepage");
    showPage(form->TechNote);
    // Set in the control just before printing: finding TYPED in the PDF shows that the page
    // carries the control's current text.
    form->Category->setEditText("TYPED CATEGORY");
    printOn(queue);
    const auto pdf = waitForPdf();
    // The 31 characters end inside the word TOPIC, after its I.
    EXPECT_EQ(queue.completedJobNames(), std::vector<QString>{"PRINTING A TECHNOTE WITH A TOPI"});
    const auto found = words(pdf);
    struct Expected {
        const char* word;
        double y;
    };
    // Lines are 10 units apart. The body starts at 50, its empty second line takes 60, and "third"
    // lands on 70; a line break of \r\n counted twice would push it further down. The tolerance of
    // 1.5 is well below the spacing, so a word one line off fails.
    for (const auto& e : {Expected{"Category", 20}, Expected{"TYPED", 20}, Expected{"Delphi", 30},
                          Expected{"Technote", 40}, Expected{"alpha", 50}, Expected{"third", 70}}) {
        SCOPED_TRACE(e.word);
        const auto* word = find(found, e.word);
        ASSERT_TRUE(word);
        EXPECT_NEAR(word->y, e.y, 1.5);
    }
    // The pointer can be used unchecked: the loop's ASSERT_TRUE has already ended the test if
    // Category is not on the page.
    EXPECT_NEAR(find(found, "Category")->x, 10, 1.5);
    EXPECT_FALSE(find(found, "TOPIC")) << "the topic is not printed";
}

TEST_F(SpoolerPrintTest, TheDialogsChoicesTakeEffectAndAreKept)
{
    print([](QPrintDialog* dialog) {
        auto* copies = dialog->findChild<QSpinBox*>("copies");
        ASSERT_TRUE(copies);
        copies->setValue(2);
    });
    const auto pdf = waitForPdf();
    EXPECT_EQ(sharedPrinter().copyCount(), 2);
    // The technote fills one page, so two copies show up as two pages in a single PDF, and
    // waitForPdf() still finds one file.
    const auto info = ChildProcess::run({"/usr/bin/pdfinfo", pdf.string()}).output;
    EXPECT_NE(info.find("Pages:           2"), std::string::npos) << "two copies of the one page\n" << info;
    int shown = 0;
    // This reads the count before print() accepts the dialog, so a second job is sent as well; the
    // next SetUp() waits for it and clears its PDF away.
    print([&](QPrintDialog* dialog) { shown = dialog->findChild<QSpinBox*>("copies")->value(); });
    EXPECT_EQ(shown, 2) << "offered again the next time";
}

TEST_F(SpoolerPrintTest, ALongTechnoteContinuesOnASecondPage)
{
    QString body;
    for (int i = 0; i < 150; ++i)
        body += QStringLiteral("line%1\n").arg(i);
    showPage(form->TechNote);
    form->Information->setPlainText(body);
    print();
    const auto found = words(waitForPdf());
    ASSERT_FALSE(found.empty());
    // The last word lying on page 1, the second, rules out text on a third page. Finding line149
    // there shows that the end of the body was not cut off.
    EXPECT_EQ(found.back().page, 1) << "two pages";
    const auto* last = find(found, "line149");
    ASSERT_TRUE(last);
    EXPECT_EQ(last->page, 1);
}

// A Delphi-era printer layer passed at most 31 characters of the title to
// the queue: the job name keeps that many whole characters of the topic.
TEST_F(SpoolerPrintTest, TheJobIsNamedByTheTopicsFirst31Characters)
{
    struct Case {
        QString topic;
        QString jobName;
    };
    const QString thirty(30, 'T');
    const QString clef = QString::fromUcs4(U"\U0001D11E");  // a surrogate pair in Qt's text
    // The cases sit around the limit: 31 characters stay whole, and of 32 the Y is dropped. The
    // clef takes two QChars but counts as one character, so 30 T's and a clef are kept although
    // they make 32 QChars. The three umlauts do the same for bytes: 28 T's and three of them are
    // 31 characters but 34 bytes in UTF-8.
    const std::vector<Case> cases{
        {"SHORT TOPIC", "SHORT TOPIC"},
        {thirty + "X", thirty + "X"},
        {thirty + "XY", thirty + "X"},
        {thirty + clef + "REST", thirty + clef},
        {thirty.left(29) + clef + clef + "REST", thirty.left(29) + clef + clef},
        {thirty.left(28) + "\u00c4\u00d6\u00dc" + "REST", thirty.left(28) + "\u00c4\u00d6\u00dc"},
    };
    const OwnQueue queue("zorvanenames");
    showPage(form->TechNote);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        form->Topic->setText(cases[i].topic);
        // The first print selects the queue in the dialog; the later ones find it kept in the
        // shared printer.
        if (i == 0)
            printOn(queue);
        else
            print();
    }
    // Needed before asking for the names, because completedJobNames() lists finished jobs and
    // would miss one still in progress.
    waitUntilIdle();
    std::vector<QString> expected;
    for (const auto& c : cases)
        expected.push_back(c.jobName);
    EXPECT_EQ(queue.completedJobNames(), expected);
}

// A queue the dialog still offers but that is gone or refuses jobs prints
// nothing, and says so.
struct BrokenQueue {
    const char* what;
    std::vector<std::string> breaking;  // the command, before the queue's name
    QString message;
};

// GoogleTest finds this through the parameter's namespace and shows the case by its name instead
// of dumping the bytes of the struct.
void PrintTo(const BrokenQueue& queue, std::ostream* out) { *out << queue.what; }

class BrokenQueueTest : public SpoolerPrintTest, public ::testing::WithParamInterface<BrokenQueue> {};

TEST_P(BrokenQueueTest, PrintsNothingAndSaysSo)
{
    const OwnQueue queue("zorvanebroken");
    // This first print does two things: it proves that the queue works, and it leaves the queue
    // selected in the shared printer, so that the dialog comes up on it after it has been broken.
    printOn(queue);
    ASSERT_FALSE(waitForPdf().empty()) << "the queue printed before it broke";
    // With the first PDF gone, the check for an empty folder at the end speaks of the second print
    // alone.
    for (const auto& pdf : pdfs())
        fs::remove(pdf);

    // A copy, because the parameter is const. With the name added, the Removed case runs "lpadmin
    // -x zorvanebroken".
    auto command = GetParam().breaking;
    command.push_back(queue.name);
    const auto broken = ChildProcess::run(command);
    ASSERT_EQ(broken.exitCode, 0) << broken.errors;

    QString offered;
    // One answer serves both modals in turn: the print dialog is accepted as it stands, and
    // whatever follows it gets Return. The queue's name has to be read before accept() closes the
    // dialog.
    ModalWatcher watcher([&](QWidget* modal) {
        if (auto* dialog = qobject_cast<QPrintDialog*>(modal)) {
            offered = dialog->findChild<QComboBox*>("printers")->currentText();
            dialog->accept();
        } else {
            ModalWatcher::pressKey(Qt::Key_Return)(modal);
        }
    });
    watcher.keepAnswering();
    guarded(&TfrmMain::Print1Click);
    EXPECT_EQ(offered, QString::fromStdString(queue.name)) << "the dialog still offers the queue";
    EXPECT_EQ(watcher.count(), 2) << "the dialog, then the error box";
    EXPECT_EQ(watcher.title(), "Zorvane");
    EXPECT_EQ(watcher.text(), GetParam().message);
    waitUntilIdle();
    // front() is evaluated only if the check fails, and then there is a PDF to name.
    EXPECT_TRUE(pdfs().empty()) << pdfs().front();
}

// The lambda puts the case's name in place of a number, as in
// Queues/BrokenQueueTest.PrintsNothingAndSaysSo/Removed. GoogleTest takes letters, digits and
// underscores there, so `what` must have no spaces.
INSTANTIATE_TEST_SUITE_P(
    Queues, BrokenQueueTest,
    ::testing::Values(BrokenQueue{"Removed", {"lpadmin", "-x"}, "Printer selected is not valid."},
                      BrokenQueue{"RefusingJobs", {"cupsreject"},
                                  "The printer reported an error; the technote was not printed."}),
    [](const auto& info) { return std::string(info.param.what); });

// The dialog's page range takes a page number as a user types it, and prints
// the one page of the technote as before, whichever range was chosen; text
// that is no range is still refused.
TEST_F(SpoolerPrintTest, APageRangeIsAcceptedAndChangesNothing)
{
    // Returns the choice to make in the dialog. The lambda keeps the bare pointer, which is fine
    // for the string literals passed below but would dangle for a temporary string.
    const auto typePages = [](const char* pages) {
        return [pages](QPrintDialog* dialog) {
            auto* choice = dialog->findChild<QRadioButton*>("pagesRadioButton");
            ASSERT_TRUE(choice && choice->isEnabled());
            choice->setChecked(true);
            dialog->findChild<QLineEdit*>("pagesLineEdit")->setText(pages);
        };
    };
    struct Case {
        const char* what;
        std::function<void(QPrintDialog*)> choose;
        bool refused;
    };
    const std::vector<Case> cases{
        {"a page typed", typePages("2"), false},
        {"pages typed", typePages("2-3,5"), false},
        // After a range was accepted: the check is of what is typed now.
        {"text that is no range", typePages("two"), true},
        {"from and to",
         [](QPrintDialog* dialog) {
             auto* range = dialog->findChild<QRadioButton*>("printRange");
             ASSERT_TRUE(range && range->isEnabled());
             range->setChecked(true);
             for (const char* name : {"to", "from"}) {
                 auto* box = dialog->findChild<QSpinBox*>(name);
                 box->setFocus();
                 // Selecting the old number makes the typed 2 replace it; otherwise the digit
                 // would join it, and a 1 would become 12 or 21. The check of the value after that
                 // catches a box whose range does not admit 2.
                 box->selectAll();
                 QTest::keyClicks(box, "2");
                 EXPECT_EQ(box->value(), 2) << name;
             }
         },
         false},
    };
    showPage(form->TechNote);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString refusal;
        // `refusal` decides what an answer does. An accepted range passes through once: choose,
        // then OK. A refused one goes round three times: choose and OK, then the message box,
        // whose text is stored, then the dialog again, which is now rejected because `refusal` is
        // filled.
        ModalWatcher watcher([&](QWidget* modal) {
            auto* dialog = qobject_cast<QPrintDialog*>(modal);
            if (!dialog) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                refusal = box ? box->text() : modal->windowTitle();
                ModalWatcher::pressKey(Qt::Key_Return)(modal);
            } else if (!refusal.isEmpty()) {
                dialog->reject();  // back in the dialog after the refusal: give up
            } else {
                c.choose(dialog);
                // Later: a refusal runs its own box, which this answer must be free to see.
                QTimer::singleShot(0, dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                                   &QPushButton::click);
            }
        });
        watcher.keepAnswering();
        guarded(&TfrmMain::Print1Click);
        if (c.refused) {
            EXPECT_TRUE(refusal.contains("does not follow the correct syntax")) << refusal.toStdString();
            // An empty folder proves something only when no job is still on its way to becoming a
            // PDF.
            waitUntilIdle();
            EXPECT_TRUE(pdfs().empty()) << "printed after all";
            continue;
        }
        EXPECT_EQ(refusal, "");
        // On an empty path waitForPdf() has already recorded the failure, so the round is skipped
        // and the next range still gets its turn.
        const auto pdf = waitForPdf();
        if (pdf.empty())
            continue;
        const auto info = ChildProcess::run({"/usr/bin/pdfinfo", pdf.string()}).output;
        EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
        const auto found = words(pdf);
        EXPECT_TRUE(find(found, "Category") && find(found, "alpha") && find(found, "third")) << "the whole technote";
        // The next round's waitForPdf() expects exactly one PDF in the folder.
        fs::remove(pdf);
    }
}

// The output file's completer lists the folder typed, here the table's own,
// without opening a file in it.
TEST_F(SpoolerPrintTest, TheOutputFilesCompleterNeverReadsTheTable)
{
    // The working directory belongs to the whole process, so it is put back right after the print
    // call, ahead of the checks and of later tests.
    const auto startDirectory = fs::current_path();
    fs::current_path(dir.path());
    bool listed = false;
    ModalWatcher watcher([&](QWidget* modal) {
        auto* dialog = qobject_cast<QPrintDialog*>(modal);
        ASSERT_TRUE(dialog);
        auto* fileName = dialog->findChild<QLineEdit*>("filename");
        ASSERT_TRUE(fileName && fileName->completer());
        auto* model = qobject_cast<QFileSystemModel*>(fileName->completer()->model());
        ASSERT_TRUE(model);
        fileName->completer()->setCompletionPrefix(QString::fromStdString(dir.file("N")));
        // The model reads the folder in the background, so the test keeps the event loop running
        // until the table's file has an entry with a type, for at most 20 seconds. Waiting for the
        // type as well as the entry makes sure the file has been looked at and not merely named.
        listed = QTest::qWaitFor([&] {
            const auto index = model->index(QString::fromStdString(path));
            return index.isValid() && !model->type(index).isEmpty();
        }, 20000);
        dialog->reject();
    });
    guarded(&TfrmMain::Print1Click);
    fs::current_path(startDirectory);
    EXPECT_TRUE(listed) << "the completer listed the table's folder";
    const auto seen = ForeignOpens::take();
    // An empty list counts for something only together with `listed`: had the folder not been
    // read, nothing would have had cause to open the table.
    EXPECT_TRUE(seen.empty()) << seen.front();
}

TEST_F(SpoolerPrintTest, PrintingToTheTablesOwnFileIsRefused)
{
    // Taken before any attempt, so that the comparison after the loop would show a table file that
    // was cut short or replaced by a PDF.
    const auto tableBytes = fs::file_size(path);
    // The second name is SQLite's write-ahead log, which can hold committed changes not yet in the
    // main file, so writing over it could damage the table too.
    for (const auto& name : {path, path + "-wal"}) {
        SCOPED_TRACE(name);
        ModalWatcher error([&](QWidget* modal) {
            auto* dialog = qobject_cast<QPrintDialog*>(modal);
            // The second modal is the error box. It is closed with Return, and its title and text
            // are what the watcher reports after the call.
            if (!dialog) {
                QTest::keyClick(modal, Qt::Key_Return);
                return;
            }
            auto* printers = dialog->findChild<QComboBox*>("printers");
            ASSERT_TRUE(printers);
            // Matching the start of the entry allows for anything that follows those words in the
            // list.
            const int toFile = printers->findText("Print to File", Qt::MatchStartsWith);
            ASSERT_GE(toFile, 0);
            printers->setCurrentIndex(toFile);
            dialog->findChild<QLineEdit*>("filename")->setText(QString::fromStdString(name));
            dialog->accept();
        });
        error.keepAnswering();
        guarded(&TfrmMain::Print1Click);
        EXPECT_EQ(error.title(), "Zorvane");
        EXPECT_EQ(error.text(), QString::fromStdString(name) + " belongs to the open technote table.");
    }
    sharedPrinter().setOutputFileName({});  // the next test prints to the queue again
    EXPECT_EQ(fs::file_size(path), tableBytes);
    // The size alone would miss pages overwritten in place; SQLite's own check reads through the
    // database's structure and answers "ok" if it finds no damage.
    EXPECT_EQ(probe.scalar("PRAGMA integrity_check"), "ok");
}

}  // namespace
}  // namespace zorvane::test
