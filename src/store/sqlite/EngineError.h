#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace zorvane {

// A failure of the database engine: its text, then context lines such as the
// file concerned. The message holds each distinct line once.
class EngineError : public std::runtime_error {
public:
    EngineError(const std::string& text, std::vector<std::string> context, int code = 0);
    // The same with `sentence` after the context: a message that ends with a
    // file's name would get the error box's full stop after the name.
    static EngineError closedBy(const std::string& text, std::vector<std::string> context, const std::string& sentence,
                                int code = 0);

    const std::vector<std::string>& lines() const { return lines_; }
    // SQLite's extended result code; 0 for the program's own failures.
    int code() const { return code_; }
    bool fromEngine() const { return code_ != 0; }

private:
    EngineError(std::vector<std::string> lines, int code);

    std::vector<std::string> lines_;
    int code_;
};

}  // namespace zorvane
