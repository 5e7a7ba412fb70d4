#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <sys/types.h>

namespace zorvane::notebin {

// Runs work in a child process and reads what it writes into a pipe, so that
// a crash of the code the work calls (a library that smashes its stack on a
// damaged file) ends only the child and becomes a ToolError here.
class ForkedReader {
public:
    // `work` runs in the child and writes to the descriptor it is given. An
    // exception it throws ends the child; its message is the failure here.
    // `name` says in messages what crashed.
    ForkedReader(std::string name, const std::function<void(int)>& work);
    ~ForkedReader();
    ForkedReader(const ForkedReader&) = delete;
    ForkedReader& operator=(const ForkedReader&) = delete;

    // Fills `buffer` with the next `size` bytes; false when the output ends first.
    bool read(char* buffer, std::size_t size);

    // Waits for the child to end, ignoring output not read yet; throws
    // ToolError when the child failed, with its message or how it died.
    void finish();

private:
    void reap();

    std::string name_;
    pid_t pid_ = -1;
    int output_ = -1;
    int errors_ = -1;
    int status_ = 0;
};

}  // namespace zorvane::notebin
