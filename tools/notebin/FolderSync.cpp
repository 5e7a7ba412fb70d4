#include "FolderSync.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace zorvane::notebin {

bool synced(int descriptor) { return ::fsync(descriptor) == 0 || errno == EINVAL || errno == EROFS; }

namespace {

bool syncedPath(const std::string& path, int flags)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
    if (descriptor < 0)
        return false;
    const bool done = synced(descriptor);
    const int error = errno;
    ::close(descriptor);
    errno = error;
    return done;
}

}  // namespace

bool syncedFile(const std::string& path) { return syncedPath(path, 0); }

bool syncFolder(const std::string& folder) { return syncedPath(folder, O_DIRECTORY); }

std::string parentOf(const std::string& path)
{
    const auto parent = std::filesystem::path(path).parent_path().string();
    return parent.empty() ? "." : parent;
}

}  // namespace zorvane::notebin
