#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace zorvane::test {

// A real child process with its standard input, output and error through pipes.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The next line of output without its line break; empty at the end.
    std::string readLine();
    // Writes a line to its standard input; closing it tells the child the input ended.
    void writeLine(const std::string& line);
    void closeInput();
    void kill();
    // Exit code, or 128 + signal number.
    int wait();
    pid_t pid() const { return pid_; }

    struct Result {
        int exitCode;
        std::string output;
        std::string errors;
    };
    // Runs to the end and collects what it wrote.
    static Result run(const std::vector<std::string>& argv);

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    int errors_ = -1;
    std::string buffered_;
};

}  // namespace zorvane::test
