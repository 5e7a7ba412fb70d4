#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zorvane {

// SQLite's built-in `topic LIKE '%' || text || '%'` (no ESCAPE, only ASCII
// letters folded), answered without SQLite for any bytes: characters are read
// the way SQLite's UTF-8 reader reads them, invalid sequences included.
class LikePattern {
public:
    // SQLite's default SQLITE_MAX_LIKE_PATTERN_LENGTH, in bytes: past it LIKE
    // fails with "LIKE or GLOB pattern too complex".
    static constexpr std::size_t longestPattern = 50000;

    explicit LikePattern(std::string_view text);

    // False when SQLite would refuse the pattern: only SQLite can answer then (with its error).
    bool usable() const { return usable_; }

    // What LIKE answers for a value whose text is `topic`; LIKE reads it up to its first NUL.
    bool matches(std::string_view topic) const;

    // A plain topic is well-formed UTF-8 without U+FFFE or U+FFFF: each of its
    // characters has one spelling in bytes, so bytes alone can decide LIKE.
    static bool plain(std::string_view topic);
    static void lowerAscii(std::span<char> text);

    // Where a plain segment without '_' first appears in a topic, when a search already knows.
    struct Found {
        std::size_t segment;
        std::size_t at;
    };
    // LIKE's answer for a plain topic already in ASCII lower case, by bytes.
    bool matchesPlain(std::string_view loweredTopic, std::optional<Found> found = std::nullopt) const;
    // False when the text holds a character no well-formed UTF-8 spells: no plain topic matches.
    bool plainCanMatch() const { return plainCanMatch_; }
    // The text between '%' in lower-case UTF-8, '_' standing for any one
    // character (without ESCAPE no '_' is literal): every matching plain
    // topic holds each, in this order.
    const std::vector<std::string>& plainSegments() const { return plainSegments_; }
    // Whether there are segments and each is a run of characters without '_'
    // (the last not bound to end the topic): a plain topic matches when it
    // holds them one after another.
    bool runsOnly() const { return runsOnly_; }

private:
    // A character of the text, or any one character ('_').
    using Item = std::int64_t;
    static constexpr Item anyOne = -1;
    // The text between two '%': a run that must appear as a whole.
    using Segment = std::vector<Item>;

    // Where `segment` ends when it matches the characters from `at`; npos when it does not.
    static std::size_t endOfMatchAt(const std::vector<std::uint32_t>& characters, const Segment& segment,
                                    std::size_t at);
    void requireUsable() const;
    void choosePlainForms();

    bool usable_;
    std::vector<Segment> segments_;
    bool anchoredAtEnd_ = false;  // the last segment must end the topic
    std::vector<std::string> plainSegments_;
    bool plainCanMatch_ = true;
    bool runsOnly_ = false;
};

}  // namespace zorvane
