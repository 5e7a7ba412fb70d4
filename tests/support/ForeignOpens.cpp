/*
 * Defines the C library's open functions in the program itself, so that calls from its libraries
 * arrive here first. Each wrapper calls the next definition of its name, then hands the descriptor
 * and its caller's address to opened(). Opens by an owner add the file's name to a shared list;
 * opens of regular files by others are compared with that list, and matches are recorded with a
 * stack. ForeignOpens::take() hands the records over.
 */
#include "ForeignOpens.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

namespace zorvane::test {
namespace {

// The mutex guards both lists, as opens may come from several threads.
struct Watch {
    std::mutex mutex;
    std::vector<std::string> owned;  // files SQLite or the record-lock code opened
    std::vector<std::string> foreign;
};

Watch& watch()
{
    // Made on first use, because a file may be opened before this file's globals would be
    // initialised.
    static Watch instance;
    return instance;
}

// Reading a descriptor's name opens nothing.
std::string nameOf(int descriptor)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
    char name[4096];
    // readlink() writes no terminating zero, so the returned length sets the end of the name.
    const auto length = ::readlink(link, name, sizeof name - 1);
    return length > 0 ? std::string(name, static_cast<std::size_t>(length)) : std::string();
}

bool ownerCalled(void* caller)
{
    // dladdr() turns the return address into the file it was loaded from and the nearest exported
    // symbol. SQLite is known by its library's file name, the lock code by a symbol containing
    // "RecordLock". An address it cannot place counts as foreign.
    Dl_info info{};
    if (::dladdr(caller, &info) == 0)
        return false;
    return (info.dli_fname && std::strstr(info.dli_fname, "libsqlite3")) ||
           (info.dli_sname && std::strstr(info.dli_sname, "RecordLock"));
}

// Device and inode together identify a file whatever its name, so an open through a symbolic or
// hard link matches too.
bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

std::string stackHere()
{
    void* frames[48];
    const int count = ::backtrace(frames, 48);
    std::string text;
    if (char** symbols = ::backtrace_symbols(frames, count)) {
        for (int i = 0; i < count; ++i)
            text += std::string("\n    ") + symbols[i];
        // The strings lie in the same block as the array, so one free() releases them all.
        std::free(symbols);
    }
    return text;
}

// Set while opened() works. Anything opened meanwhile on this thread, for instance by backtrace(),
// would otherwise come back in and lock the mutex a second time. Being per thread, it leaves other
// threads watched.
thread_local bool recording = false;

void opened(int descriptor, void* caller)
{
    if (descriptor < 0 || recording)
        return;
    recording = true;
    auto& state = watch();
    const auto name = nameOf(descriptor);
    if (ownerCalled(caller)) {
        const std::lock_guard lock(state.mutex);
        // Keeps a name once however often its owner opens it, so one foreign open is not reported
        // again for the same name.
        if (std::find(state.owned.begin(), state.owned.end(), name) == state.owned.end())
            state.owned.push_back(name);
    } else if (struct stat file {}; ::fstat(descriptor, &file) == 0 && S_ISREG(file.st_mode)) {
        // The predicate below does two jobs: it drops names that no longer exist and records
        // matches among the rest. Folders, pipes and devices do not get this far.
        const std::lock_guard lock(state.mutex);
        // A name gone from the folder is no longer anybody's.
        std::erase_if(state.owned, [&](const std::string& owned) {
            // Looked up afresh each time, because a file deleted and made again under its name has
            // another inode.
            struct stat current {};
            if (::stat(owned.c_str(), &current) != 0)
                return true;
            if (sameFile(current, file))
                state.foreign.push_back("opened " + owned + " as " + name + stackHere());
            return false;
        });
    }
    recording = false;
}

template <class Function>
Function real(const char* name)
{
    // RTLD_NEXT skips this program's own definition. Calling the function by name would come
    // straight back to the wrapper.
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// O_TMPFILE shares a bit with O_DIRECTORY, so all its bits are compared; a plain test for nonzero
// would take opening a folder for one with a mode.
bool takesMode(int flags) { return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE; }

}  // namespace

std::vector<std::string> ForeignOpens::take()
{
    auto& state = watch();
    const std::lock_guard lock(state.mutex);
    // Only the records are cleared. The owned names stay, so later opens are still compared with
    // them.
    return std::exchange(state.foreign, {});
}

}  // namespace zorvane::test

using zorvane::test::opened;
using zorvane::test::real;
using zorvane::test::takesMode;

namespace {

// Hands an open on to the C library and looks at what it opened.
template <class Function, class... Args>
int passOn(Function next, void* caller, Args... arguments)
{
    const int descriptor = next(arguments...);
    // For a failed open this returns at once, leaving errno as the C library set it.
    opened(descriptor, caller);
    return descriptor;
}

// The mode argument exists only when the flags create a file.
mode_t modeOf(int flags, va_list arguments)
{
    return takesMode(flags) ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

using OpenFunction = int (*)(const char*, int, ...);
using OpenAtFunction = int (*)(int, const char*, int, ...);
using CheckedOpenFunction = int (*)(const char*, int);
using CheckedOpenAtFunction = int (*)(int, const char*, int);
using CreateFunction = int (*)(const char*, mode_t);
using FopenFunction = FILE* (*)(const char*, const char*);

FILE* fopenedBy(FopenFunction next, void* caller, const char* path, const char* how)
{
    FILE* file = next(path, how);
    // A failed fopen has no descriptor to look at.
    if (file)
        opened(::fileno(file), caller);
    return file;
}

}  // namespace

// A macro, because va_start must stand in the variadic function itself. It declares arguments and
// mode in that function's scope.
#define ZORVANE_MODE(flags)                                                                             \
    va_list arguments;                                                                                  \
    va_start(arguments, flags);                                                                         \
    const mode_t mode = modeOf(flags, arguments);                                                       \
    va_end(arguments)

extern "C" {

int open(const char* path, int flags, ...)
{
    ZORVANE_MODE(flags);
    // Looked up once, on the first call.
    static const auto next = real<OpenFunction>("open");
    // The return address must be taken here: inside passOn() it could point into this file instead
    // of at the real caller.
    return passOn(next, __builtin_return_address(0), path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    ZORVANE_MODE(flags);
    static const auto next = real<OpenFunction>("open64");
    return passOn(next, __builtin_return_address(0), path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...)
{
    ZORVANE_MODE(flags);
    static const auto next = real<OpenAtFunction>("openat");
    // A path relative to folder needs no resolving, since opened() reads the name from the
    // descriptor.
    return passOn(next, __builtin_return_address(0), folder, path, flags, mode);
}

int openat64(int folder, const char* path, int flags, ...)
{
    ZORVANE_MODE(flags);
    static const auto next = real<OpenAtFunction>("openat64");
    return passOn(next, __builtin_return_address(0), folder, path, flags, mode);
}

// The checked forms that fortified callers use.
int __open_2(const char* path, int flags)
{
    // This form has no mode argument, so there is none to fetch or pass on.
    static const auto next = real<CheckedOpenFunction>("__open_2");
    return passOn(next, __builtin_return_address(0), path, flags);
}

int __open64_2(const char* path, int flags)
{
    static const auto next = real<CheckedOpenFunction>("__open64_2");
    return passOn(next, __builtin_return_address(0), path, flags);
}

int __openat_2(int folder, const char* path, int flags)
{
    static const auto next = real<CheckedOpenAtFunction>("__openat_2");
    return passOn(next, __builtin_return_address(0), folder, path, flags);
}

int __openat64_2(int folder, const char* path, int flags)
{
    static const auto next = real<CheckedOpenAtFunction>("__openat64_2");
    return passOn(next, __builtin_return_address(0), folder, path, flags);
}

int creat(const char* path, mode_t mode)
{
    // The mode is a fixed parameter here, so it needs no check of flags.
    static const auto next = real<CreateFunction>("creat");
    return passOn(next, __builtin_return_address(0), path, mode);
}

int creat64(const char* path, mode_t mode)
{
    static const auto next = real<CreateFunction>("creat64");
    return passOn(next, __builtin_return_address(0), path, mode);
}

// The C library opens inside fopen without passing through open().
FILE* fopen(const char* path, const char* how)
{
    static const auto next = real<FopenFunction>("fopen");
    return fopenedBy(next, __builtin_return_address(0), path, how);
}

FILE* fopen64(const char* path, const char* how)
{
    static const auto next = real<FopenFunction>("fopen64");
    return fopenedBy(next, __builtin_return_address(0), path, how);
}

}  // extern "C"
