#include "PrivateMounts.h"

#include "TempDir.h"

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace zorvane::test {

bool mountTmpfs(const std::filesystem::path& where, const std::string& size)
{
    const auto options = "size=" + size + ",mode=0755";
    return ::mount("zorvane-test", where.c_str(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, options.c_str()) == 0;
}

std::string enterPrivateMounts()
{
    if (::geteuid() != 0)
        return "mounting a filesystem needs root";
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("no mount namespace of our own: ") + std::strerror(errno);
    TempDir probe;
    if (!mountTmpfs(probe.path(), "64k"))
        return std::string("tmpfs cannot be mounted: ") + std::strerror(errno);
    ::umount2(probe.path().c_str(), MNT_DETACH);
    return {};
}

}  // namespace zorvane::test
