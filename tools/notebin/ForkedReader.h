#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <sys/types.h>

namespace zorvane::notebin {

// Runs work in a child process and reads what it writes into a pipe, so that
// a crash of the code the work calls (a library that smashes its stack on a
// damaged file) ends only the child and becomes a ToolError here. The child
// is killed when the thread that made the reader ends or the process dies.
class ForkedReader {
public:
    static constexpr std::chrono::milliseconds noLimit{-1};

    // `work` runs in the child and writes to the descriptor it is given. An
    // exception it throws ends the child; its message is the failure here.
    // `name` says in messages what failed. A child that writes nothing for
    // `silenceLimit` is taken to be caught in a loop and is stopped.
    ForkedReader(std::string name, const std::function<void(int)>& work,
                 std::chrono::milliseconds silenceLimit = noLimit);
    ~ForkedReader();
    ForkedReader(const ForkedReader&) = delete;
    ForkedReader& operator=(const ForkedReader&) = delete;

    // Fills `buffer` with the next `size` bytes; false when the output ends
    // first. Throws ToolError when the child stays silent too long.
    bool read(char* buffer, std::size_t size);

    // Waits for the child to end, ignoring output not read yet; throws
    // ToolError when the child failed, with its message or how it died.
    void finish();

private:
    void reap();
    void waitForOutput();

    std::string name_;
    std::chrono::milliseconds silenceLimit_;
    pid_t pid_ = -1;
    int output_ = -1;
    int errors_ = -1;
    int status_ = 0;
};

}  // namespace zorvane::notebin
