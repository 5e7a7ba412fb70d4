#include "ChildProcess.h"
#include "OutputError.h"
#include "TechnotePrinter.h"
#include "TempDir.h"

#include <QPrinter>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <fstream>

namespace zorvane::test {
namespace {

// A word that pdftotext found, in the printer's device units from the printable area's corner.
struct Word {
    int page;
    double x;
    double y;
    std::string text;
};

class PrintToPdfTest : public ::testing::Test {
protected:
    TempDir dir;
    QString pdf = QString::fromStdString(dir.file("technote.pdf"));
    QPrinter printer;

    void SetUp() override
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    }

    std::vector<Word> words()
    {
        const auto html = dir.file("words.html");
        const auto run = ChildProcess::run({"/usr/bin/pdftotext", "-bbox", pdf.toStdString(), html});
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        std::ifstream file(html);
        const QString text = QString::fromStdString({std::istreambuf_iterator<char>(file), {}});
        const double scale = printer.resolution() / 72.0;
        const auto corner = printer.pageRect(QPrinter::DevicePixel).topLeft();
        std::vector<Word> found;
        int page = -1;
        static const QRegularExpression item(
            R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="[\d.]+" yMax="[\d.]+">([^<]*)</word>)re");
        for (auto match = item.globalMatch(text); match.hasNext();) {
            const auto m = match.next();
            if (m.captured(0).startsWith("<page")) {
                ++page;
                continue;
            }
            found.push_back({page, m.captured(1).toDouble() * scale - corner.x(),
                             m.captured(2).toDouble() * scale - corner.y(), m.captured(3).toStdString()});
        }
        return found;
    }

    static const Word* find(const std::vector<Word>& words, const std::string& text, int page = 0)
    {
        for (const auto& word : words) {
            if (word.text == text && word.page == page)
                return &word;
        }
        return nullptr;
    }

    std::string pdfInfo(const std::string& key)
    {
        const auto run = ChildProcess::run({"/usr/bin/pdfinfo", pdf.toStdString()});
        const auto at = run.output.find(key + ":");
        if (at == std::string::npos)
            return "<none>";
        auto value = run.output.substr(at + key.size() + 1);
        value = value.substr(value.find_first_not_of(' '));
        return value.substr(0, value.find('\n'));
    }
};

// Glyph boxes stand a little off the character cell; a unit and a half either way.
constexpr double slack = 1.5;

TEST_F(PrintToPdfTest, TextsStandAtTheirPlacesByTheTopOfTheirCells)
{
    printTechnote(printer, {"A TOPIC NOT PRINTED", "FORMS", "2.0", {"alpha line", "", "third"}});
    const auto found = words();
    struct Expected {
        const char* word;
        double y;
    };
    for (const auto& e : {Expected{"Category", 20}, Expected{"FORMS", 20}, Expected{"Delphi", 30},
                          Expected{"2.0", 30}, Expected{"Technote", 40}, Expected{"alpha", 50}, Expected{"third", 70}}) {
        SCOPED_TRACE(e.word);
        const auto* word = find(found, e.word);
        ASSERT_TRUE(word);
        EXPECT_NEAR(word->y, e.y, slack);
    }
    for (const char* first : {"Category", "Delphi", "Technote", "alpha", "third"})
        EXPECT_NEAR(find(found, first)->x, 10, slack) << first;
    EXPECT_FALSE(find(found, "TOPIC")) << "the topic only names the job";
    EXPECT_EQ(pdfInfo("Title"), "A TOPIC NOT PRINTED");
    EXPECT_EQ(pdfInfo("Pages"), "1");
}

TEST_F(PrintToPdfTest, ALongTechnoteGoesOnToASecondPage)
{
    QStringList body;
    for (int i = 0; i < 200; ++i)
        body << QStringLiteral("line%1").arg(i);
    printTechnote(printer, {"LONG", "C", "V", body});
    const auto found = words();
    EXPECT_EQ(pdfInfo("Pages"), "2");
    const Word* firstOfSecondPage = nullptr;
    for (const auto& word : found) {
        if (word.page == 1) {
            firstOfSecondPage = &word;
            break;
        }
    }
    ASSERT_TRUE(firstOfSecondPage);
    EXPECT_NEAR(firstOfSecondPage->y, 20, slack);
    EXPECT_NEAR(firstOfSecondPage->x, 10, slack);
    EXPECT_TRUE(find(found, "line199", 1)) << "nothing lost";
}

TEST_F(PrintToPdfTest, AnEmptyBodyPrintsThreeLines)
{
    printTechnote(printer, {"EMPTY", "", "", {}});
    std::vector<std::string> texts;
    for (const auto& word : words())
        texts.push_back(word.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Category", ":", "Delphi", "Version", ":", "Technote", ":"}));
}

TEST(PrinterFailureTest, APrinterThatCannotBeOpenedIsNotValid)
{
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName("/proc/no-such-folder/technote.pdf");
    try {
        printTechnote(printer, {"T", "C", "V", {}});
        FAIL() << "printed";
    } catch (const OutputError& e) {
        EXPECT_EQ(std::string(e.what()), "Printer selected is not valid");
    }
}

}  // namespace
}  // namespace zorvane::test
