#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zorvane {

// What a claim file beside a table in a shared folder says: which computer
// holds the table, for whom, since when, and when it last said it still does.
struct ClaimRecord {
    std::string computer;
    std::string user;
    std::string holder;  // the system and the mount it reached the table through
    std::string token;   // this claim apart from any later one by the same holder
    std::int64_t since = 0;    // seconds since 1970, UTC
    std::int64_t renewed = 0;

    std::string text() const;
    // Nullopt for a file that is not a whole claim (one being written, say).
    static std::optional<ClaimRecord> parse(std::string_view text);
    bool operator==(const ClaimRecord&) const = default;
};

}  // namespace zorvane
