#pragma once

#include "Technote.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zorvane::notebin {

// Synthetic technotes for benchmarks: upper-case topics of 3 to 12 words,
// a quarter of them naming an engine error code (a rare word),
// bodies of 200 to 8192 bytes (most of them short, as real notes are) in
// wrapped CR LF lines with some code, every category and version among the
// first 38. The same seed gives the same technotes.
class TechnoteGenerator {
public:
    static constexpr std::size_t minTopicWords = 3;
    static constexpr std::size_t maxTopicWords = 12;
    static constexpr std::size_t minBody = 200;
    static constexpr std::size_t maxBody = 8192;

    explicit TechnoteGenerator(std::uint64_t seed);

    // Fills in the next technote, reusing the memory of its strings.
    void next(Technote& technote);

private:
    std::uint64_t random();
    std::size_t below(std::size_t count);
    void makeTopic(std::string& topic);
    std::string_view errorCode();
    void makeBody(std::string& body);
    void addParagraph(std::string& body);
    void addCode(std::string& body);
    void startLine(std::string& body);

    std::uint64_t state_;
    std::size_t made_ = 0;
    std::array<std::size_t, 38> firstCategories_{};
    std::size_t lineLength_ = 0;
    std::array<char, 6> errorCode_{};  // "$2A04" and its terminator
};

}  // namespace zorvane::notebin
