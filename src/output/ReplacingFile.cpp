#include "ReplacingFile.h"

#include "DurableFile.h"
#include "Hex.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace zorvane {
namespace {

constexpr unsigned temporaryAttempts = 100;

void closeQuietly(int& descriptor) noexcept
{
    if (descriptor >= 0)
        ::close(descriptor);
    descriptor = -1;
}

// The random part only spares retries: O_EXCL is what keeps a user's file safe.
std::string temporaryName() { return ".zorvane-" + randomHexDigits() + ".tmp"; }

}  // namespace

ReplacingFile::ReplacingFile(std::string path) : path_(std::move(path)) {}

ReplacingFile::~ReplacingFile()
{
    closeAll();
}

ReplacingFile::Outcome ReplacingFile::write(std::string_view bytes) noexcept
{
    try {
        if (!findTarget())
            return Outcome::CannotOpen;
        if (!renameWouldBreakSomething()) {
            switch (createTemporary()) {
            case Temporary::Created:
                if (takeOverAttributes())
                    return replaceWithTemporary(bytes) ? Outcome::Written : Outcome::CannotWrite;
                discardTemporary();
                break;
            case Temporary::Refused:
                break;
            case Temporary::Failed:
                return Outcome::CannotOpen;
            }
        }
        if (!exists_ || !openInPlace())
            return Outcome::CannotOpen;
        return rewriteInPlace(bytes) ? Outcome::Written : Outcome::CannotWrite;
    } catch (...) {
        // Only allocation throws here; the destructor removes any temporary.
        closeAll();
        return Outcome::CannotWrite;
    }
}

bool ReplacingFile::openFolderOf(const std::string& path)
{
    closeQuietly(folder_);
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    name_ = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name_.empty() || name_ == "." || name_ == "..")
        return false;
    folder_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    folderCanSync_ = folder_ >= 0;
    // A folder that may be written and entered but not listed still takes the file.
    if (folder_ < 0 && errno == EACCES)
        folder_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return folder_ >= 0;
}

bool ReplacingFile::findTarget()
{
    if (!openFolderOf(path_))
        return false;
    if (::fstatat(folder_, name_.c_str(), &targetStatus_, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (S_ISLNK(targetStatus_.st_mode)) {
        // Following a link that names no file would create a file elsewhere.
        char* resolved = ::realpath(path_.c_str(), nullptr);
        if (!resolved)
            return false;
        const std::string file = resolved;
        std::free(resolved);
        if (!openFolderOf(file) || ::fstatat(folder_, name_.c_str(), &targetStatus_, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
    }
    if (!S_ISREG(targetStatus_.st_mode))
        return false;
    exists_ = true;
    // Asked, not opened: a rename leaves the file itself untouched, and some
    // files' owners lose their locks when any descriptor of them is closed.
    return ::faccessat(folder_, name_.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0;
}

bool ReplacingFile::openInPlace()
{
    // O_NONBLOCK keeps a FIFO swapped in meanwhile from waiting for a reader;
    // the check after opening refuses whatever is no longer the same file.
    target_ = ::openat(folder_, name_.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
    struct stat opened {};
    if (target_ < 0 || ::fstat(target_, &opened) != 0 || !S_ISREG(opened.st_mode) ||
        opened.st_dev != targetStatus_.st_dev || opened.st_ino != targetStatus_.st_ino) {
        closeQuietly(target_);
        return false;
    }
    targetStatus_ = opened;
    return true;
}

bool ReplacingFile::renameWouldBreakSomething() const
{
    return exists_ && (targetStatus_.st_nlink > 1 || targetStatus_.st_uid != ::geteuid());
}

ReplacingFile::Temporary ReplacingFile::createTemporary()
{
    // A new file gets its permissions as any created file does, umask and
    // the folder's default ACL included; an existing file's are copied later.
    const mode_t mode = exists_ ? 0600 : 0666;
    for (unsigned attempt = 0; attempt < temporaryAttempts; ++attempt) {
        auto name = temporaryName();
        temporary_ = ::openat(folder_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (temporary_ >= 0) {
            temporaryName_ = std::move(name);
            return Temporary::Created;
        }
        switch (errno) {
        case EEXIST:
        case EINTR:
            continue;
        case EACCES:
        case EPERM:
        case EROFS:
        case ENOSPC:
        case EDQUOT:
            return Temporary::Refused;
        default:
            return Temporary::Failed;
        }
    }
    return Temporary::Failed;
}

bool ReplacingFile::takeOverAttributes()
{
    if (!exists_)
        return true;
    struct stat created {};
    if (::fstat(temporary_, &created) != 0)
        return false;
    if (created.st_gid != targetStatus_.st_gid && ::fchown(temporary_, -1, targetStatus_.st_gid) != 0)
        return false;
    // After the group, which clears set-id bits.
    return ::fchmod(temporary_, targetStatus_.st_mode & 07777) == 0;
}

void ReplacingFile::discardTemporary()
{
    closeQuietly(temporary_);
    if (!temporaryName_.empty())
        ::unlinkat(folder_, temporaryName_.c_str(), 0);
    temporaryName_.clear();
}

bool ReplacingFile::replaceWithTemporary(std::string_view bytes)
{
    if (!writeAll(temporary_, bytes, 0) || !synced(temporary_) || !closeChecked(temporary_) ||
        ::renameat(folder_, temporaryName_.c_str(), folder_, name_.c_str()) != 0) {
        discardTemporary();
        return false;
    }
    temporaryName_.clear();
    // Without this the new name may not outlast a crash; a folder that could
    // only be entered cannot be flushed and is taken as it is.
    return !folderCanSync_ || synced(folder_);
}

bool ReplacingFile::rewriteInPlace(std::string_view bytes)
{
    const off_t oldSize = targetStatus_.st_size;
    const auto newSize = static_cast<off_t>(bytes.size());
    if (newSize > 0) {
        int reserved;
        while ((reserved = ::fallocate(target_, FALLOC_FL_KEEP_SIZE, 0, newSize)) != 0 && errno == EINTR) {
        }
        // Without reservation the growth written first still meets a full disk
        // before the old bytes change.
        if (reserved != 0 && errno != EOPNOTSUPP && errno != ENOSYS && errno != EINVAL)
            return false;
    }
    if (newSize > oldSize && !writeAll(target_, bytes.substr(static_cast<std::size_t>(oldSize)), oldSize)) {
        while (::ftruncate(target_, oldSize) != 0 && errno == EINTR) {
        }
        return false;
    }
    const auto overwritten = static_cast<std::size_t>(std::min(oldSize, newSize));
    if (!writeAll(target_, bytes.substr(0, overwritten), 0) || ::ftruncate(target_, newSize) != 0 ||
        !synced(target_))
        return false;
    return closeChecked(target_);
}

void ReplacingFile::closeAll() noexcept
{
    discardTemporary();
    closeQuietly(target_);
    closeQuietly(folder_);
}

}  // namespace zorvane
