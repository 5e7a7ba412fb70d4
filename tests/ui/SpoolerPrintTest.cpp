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
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>

#include <filesystem>
#include <fstream>
#include <thread>

namespace zorvane::test {
namespace {

namespace fs = std::filesystem;

class SpoolerPrintTest : public MainWindowFixture {
protected:
    fs::path output = qEnvironmentVariable("ZORVANE_PDF_DIR").toStdString();

    void SetUp() override
    {
        ASSERT_FALSE(output.empty()) << "run me through with_spooler.sh";
        waitUntilIdle();
        sharedPrinter().setCopyCount(1);  // the program keeps it; each test starts afresh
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
        ModalWatcher watcher([&](QWidget* modal) {
            auto* dialog = qobject_cast<QPrintDialog*>(modal);
            ASSERT_TRUE(dialog) << modal->metaObject()->className();
            choose(dialog);
            dialog->accept();
        });
        guarded(&TfrmMain::Print1Click);
        ASSERT_TRUE(watcher.seen());
    }

    // Waits until the spooler has no job left (up to half a minute).
    static void waitUntilIdle()
    {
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
        waitUntilIdle();
        std::vector<fs::path> pdfs;
        for (auto& entry : fs::directory_iterator(output)) {
            if (entry.path().extension() == ".pdf")
                pdfs.push_back(entry.path());
        }
        if (pdfs.size() != 1) {
            ADD_FAILURE() << pdfs.size() << " PDFs from the spooler";
            return {};
        }
        return pdfs.front();
    }

    struct Word {
        int page;
        double x, y;  // device units of the shared printer, from the printable area's corner
        QString text;
    };
    std::vector<Word> words(const fs::path& pdf)
    {
        const auto html = dir.file("words.html");
        ChildProcess::run({"/usr/bin/pdftotext", "-bbox", pdf.string(), html});
        std::ifstream file(html);
        const auto text = QString::fromStdString({std::istreambuf_iterator<char>(file), {}});
        auto& printer = sharedPrinter();
        const double scale = printer.resolution() / 72.0;
        const auto corner = printer.pageRect(QPrinter::DevicePixel).topLeft();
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
    static const Word* find(const std::vector<Word>& words, const QString& text)
    {
        for (const auto& word : words) {
            if (word.text == text)
                return &word;
        }
        return nullptr;
    }
};

TEST_F(SpoolerPrintTest, PrintsTheTechNotePageAtItsPlacesUnderTheWholeTopic)
{
    showPage(form->TechNote);
    form->Category->setEditText("TYPED CATEGORY");
    print();
    const auto pdf = waitForPdf();
    EXPECT_TRUE(pdf.filename().string().starts_with("PRINTING_A_TECHNOTE_WITH_A_TOPIC_LONGER_THAN_THIRTY_ONE"))
        << pdf.filename() << ": the job is named by the whole topic";
    const auto found = words(pdf);
    struct Expected {
        const char* word;
        double y;
    };
    for (const auto& e : {Expected{"Category", 20}, Expected{"TYPED", 20}, Expected{"Delphi", 30},
                          Expected{"Technote", 40}, Expected{"alpha", 50}, Expected{"third", 70}}) {
        SCOPED_TRACE(e.word);
        const auto* word = find(found, e.word);
        ASSERT_TRUE(word);
        EXPECT_NEAR(word->y, e.y, 1.5);
    }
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
    const auto info = ChildProcess::run({"/usr/bin/pdfinfo", pdf.string()}).output;
    EXPECT_NE(info.find("Pages:           2"), std::string::npos) << "two copies of the one page\n" << info;
    int shown = 0;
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
    EXPECT_EQ(found.back().page, 1) << "two pages";
    const auto* last = find(found, "line149");
    ASSERT_TRUE(last);
    EXPECT_EQ(last->page, 1);
}

// The output file's completer lists the folder typed, here the table's own,
// without opening a file in it.
TEST_F(SpoolerPrintTest, TheOutputFilesCompleterNeverReadsTheTable)
{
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
    EXPECT_TRUE(seen.empty()) << seen.front();
}

TEST_F(SpoolerPrintTest, PrintingToTheTablesOwnFileIsRefused)
{
    const auto tableBytes = fs::file_size(path);
    for (const auto& name : {path, path + "-wal"}) {
        SCOPED_TRACE(name);
        ModalWatcher error([&](QWidget* modal) {
            auto* dialog = qobject_cast<QPrintDialog*>(modal);
            if (!dialog) {
                QTest::keyClick(modal, Qt::Key_Return);
                return;
            }
            auto* printers = dialog->findChild<QComboBox*>("printers");
            ASSERT_TRUE(printers);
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
    EXPECT_EQ(probe.scalar("PRAGMA integrity_check"), "ok");
}

}  // namespace
}  // namespace zorvane::test
