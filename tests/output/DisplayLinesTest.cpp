#include "QtPrinters.h"
#include "DisplayLines.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

namespace zorvane {
namespace {

const QFont memoFont(QStringLiteral("MS Sans Serif"), 9);

TEST(DisplayLinesTest, OneLinePerParagraphThatFits)
{
    const std::pair<QString, QStringList> cases[] = {
        {"", {}},
        {"one", {"one"}},
        {"one\n", {"one"}},
        {"one\n\n", {"one", ""}},
        {"one\n\nthree", {"one", "", "three"}},
        {"\n", {""}},
        {"\n\n", {"", ""}},
    };
    for (const auto& [text, lines] : cases)
        EXPECT_EQ(displayLines(text, memoFont, 500), lines) << text.toStdString();
}

TEST(DisplayLinesTest, ALongParagraphBreaksAtWordsWithinTheWidth)
{
    const QString paragraph = "Settling posts a changed record before every move of the cursor, and drops a new "
                              "record into which nothing was written, without a message.";
    const qreal width = 150;
    const auto lines = displayLines(paragraph, memoFont, width);
    ASSERT_GT(lines.size(), 2);
    EXPECT_EQ(lines.join(QString()), paragraph) << "no character lost or added";
    const QFontMetricsF metrics(memoFont);
    for (const auto& line : lines) {
        EXPECT_LE(metrics.horizontalAdvance(line.trimmed()), width) << line.toStdString();
        EXPECT_FALSE(line.startsWith(' ')) << "breaks fall after spaces";
    }
}

TEST(DisplayLinesTest, AWordWiderThanTheLineIsBrokenAnywhere)
{
    const QString word(200, 'W');
    const auto lines = displayLines(word, memoFont, 100);
    EXPECT_GT(lines.size(), 1);
    EXPECT_EQ(lines.join(QString()), word);
    EXPECT_EQ(displayLines(word, memoFont, 100, QTextOption::WordWrap).size(), 1) << "wrap mode decides";
}

}  // namespace
}  // namespace zorvane
