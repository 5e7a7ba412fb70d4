#include "WithoutRoot.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zorvane::test {

int runWithoutRoot(const std::function<int()>& tests)
{
    if (::geteuid() != 0)
        return tests();
    const pid_t child = ::fork();
    if (child == 0) {
        const gid_t nogroup = 65534;
        const uid_t nobody = 65534;
        if (::setgroups(0, nullptr) != 0 || ::setgid(nogroup) != 0 || ::setuid(nobody) != 0)
            ::_exit(97);
        ::_exit(tests());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace zorvane::test
