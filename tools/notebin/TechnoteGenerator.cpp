/*
 * Builds technotes out of fixed word lists, repeatably for a given seed. Every random choice comes
 * from the one 64-bit state that random() advances, mostly by way of below(), so the order of the
 * draws is part of the output: adding, dropping or moving one changes all the text after it.
 * next() draws category, version and source, then has makeTopic() and makeBody() rewrite their
 * strings in place. While a paragraph is written, addParagraph() and startLine() share lineLength_
 * to know how full the current line is.
 */
#include "TechnoteGenerator.h"

#include "TechnoteCategories.h"

#include <cmath>
#include <cstdio>
#include <numeric>
#include <string_view>

namespace zorvane::notebin {
namespace {

// With the present words this limit is not reached: 12 words of at most 9 letters and 11 spaces
// make 119. It matters once longer words join the list.
constexpr std::size_t topicWidth = 128;
constexpr std::size_t lineWidth = 72;
constexpr std::size_t minSentenceWords = 5;
constexpr std::size_t maxSentenceWords = 18;
constexpr std::size_t codeChance = 4;       // one paragraph in 4 is followed by code
constexpr std::size_t blankSourceChance = 8;  // one technote in 8 names no source
// One topic in 4 names an engine error such as $2A04: 8,192 codes, so each is
// a rare word, found in a few dozen topics of a million.
constexpr std::size_t errorCodeChance = 4;
// The codes run from $2000 to $3FFF, so each has exactly four hexadecimal digits and fits
// errorCode_.
constexpr unsigned firstErrorCode = 0x2000;
constexpr std::size_t errorCodes = 0x2000;

constexpr std::string_view topicWords[] = {
    "HOW",      "TO",       "USE",      "A",        "THE",      "WITH",     "IN",       "FROM",     "WITHOUT",
    "CHANGING", "READING",  "WRITING",  "SAVING",   "LOADING",  "FINDING",  "SORTING",  "PRINTING", "DRAWING",
    "TFORM",    "TLISTBOX", "TMEMO",    "TQUERY",   "TTABLE",   "TCANVAS",  "TBITMAP",  "TSTRINGS", "TTIMER",
    "DBGRID",   "BDE",      "PARADOX",  "INTERBASE", "SQL",     "DLL",      "API",      "REGISTRY", "INI",
    "FILE",     "FILES",    "RECORD",   "RECORDS",  "FIELD",    "INDEX",    "CURSOR",   "WINDOW",   "DIALOG",
    "MENU",     "TOOLBAR",  "HINT",     "FONT",     "COLOR",    "PRINTER",  "REPORT",   "STRING",   "DATE",
    "TIME",     "NUMBER",   "MEMORY",   "POINTER",  "THREAD",   "MESSAGE",  "EVENT",    "PROPERTY", "METHOD",
    "COMPONENT", "PACKAGE", "UNIT",     "PROJECT",  "DELPHI",   "WIN32",    "WINDOWS",  "NT",       "95",
    "16-BIT",   "32-BIT",   "FAST",     "SAFE",     "CUSTOM",   "HIDDEN",   "ACTIVE",   "DYNAMIC",  "DEFAULT",
};

constexpr std::string_view proseWords[] = {
    "the",       "a",         "to",         "of",        "and",       "is",        "in",        "it",
    "you",       "that",      "when",       "for",       "with",      "this",      "not",       "can",
    "be",        "on",        "an",         "as",        "by",        "or",        "if",        "your",
    "call",      "set",       "use",        "read",      "write",     "save",      "load",      "create",
    "free",      "form",      "component",  "property",  "method",    "event",     "handler",   "record",
    "field",     "table",     "query",      "index",     "database",  "cursor",    "string",    "integer",
    "pointer",   "memory",    "file",       "stream",    "buffer",    "window",    "message",   "handle",
    "procedure", "function",  "unit",       "project",   "compiler",  "debugger",  "runtime",   "library",
    "object",    "class",     "instance",   "owner",     "parent",    "control",   "canvas",    "bitmap",
    "font",      "printer",   "page",       "report",    "grid",      "column",    "row",       "value",
    "first",     "last",      "next",       "before",    "after",     "again",     "always",    "never",
    "only",      "every",     "other",      "same",      "new",       "old",       "empty",     "blank",
    "works",     "fails",     "returns",    "raises",    "needs",     "keeps",     "shows",     "hides",
    "Delphi",    "Windows",   "BDE",        "VCL",       "TForm",     "TTable",    "TQuery",    "Application",
};

// The order matters: addCode() copies a run of neighbouring lines, so they should read as Pascal
// one after another.
constexpr std::string_view codeLines[] = {
    "procedure TForm1.Button1Click(Sender: TObject);",
    "var",
    "  I: Integer;",
    "  S: string;",
    "begin",
    "  for I := 0 to ListBox1.Items.Count - 1 do",
    "    S := S + ListBox1.Items[I] + #13#10;",
    "  Table1.First;",
    "  while not Table1.EOF do",
    "  begin",
    "    Table1.Next;",
    "  end;",
    "  if Sender is TEdit then",
    "    TEdit(Sender).SelectAll;",
    "  Canvas.TextOut(10, 10, 'Hello');",
    "  Screen.Cursor := crHourGlass;",
    "  try",
    "  finally",
    "  end;",
    "end;",
};

constexpr std::string_view sources[] = {
    "BORLAND TECHNICAL INFORMATION", "DELPHI NEWSGROUP",  "UNDU",           "DELPHI INFORMANT",
    "THE DELPHI MAGAZINE",           "TEAM B",            "COMPUSERVE BDELPHI", "OWN NOTES",
    "DELPHI DEVELOPER'S GUIDE",      "BORLAND FAQ",       "MAILING LIST",   "A COLLEAGUE",
};

constexpr std::string_view lineBreak = "\r\n";

// The modulo lets an index run past the end: with the 20 code lines, index 20 gives the first one
// again. The view points into a string literal and stays valid.
template <class Words>
std::string_view pick(const Words& words, std::size_t index)
{
    return words[index % std::size(words)];
}

}  // namespace

// A Fisher-Yates shuffle of the indexes 0 to 37: each position, from the last down, swaps with a
// random one at or below it, which may be itself.
TechnoteGenerator::TechnoteGenerator(std::uint64_t seed) : state_(seed)
{
    std::iota(firstCategories_.begin(), firstCategories_.end(), std::size_t{0});
    for (std::size_t i = firstCategories_.size() - 1; i > 0; --i)
        std::swap(firstCategories_[i], firstCategories_[below(i + 1)]);
}

void TechnoteGenerator::next(Technote& technote)
{
    // The first 38 technotes walk the shuffled list, so each index turns up once before the choice
    // becomes random. Versions do the same in their own order. Neither draws a number while its
    // list lasts.
    const auto category = made_ < firstCategories_.size() ? firstCategories_[made_] : below(technoteCategories.size());
    const auto version = made_ < delphiVersions.size() ? made_ : below(delphiVersions.size());
    technote.category = technoteCategories[category];
    technote.delphiVersion = delphiVersions[version];
    technote.technoteSource = below(blankSourceChance) == 0 ? std::string_view() : pick(sources, below(std::size(sources)));
    makeTopic(technote.topic);
    makeBody(technote.body);
    ++made_;
}

// splitmix64: fast, and good enough for text that only has to look varied.
std::uint64_t TechnoteGenerator::random()
{
    // The state only steps by an odd constant, so it takes all 2^64 values before it repeats; the
    // wrap-around is well defined for unsigned numbers. The mixing below works on a copy and does
    // not feed back.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Gives 0 to count - 1; count must not be 0. The modulo favours small results slightly, by an
// amount too small to notice for counts like these.
std::size_t TechnoteGenerator::below(std::size_t count) { return static_cast<std::size_t>(random() % count); }

void TechnoteGenerator::makeTopic(std::string& topic)
{
    topic.clear();
    const auto words = minTopicWords + below(maxTopicWords - minTopicWords + 1);
    // An errorCodeAt equal to words means no code, as the loop ends before reaching it.
    const auto errorCodeAt = below(errorCodeChance) == 0 ? below(words) : words;
    for (std::size_t i = 0; i < words; ++i) {
        const auto word = i == errorCodeAt ? errorCode() : pick(topicWords, below(std::size(topicWords)));
        // The 1 stands for the space, and is counted for the first word too.
        if (topic.size() + 1 + word.size() > topicWidth)
            break;
        if (!topic.empty())
            topic += ' ';
        topic += word;
    }
}

// The view points into errorCode_ and holds until the next call; makeTopic() copies it at once.
// The size less 1 leaves out the terminator.
std::string_view TechnoteGenerator::errorCode()
{
    std::snprintf(errorCode_.data(), errorCode_.size(), "$%04X", firstErrorCode + static_cast<unsigned>(below(errorCodes)));
    return {errorCode_.data(), errorCode_.size() - 1};
}

void TechnoteGenerator::makeBody(std::string& body)
{
    body.clear();
    // Log-uniform: as many notes between 200 and 400 bytes as between 4 and 8 KB.
    const double share = static_cast<double>(random() >> 11) * 0x1.0p-53;
    // share lies in [0, 1): 0 gives 200 bytes, and 0.5 gives 200 * sqrt(40.96) = 1280.
    const auto target = static_cast<std::size_t>(minBody * std::pow(double(maxBody) / minBody, share));
    // Whole paragraphs are added until the target is reached, so a body usually ends somewhat
    // beyond it. The two line breaks leave an empty line between paragraphs.
    while (body.size() < target) {
        if (!body.empty()) {
            body += lineBreak;
            body += lineBreak;
        }
        addParagraph(body);
        if (below(codeChance) == 0 && body.size() < target)
            addCode(body);
    }
    // The cut can fall inside a CR LF pair or after a space, which the loop below removes. A body
    // that was not cut ends in a full stop or a code line and loses nothing there.
    if (body.size() > maxBody)
        body.resize(maxBody);
    while (!body.empty() && (body.back() == '\r' || body.back() == '\n' || body.back() == ' '))
        body.pop_back();
}

void TechnoteGenerator::addParagraph(std::string& body)
{
    lineLength_ = 0;
    const auto sentences = 1 + below(5);
    for (std::size_t s = 0; s < sentences; ++s) {
        const auto words = minSentenceWords + below(maxSentenceWords - minSentenceWords + 1);
        for (std::size_t w = 0; w < words; ++w) {
            const auto word = pick(proseWords, below(std::size(proseWords)));
            // The second 1 keeps room for a full stop after the word. At length 62 a word of 8
            // letters still fits (62 + 1 + 8 + 1 = 72), while one of 9 starts a new line.
            if (lineLength_ > 0 && lineLength_ + 1 + word.size() + 1 > lineWidth)
                startLine(body);
            else if (lineLength_ > 0) {
                body += ' ';
                ++lineLength_;
            }
            const auto at = body.size();
            body += word;
            // Only lower-case ASCII letters change; names such as TForm start with a capital
            // already.
            if (w == 0 && body[at] >= 'a' && body[at] <= 'z')
                body[at] = static_cast<char>(body[at] - 'a' + 'A');
            lineLength_ += word.size();
        }
        body += '.';
        ++lineLength_;
    }
}

// Adds 3 to 8 lines. The first break ends the paragraph's last line and each code line brings its
// own, which leaves an empty line above the block. lineLength_ is not kept up here, as
// addParagraph() resets it.
void TechnoteGenerator::addCode(std::string& body)
{
    body += lineBreak;
    const auto lines = 3 + below(6);
    const auto first = below(std::size(codeLines));
    for (std::size_t i = 0; i < lines; ++i) {
        body += lineBreak;
        body += "  ";
        body += pick(codeLines, first + i);
    }
}

// Length 0 also tells addParagraph() to put no space before the next word.
void TechnoteGenerator::startLine(std::string& body)
{
    body += lineBreak;
    lineLength_ = 0;
}

}  // namespace zorvane::notebin
