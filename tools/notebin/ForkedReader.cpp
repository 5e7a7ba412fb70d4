#include "ForkedReader.h"

#include "ToolError.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zorvane::notebin {
namespace {

// Short enough to go through the pipe in one piece before anybody reads it.
constexpr std::size_t maxMessage = 2000;

void writeAll(int descriptor, const char* data, std::size_t size)
{
    while (size > 0) {
        const auto written = ::write(descriptor, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

// A reader whose parent is gone has nobody to read for, and a library caught
// in a loop would spin for ever: the kernel ends it with its parent. The
// parent may have died before the request was made, leaving the child to init.
void dieWithParent(pid_t parent)
{
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)
        ::_exit(1);
}

[[noreturn]] void runChild(const std::function<void(int)>& work, int output, int errors)
{
    int code = 0;
    try {
        work(output);
    } catch (const std::exception& e) {
        const std::string message(e.what(), std::min(std::strlen(e.what()), maxMessage));
        writeAll(errors, message.data(), message.size());
        code = 1;
    } catch (...) {
        code = 1;
    }
    // Not exit(): the parent's buffers and handlers are not the child's to run.
    ::_exit(code);
}

std::string readText(int descriptor)
{
    std::string text;
    char buffer[512];
    ssize_t count;
    while ((count = ::read(descriptor, buffer, sizeof buffer)) > 0 || (count < 0 && errno == EINTR)) {
        if (count > 0)
            text.append(buffer, static_cast<std::size_t>(count));
    }
    return text;
}

std::string spoken(std::chrono::milliseconds time)
{
    const auto count = time.count();
    return count % 1000 == 0 ? std::to_string(count / 1000) + " seconds" : std::to_string(count) + " ms";
}

void closePipe(int ends[2])
{
    ::close(ends[0]);
    ::close(ends[1]);
}

}  // namespace

ForkedReader::ForkedReader(std::string name, const std::function<void(int)>& work,
                           std::chrono::milliseconds silenceLimit)
    : name_(std::move(name))
    , silenceLimit_(silenceLimit)
{
    int output[2];
    int errors[2];
    if (::pipe(output) != 0)
        throw ToolError(std::string("cannot make a pipe: ") + std::strerror(errno));
    if (::pipe(errors) != 0) {
        closePipe(output);
        throw ToolError(std::string("cannot make a pipe: ") + std::strerror(errno));
    }
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ < 0) {
        closePipe(output);
        closePipe(errors);
        throw ToolError(std::string("cannot start a process: ") + std::strerror(errno));
    }
    if (pid_ == 0) {
        dieWithParent(parent);
        ::close(output[0]);
        ::close(errors[0]);
        runChild(work, output[1], errors[1]);
    }
    ::close(output[1]);
    ::close(errors[1]);
    output_ = output[0];
    errors_ = errors[0];
}

ForkedReader::~ForkedReader()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        reap();
    }
    ::close(output_);
    ::close(errors_);
}

bool ForkedReader::read(char* buffer, std::size_t size)
{
    while (size > 0) {
        waitForOutput();
        const auto count = ::read(output_, buffer, size);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        buffer += count;
        size -= static_cast<std::size_t>(count);
    }
    return true;
}

void ForkedReader::finish()
{
    char rest[4096];
    while (read(rest, sizeof rest)) {
    }
    reap();
    if (WIFSIGNALED(status_))
        throw ToolError(name_ + " crashed (" + ::strsignal(WTERMSIG(status_)) + ")");
    if (WEXITSTATUS(status_) != 0) {
        const auto message = readText(errors_);
        throw ToolError(message.empty() ? name_ + " failed with exit code " + std::to_string(WEXITSTATUS(status_)) : message);
    }
}

void ForkedReader::waitForOutput()
{
    if (silenceLimit_ == noLimit)
        return;
    pollfd output{output_, POLLIN, 0};
    int ready;
    while ((ready = ::poll(&output, 1, static_cast<int>(silenceLimit_.count()))) < 0 && errno == EINTR) {
    }
    if (ready != 0)
        return;
    ::kill(pid_, SIGKILL);
    reap();
    throw ToolError(name_ + " gave no answer for " + spoken(silenceLimit_) + " and was stopped");
}

void ForkedReader::reap()
{
    if (pid_ <= 0)
        return;
    while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

}  // namespace zorvane::notebin
