#include "TableLockout.h"

#include "RecordLock.h"
#include "ToolError.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>

namespace zorvane::notebin {
namespace {

constexpr const char* holderMark = "%h";

struct flock wholeFile(short type)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;  // to the end, however far the file grows
    return lock;
}

// The process holding a lock that a write lock would meet, if any; 0 or
// below when the lock names none (an open file description's lock).
std::optional<pid_t> holderOf(int descriptor, const std::string& path)
{
    auto lock = wholeFile(F_WRLCK);
    if (::fcntl(descriptor, F_OFD_GETLK, &lock) != 0)
        throw ToolError(path + ": the locks cannot be read: " + std::strerror(errno));
    if (lock.l_type == F_UNLCK)
        return std::nullopt;
    return lock.l_pid;
}

std::string processName(pid_t pid)
{
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

std::string holderText(pid_t pid)
{
    if (pid <= 0)
        return "another program";
    const auto name = processName(pid);
    return "process " + std::to_string(pid) + (name.empty() ? "" : " (" + name + ")");
}

std::string withHolder(std::string refusal, pid_t pid)
{
    refusal.replace(refusal.find(holderMark), std::strlen(holderMark), holderText(pid));
    return refusal + ". Close every program that has the table open, Zorvane too, and try again";
}

// Read and write where it may, else only read: locks of others show either way.
int openForLocks(const std::string& path, bool& writable)
{
    int descriptor = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    writable = descriptor >= 0;
    if (descriptor < 0 && (errno == EACCES || errno == EROFS))
        descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    return descriptor;
}

}  // namespace

TableLockout::Descriptors::~Descriptors()
{
    for (const int descriptor : open)
        ::close(descriptor);
}

TableLockout::TableLockout(const std::string& table)
{
    // Most telling first: an open connection, an edit, then a read or write under way.
    lockOut(table + "-shm", table + " is open in " + holderMark + ", which holds SQLite's lock on " + table + "-shm");
    const auto lockFile = RecordLock::lockFilePath(table);
    lockOut(lockFile, std::string("a technote of ") + table + " is being edited in " + holderMark +
                          ", which holds its record lock in " + lockFile);
    lockOut(table, table + " is being read or written by " + holderMark + ", which holds SQLite's lock on it");
}

void TableLockout::lockOut(const std::string& path, const std::string& refusal)
{
    bool writable = false;
    const int descriptor = openForLocks(path, writable);
    if (descriptor < 0) {
        if (errno == ENOENT)
            return;  // nobody holds a lock on a file that is not there
        throw ToolError(path + ": " + std::strerror(errno));
    }
    held_.open.push_back(descriptor);
    if (writable) {
        auto lock = wholeFile(F_WRLCK);
        if (::fcntl(descriptor, F_OFD_SETLK, &lock) == 0)
            return;
        if (errno != EAGAIN && errno != EACCES)
            throw ToolError(path + ": cannot be locked: " + std::strerror(errno));
    }
    // A file notebin may only read it can look at, not hold.
    const auto holder = holderOf(descriptor, path);
    if (holder || writable)
        throw ToolError(withHolder(refusal, holder.value_or(0)));
}

}  // namespace zorvane::notebin
