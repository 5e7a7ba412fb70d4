#include "PartialFile.h"

#include "DurableFile.h"
#include "ToolError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>

namespace zorvane::notebin {
namespace {

namespace fs = std::filesystem;

// The temporary and what SQLite keeps beside it.
constexpr const char* companions[] = {"", "-journal", "-wal", "-shm"};
constexpr int stoppingSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr std::size_t maxPath = PATH_MAX + 16;
constexpr std::size_t maxPidDigits = 10;

// What the signal handler removes, in fixed buffers: a handler may not allocate.
char removedOnSignal[std::size(companions)][maxPath];
struct sigaction previousActions[std::size(stoppingSignals)];

void removeAndStop(int signal)
{
    for (const auto* path : removedOnSignal) {
        if (path[0] != '\0')
            ::unlink(path);
    }
    // SA_RESETHAND has restored the default action: raised again, the signal ends the process as it would have.
    ::raise(signal);
}

void removeOnSignal(const std::string& path)
{
    for (std::size_t i = 0; i < std::size(companions); ++i) {
        const auto name = path + companions[i];
        if (name.size() < maxPath)
            std::memcpy(removedOnSignal[i], name.c_str(), name.size() + 1);
    }
    struct sigaction action {};
    action.sa_handler = removeAndStop;
    action.sa_flags = SA_RESETHAND;
    ::sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(stoppingSignals); ++i)
        ::sigaction(stoppingSignals[i], &action, &previousActions[i]);
}

void keepOnSignal()
{
    for (std::size_t i = 0; i < std::size(stoppingSignals); ++i)
        ::sigaction(stoppingSignals[i], &previousActions[i], nullptr);
    for (auto* path : removedOnSignal)
        path[0] = '\0';
}

void removeWithCompanions(const std::string& path)
{
    for (const auto* suffix : companions)
        ::unlink((path + suffix).c_str());
}

bool exists(const std::string& path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

// Claims the name atomically, so that a file appearing meanwhile is never overwritten.
bool claim(const std::string& path)
{
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return false;
    ::close(descriptor);
    return true;
}

std::string temporaryFor(const std::string& target)
{
    return target + PartialFile::marker + std::to_string(::getpid());
}

}  // namespace

PartialFile::PartialFile(std::string target, std::string command, Target kind)
    : target_(std::move(target))
    , command_(std::move(command))
    , kind_(kind)
    , path_(temporaryFor(target_))
{
    if (kind_ == Target::New)
        refuseExisting();
    if (!claim(path_)) {
        if (errno != EEXIST)
            throw ToolError(target_ + ": " + std::strerror(errno));
        // Left by a killed run that had this process's number: nobody else's work.
        removeWithCompanions(path_);
        if (!claim(path_))
            throw ToolError(path_ + ": " + std::strerror(errno));
    }
    removeOnSignal(path_);
}

PartialFile::~PartialFile()
{
    keepOnSignal();
    removeWithCompanions(path_);
}

void PartialFile::refuseExisting() const
{
    if (exists(target_))
        throw ToolError(target_ + ": file exists; notebin " + command_ + " never overwrites a file");
}

void PartialFile::putInPlace()
{
    if (kind_ == Target::Replaced) {
        if (::rename(path_.c_str(), target_.c_str()) != 0)
            throw ToolError(target_ + ": " + std::strerror(errno));
    } else {
        putInPlaceOfNothing();
    }
    syncFolder(parentOf(target_));  // makes the rename survive a power cut
}

void PartialFile::putInPlaceOfNothing()
{
    if (!renameWithoutReplacing(path_, target_)) {
        if (errno == EEXIST)
            refuseExisting();
        throw ToolError(target_ + ": " + std::strerror(errno));
    }
}

std::optional<PartialFile::Origin> PartialFile::origin(const std::string& path)
{
    const auto name = fs::path(path).filename().string();
    const auto at = name.rfind(marker);
    if (at == std::string::npos || at == 0)
        return std::nullopt;
    const auto digits = name.substr(at + std::strlen(marker));
    if (digits.empty() || digits.size() > maxPidDigits ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const auto pid = std::stoll(digits);
    if (pid <= 0 || pid > INT_MAX)
        return std::nullopt;
    return Origin{(fs::path(path).parent_path() / name.substr(0, at)).string(), static_cast<pid_t>(pid)};
}

bool PartialFile::inTheMaking(const Origin& origin)
{
    return origin.process == ::getpid() || ::kill(origin.process, 0) == 0 || errno == EPERM;
}

std::vector<std::string> PartialFile::leftoversFor(const std::string& target)
{
    const auto folder = fs::path(target).parent_path();
    const auto prefix = fs::path(target).filename().string() + marker;
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder.empty() ? fs::path(".") : folder, error)) {
        const auto path = (folder / entry.path().filename()).string();
        const auto made = origin(path);
        if (entry.path().filename().string().starts_with(prefix) && made && made->target == target &&
            !inTheMaking(*made))
            found.push_back(path);
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::string PartialFile::leftoverNote(const std::string& path)
{
    const auto made = origin(path);
    const auto target = made ? made->target : path;
    if (made && inTheMaking(*made))
        return "notebin (process " + std::to_string(made->process) + ") is making " + target +
               " here; it is not a table yet";
    const auto journal = path + "-journal";
    return "left unfinished by a notebin run making " + target +
           " that was killed; not a table to use, it can be deleted" +
           (exists(journal) ? " with " + journal : std::string());
}

}  // namespace zorvane::notebin
