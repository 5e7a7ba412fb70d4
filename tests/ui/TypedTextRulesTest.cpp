/*
 * Checks the string rules for typed text without a widget. simpleUpperCase maps each character to
 * one capital at most, so length and caret positions hold; limitedText cuts a text to a number of
 * characters and moves the caret along. memoTextOf turns a stored field into memo text plus a
 * record of replaced breaks, and fieldTextOf needs both to restore the field exactly. Several
 * rules hinge on the difference between UTF-16 units and characters, as an emoji is two units but
 * one character.
 */
#include "LimitedText.h"
#include "MemoText.h"
#include "SimpleUpperCase.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace zorvane {
namespace {

QString characters(std::u32string_view text) { return QString::fromUcs4(text.data(), text.size()); }

TEST(SimpleUpperCaseTest, EachCharacterBecomesItsOneCapital)
{
    struct Case {
        const char* name;
        QString text;
        QString upper;
    };
    // Characters whose full capital is longer, such as sharp s becoming SS, stay as they are. The
    // lone surrogates have an "a" between them because side by side they would form U+10428, the
    // Deseret letter that does have a capital.
    const Case cases[] = {
        {"ASCII", "abc XYZ 09 !?", "ABC XYZ 09 !?"},
        {"Latin-1", characters(U"\u00E9\u00F1\u00FF\u00E0"), characters(U"\u00C9\u00D1\u0178\u00C0")},
        {"sharp s has no one capital", characters(U"a\u00DFb"), characters(U"A\u00DFB")},
        {"ligatures have none either", characters(U"\uFB01\uFB02\uFB00x"), characters(U"\uFB01\uFB02\uFB00X")},
        {"dotless and dotted i", characters(U"\u0131i"), "II"},
        {"long s", characters(U"\u017F"), "S"},
        {"titlecase digraph", characters(U"\u01C5\u01C6"), characters(U"\u01C4\u01C4")},
        {"iota subscript", characters(U"\u0345"), characters(U"\u0399")},
        {"n preceded by apostrophe", characters(U"\u0149"), characters(U"\u0149")},
        {"Greek with dialytika and tonos", characters(U"\u0390"), characters(U"\u0390")},
        {"combining mark after its letter", characters(U"e\u0301a\u0308"), characters(U"E\u0301A\u0308")},
        {"Deseret, outside the BMP", characters(U"\U00010428x\U0001044F"), characters(U"\U00010400X\U00010427")},
        {"emoji", characters(U"a\U0001F600b"), characters(U"A\U0001F600B")},
        {"lone surrogates stay", QString(QChar(0xD801)) + "a" + QChar(0xDC28),
         QString(QChar(0xD801)) + "A" + QChar(0xDC28)},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(simpleUpperCase(c.text), c.upper);
    }
}

TEST(SimpleUpperCaseTest, IsTheSameInEveryLocale)
{
    const auto saved = QLocale();
    for (const char* name : {"tr_TR", "az_AZ", "lt_LT", "de_DE", "C"}) {
        SCOPED_TRACE(name);
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        EXPECT_EQ(simpleUpperCase(characters(U"i\u0131\u00DF")), characters(U"II\u00DF"));
    }
    // The default locale belongs to the whole process, so it is put back for the tests that run
    // later.
    QLocale::setDefault(saved);
}

// Every code point, alone and in a pair with a letter: the result has as many
// UTF-16 units and characters as the text.
TEST(SimpleUpperCaseTest, NeverChangesTheLength)
{
    int checked = 0;
    for (char32_t character = 0; character <= 0x10FFFF; ++character) {
        // Surrogates are halves of a UTF-16 pair, not characters of their own, so they are left
        // out here and in the final count.
        if (QChar::isSurrogate(character))
            continue;
        const auto text = QString::fromUcs4(&character, 1) + "a";
        const auto upper = simpleUpperCase(text);
        ASSERT_EQ(upper.size(), text.size()) << std::hex << unsigned(character);
        // Equal units alone wouldn't be enough: a pair replaced by two single-unit characters
        // would keep the size but add a character.
        ASSERT_EQ(upper.toUcs4().size(), text.toUcs4().size()) << std::hex << unsigned(character);
        ASSERT_EQ(upper.back(), QLatin1Char('A'));
        ++checked;
    }
    // 1114112 code points less 2048 surrogates makes 1112064, which shows that the loop reached
    // the end.
    EXPECT_EQ(checked, 0x110000 - 0x800);
}

TEST(LimitedTextTest, CountsCharactersNotUnits)
{
    EXPECT_EQ(characterCount(u""), 0);
    EXPECT_EQ(characterCount(u"abc"), 3);
    EXPECT_EQ(characterCount(characters(U"a\U0001F600b")), 3);
    EXPECT_EQ(characterCount(characters(U"e\u0301")), 2) << "a combining mark is a character of its own";
    EXPECT_EQ(characterCount(QString(QChar(0xD83D)) + "a"), 2) << "a lone surrogate counts as one";
    EXPECT_EQ(characterCount(QString(QChar(0xDE00)) + QChar(0xD83D)), 2) << "a pair the wrong way round is two";
}

TEST(LimitedTextTest, CutsWhatStandsBeforeTheCaretWithoutSplittingACharacter)
{
    const QString emoji = characters(U"\U0001F600");
    struct Case {
        const char* name;
        QString text;
        // Both carets count UTF-16 units, while the maximum counts characters.
        qsizetype caret;
        qsizetype maximum;
        QString limited;
        qsizetype limitedCaret;
    };
    // The excess is taken from just before the caret: "abXYcd" with caret 4 and maximum 5 loses
    // the Y, and the caret moves to 3. If too little stands there, the rest goes from the end:
    // "abcdef" with caret 1 and maximum 3 loses a, then f and e, leaving "bcd" and caret 0. An
    // emoji removed moves the caret by two.
    const Case cases[] = {
        {"fits", "abc", 3, 3, "abc", 3},
        {"fits with an emoji counted once", "ab" + emoji, 4, 3, "ab" + emoji, 4},
        {"typed at the end", "abcd", 4, 3, "abc", 3},
        {"typed in the middle", "abXYcd", 4, 5, "abXcd", 3},
        {"typed at the start", "xyzab", 3, 4, "xyab", 2},
        {"an emoji goes whole", "abc" + emoji, 5, 3, "abc", 3},
        {"emoji before the caret", "ab" + emoji + emoji + "c", 6, 4, "ab" + emoji + "c", 4},
        {"nothing of it fits", "abcd", 4, 4, "abcd", 4},
        {"the caret inside a pair counts as after it", "a" + emoji + "b", 2, 2, "ab", 1},
        {"too few before the caret: then from the end", "abcdef", 1, 3, "bcd", 0},
        {"a maximum of none leaves nothing", "abc", 3, 0, "", 0},
        {"a caret beyond the text", "abcd", 9, 3, "abc", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto limited = limitedText(c.text, c.caret, c.maximum);
        EXPECT_EQ(limited.text, c.limited);
        EXPECT_EQ(limited.caret, c.limitedCaret);
    }
}

TEST(MemoTextTest, CrLfAreTheMemosLineBreaksAndEveryOtherBreakAStandIn)
{
    const QChar standIn = QChar::LineSeparator;
    struct Case {
        const char* name;
        QString field;
        QString memo;
        std::map<qsizetype, QChar> standIns;
    };
    const Case cases[] = {
        {"plain", "one line", "one line", {}},
        {"CR LF", "a\r\nb\r\n", "a\nb\n", {}},
        {"no-break space and line separator stay", characters(U"a\u00A0b\u2028c"), characters(U"a\u00A0b\u2028c"),
         {}},
        {"paragraph separator", characters(U"a\u2029b"), QString("a") + standIn + "b",
         {{1, QChar::ParagraphSeparator}}},
        {"lone CR and LF", "a\rb\nc", QString("a") + standIn + "b" + standIn + "c",
         {{1, QLatin1Char('\r')}, {3, QLatin1Char('\n')}}},
        {"CR CR LF", "a\r\r\nb", QString("a") + standIn + "\nb", {{1, QLatin1Char('\r')}}},
        {"LF CR", "\n\r", QString(standIn) + standIn, {{0, QLatin1Char('\n')}, {1, QLatin1Char('\r')}}},
        {"frame marks", characters(U"\uFDD0a\uFDD1"), QString(standIn) + "a" + standIn,
         {{0, QChar(0xFDD0)}, {2, QChar(0xFDD1)}}},
        {"emoji", characters(U"\U0001F600\r\n"), characters(U"\U0001F600\n"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto memo = memoTextOf(c.field);
        EXPECT_EQ(memo.text, c.memo);
        EXPECT_EQ(memo.standIns, c.standIns);
        EXPECT_EQ(fieldTextOf(memo), c.field) << "back byte for byte";
    }
}

// Every text of up to four characters drawn from the ones that matter comes
// back as it was.
TEST(MemoTextTest, EveryTextComesBackAsItWas)
{
    const QChar alphabet[] = {QLatin1Char('a'), QLatin1Char('\r'), QLatin1Char('\n'), QChar(0x00A0),
                              QChar::LineSeparator, QChar::ParagraphSeparator, QChar(0xFDD0)};
    const int size = std::size(alphabet);
    int checked = 0;
    for (int length = 0; length <= 4; ++length) {
        int combinations = 1;
        for (int i = 0; i < length; ++i)
            combinations *= size;
        for (int n = 0; n < combinations; ++n, ++checked) {
            QString field;
            // Reads n as a number in base 7, lowest digit first, each digit picking a character:
            // for length 2, n = 15 gives digits 1 and 2, which is CR LF.
            for (int i = 0, rest = n; i < length; ++i, rest /= size)
                field += alphabet[rest % size];
            const auto memo = memoTextOf(field);
            ASSERT_EQ(fieldTextOf(memo), field) << field.toUtf8().toHex().toStdString();
            ASSERT_FALSE(memo.text.contains(QLatin1Char('\r')));
            ASSERT_FALSE(memo.text.contains(QChar::ParagraphSeparator));
        }
    }
    // One text of length 0 up to 2401 of length 4, 2801 in all.
    EXPECT_EQ(checked, 1 + 7 + 49 + 343 + 2401);
}

TEST(MemoTextTest, TypedLineSeparatorsBecomeLineBreaks)
{
    EXPECT_EQ(typedLineBreaks(characters(U"a\u2028b\u2029c\nd")), characters(U"a\u2029b\u2029c\nd"));
}

}  // namespace
}  // namespace zorvane
