/*
 * Maps a row id to one byte of the lock file and write-locks that byte through a descriptor opened
 * at the first acquire(). Later calls reuse the descriptor. held_ keeps the row whose byte is
 * locked, which tells release() what to unlock.
 */
#include "RecordLock.h"

#include "EngineError.h"
#include "Messages.h"
#include "TableFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

namespace zorvane {
namespace {

// Lock offsets must not be negative; negative row ids fold onto the upper half.
off_t offsetOf(std::int64_t rowid) { return static_cast<off_t>(rowid & std::numeric_limits<std::int64_t>::max()); }

bool setLock(int descriptor, short type, std::int64_t rowid)
{
    // Zeroed because F_OFD_SETLK demands an l_pid of 0.
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = offsetOf(rowid);
    lock.l_len = 1;
    // Does not wait: a conflicting lock makes it fail at once.
    return ::fcntl(descriptor, F_OFD_SETLK, &lock) == 0;
}

}  // namespace

RecordLock::RecordLock(std::string tablePath)
    : tablePath_(std::move(tablePath))
{
}

RecordLock::~RecordLock()
{
    // The lock goes with its open file description, so no release() comes first.
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

std::string RecordLock::lockFilePath(const std::string& tablePath) { return tablePath + ".lck"; }

void RecordLock::openLockFile()
{
    if (descriptor_ >= 0)
        return;
    const auto path = lockFilePath(tablePath_);
    descriptor_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (descriptor_ < 0) {
        auto context = fileContext(tablePath_);
        context.push_back(path + ": " + std::strerror(errno));
        throw EngineError(messages::lockFileUnavailable, context);
    }
}

bool RecordLock::acquire(std::int64_t rowid)
{
    openLockFile();
    // Comes before the new lock, so an acquire() that returns false leaves no record held.
    release();
    if (!setLock(descriptor_, F_WRLCK, rowid))
        return false;
    held_ = rowid;
    return true;
}

void RecordLock::release()
{
    if (held_ && descriptor_ >= 0)
        setLock(descriptor_, F_UNLCK, *held_);
    held_.reset();
}

}  // namespace zorvane
