/*
 * Starts a program with three pipes as its standard streams and keeps the parent's ends. Tests
 * either talk to it line by line or let run() collect everything. A positive pid_ means the child
 * has not been reaped, and wait() ends that state.
 */
#include "ChildProcess.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zorvane::test {
namespace {

std::string readAll(int descriptor)
{
    std::string text;
    char buffer[4096];
    ssize_t count;
    while ((count = ::read(descriptor, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(count));
    return text;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv)
{
    int in[2];
    int out[2];
    int err[2];
    // Close-on-exec keeps the parent's ends out of the child; with its own copy of in[1], it would
    // never see its input end. The dup2 copies below stay open.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    std::vector<char*> args;
    for (const auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // Returns an error number instead of setting errno.
    const int failed = ::posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    // With the child's ends closed here, reads can reach the end of output.
    input_ = in[1];
    output_ = out[0];
    errors_ = err[0];
    if (failed != 0)
        throw std::runtime_error("cannot start " + argv[0]);
}

ChildProcess::~ChildProcess()
{
    if (pid_ > 0) {
        kill();
        wait();
    }
    closeInput();
    ::close(output_);
    ::close(errors_);
}

void ChildProcess::writeLine(const std::string& line)
{
    const auto text = line + '\n';
    if (input_ < 0 || ::write(input_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        throw std::runtime_error("cannot write to the child");
}

void ChildProcess::closeInput()
{
    if (input_ >= 0)
        ::close(input_);
    // Makes a second call, such as the destructor's, do nothing.
    input_ = -1;
}

std::string ChildProcess::readLine()
{
    std::size_t end;
    // Bytes after the line break wait for the next call: "ab\ncd" gives "ab", then "cd" at the
    // end.
    while ((end = buffered_.find('\n')) == std::string::npos) {
        char buffer[256];
        const auto count = ::read(output_, buffer, sizeof buffer);
        if (count <= 0) {
            auto rest = std::move(buffered_);
            buffered_.clear();
            return rest;
        }
        buffered_.append(buffer, static_cast<std::size_t>(count));
    }
    auto line = buffered_.substr(0, end);
    buffered_.erase(0, end + 1);
    return line;
}

void ChildProcess::kill()
{
    // Passing -1 to kill() would signal every process it may reach.
    if (pid_ > 0)
        ::kill(pid_, SIGKILL);
}

int ChildProcess::wait()
{
    int status = 0;
    if (pid_ <= 0 || ::waitpid(pid_, &status, 0) != pid_)
        return -1;
    // The system may reuse a reaped pid, so it must not be signalled again.
    pid_ = -1;
    // A child ended by SIGKILL (9) gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

ChildProcess::Result ChildProcess::run(const std::vector<std::string>& argv)
{
    ChildProcess child(argv);
    child.closeInput();
    // Small outputs only: read the error pipe after the output pipe closes.
    auto output = readAll(child.output_);
    auto errors = readAll(child.errors_);
    // Waiting comes after reading, since a child blocked on a full pipe cannot exit.
    const int code = child.wait();
    return {code, std::move(output), std::move(errors)};
}

}  // namespace zorvane::test
