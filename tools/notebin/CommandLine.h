#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zorvane::notebin {

// The arguments of one command: options (with or without a value) anywhere,
// the rest positional. Throws UsageError for an option the command does not
// know or one that lacks its value.
//
// Not CLI11: it cannot be told to refuse "--option=value", "--" or "-5" as
// notebin always has, and it words a missing value its own way.
class CommandLine {
public:
    CommandLine(const std::vector<std::string>& arguments, const std::set<std::string>& flags,
                const std::set<std::string>& valued = {});

    const std::vector<std::string>& positional() const { return positional_; }
    bool has(const std::string& flag) const { return flags_.count(flag) > 0; }
    std::optional<std::string> value(const std::string& option) const;

    // The option's value as a whole number from 0 to `maximum`; UsageError otherwise.
    std::optional<std::uint64_t> number(const std::string& option, std::uint64_t maximum) const;

private:
    std::vector<std::string> positional_;
    std::set<std::string> flags_;
    std::map<std::string, std::string> values_;
};

}  // namespace zorvane::notebin
