#include "PrintLayout.h"
#include "TechnotePrinter.h"

#include <QFont>
#include <QImage>

#include <gtest/gtest.h>

namespace zorvane {
namespace {

class PrintLayoutTest : public ::testing::Test {
protected:
    QImage device{10, 10, QImage::Format_RGB32};  // 96 units an inch, like the default printer
    QFont font = fontWithCellHeight("MS Sans Serif", 8, &device);
    QFontMetricsF metrics{font, &device};
    const QSizeF page{700, 1000};
};

TEST_F(PrintLayoutTest, TheFontsWholeCellIsEightUnitsHigh)
{
    EXPECT_LE(metrics.height(), 8.0);
    EXPECT_GT(metrics.height(), 6.0);
}

TEST_F(PrintLayoutTest, FixedLinesThenOneLinePerDisplayLineTenUnitsApart)
{
    const auto texts = layOutPrint("FORMS", "2.0", {"first", "", "third"}, page, metrics);
    const QList<PrintedText> expected = {
        {0, {10, 20}, "Category : FORMS"}, {0, {10, 30}, "Delphi Version : 2.0"}, {0, {10, 40}, "Technote : "},
        {0, {10, 50}, "first"},            {0, {10, 60}, ""},                     {0, {10, 70}, "third"},
    };
    EXPECT_EQ(texts, expected);
}

TEST_F(PrintLayoutTest, AnEmptyBodyPrintsTheThreeFixedLines)
{
    EXPECT_EQ(layOutPrint("", "", {}, page, metrics).size(), 3);
}

TEST_F(PrintLayoutTest, LinesBelowThePrintableAreaGoOnFurtherPagesFromTwenty)
{
    QStringList body;
    for (int i = 0; i < 250; ++i)
        body << QString::number(i);
    const auto texts = layOutPrint("C", "V", body, page, metrics);
    ASSERT_EQ(texts.size(), 253);
    // The last line that fits: its cell ends at or above the page's bottom.
    int firstOnSecondPage = -1;
    for (int i = 3; i < texts.size(); ++i) {
        if (texts[i].page == 1) {
            firstOnSecondPage = i;
            break;
        }
        EXPECT_LE(texts[i].at.y() + metrics.height(), page.height());
    }
    ASSERT_GT(firstOnSecondPage, 3);
    EXPECT_EQ(texts[firstOnSecondPage - 1].at.y(), 50 + 10 * (firstOnSecondPage - 4));
    EXPECT_GT(texts[firstOnSecondPage - 1].at.y() + 10 + metrics.height(), page.height());
    EXPECT_EQ(texts[firstOnSecondPage].at, QPointF(10, 20));
    EXPECT_EQ(texts[firstOnSecondPage + 1].at, QPointF(10, 30));
    EXPECT_EQ(texts.back().page, 2) << "as many pages as it takes";
}

TEST_F(PrintLayoutTest, ALineWiderThanThePageBreaksAtItsWidth)
{
    const QString words = "a line of words that is a good deal wider than the narrow page it is printed on here";
    const QString unbroken(120, 'W');
    const QSizeF narrow(150, 1000);
    for (const auto& line : {words, unbroken}) {
        const auto texts = layOutPrint("C", "V", {line}, narrow, metrics);
        ASSERT_GT(texts.size(), 4);
        QString joined;
        for (int i = 3; i < texts.size(); ++i) {
            EXPECT_LE(metrics.horizontalAdvance(texts[i].text), narrow.width() - 10) << texts[i].text.toStdString();
            EXPECT_EQ(texts[i].at.y(), 50 + 10 * (i - 3));
            joined += texts[i].text;
        }
        EXPECT_EQ(joined, line) << "nothing cut off";
    }
}

}  // namespace
}  // namespace zorvane
