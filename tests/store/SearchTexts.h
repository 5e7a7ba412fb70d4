#pragma once

#include "TechnoteGenerator.h"

#include <cstddef>
#include <string>
#include <vector>

// Topics and search texts that tell LIKE's rules apart, for every engine's search tests.
namespace zorvane::test {

// Enough generated technotes that frequent texts match more topics than a search lists by row id.
inline constexpr std::size_t generatedTechnotes = 5000;

inline const char* const writtenTopics[] = {
    "ABC", "AXYZC", "IT'S; A: QUOTE \"X\"", " SPACED ", "BACK\\SLASH", "100%", "UNDER_SCORE", "UNDERXSCORE",
    "ÉCOLE ÜBER", "école über", "Écoles", "日本語のノート", "日本語", "ΑΒΓΔ", "αβγδ",
    "\u212AELVIN",  // KELVIN SIGN, which the full-text index folds to k and LIKE does not
    "kelvin", "Mixed Case TQuery", "ZEBRA CROSSING", "zebra"};

inline std::vector<notebin::Technote> technotes()
{
    std::vector<notebin::Technote> list;
    for (const char* topic : writtenTopics)
        list.push_back({"GENERAL", topic, "2.0", "TEAM", std::string("Body of ") + topic});
    list.push_back({"GENERAL", "", "2.0", "TEAM", "A technote without a topic"});
    notebin::TechnoteGenerator generator(7);
    notebin::Technote technote;
    for (std::size_t i = 0; i < generatedTechnotes; ++i) {
        generator.next(technote);
        list.push_back(technote);
    }
    return list;
}

// Case folding (ASCII only), wildcards, quotes, backslashes, bytes that are
// not UTF-8, texts found nowhere and everywhere.
inline const std::string searchTexts[] = {
    "ZEBRA", "zebra", "ZEB", "EBRA C", "kel", "KEL", "ELVIN", "αβγ", "ΑΒΓ", "βγδ", "école", "ÉCOLE", "COLE",
    "über", "ÜBER", "日本語", "本語", "日本語のノート", "TQUERY", "tquery", "TqUeRy", "HINT FONT", "ING", "IN",
    "N", "", "%", "_", "__", "T%Y", "T_UERY", "A%C", "UNDER_SCORE", "100%", "\"X\"", "'", "IT'S", "\\",
    " SPACED ", "SPACED  ", "\xff\xfe", "NOTHING AT ALL"};

}  // namespace zorvane::test
