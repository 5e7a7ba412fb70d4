#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zorvane::notebin {

// A new file made under a temporary name beside its target and put in place
// at the end without replacing anything, so that an interrupted run leaves
// nothing under the target's name. Failing, or stopped by Ctrl-C, SIGTERM or
// SIGHUP, it removes the temporary with the files SQLite keeps beside it;
// kill -9 leaves it, named "TARGET.notebin-partial-PID" for notebin to
// recognise. One at a time in a process: the signal handlers know one name.
class PartialFile {
public:
    static constexpr const char* marker = ".notebin-partial-";

    // Claims the temporary name; ToolError when the target exists already,
    // naming `command` as the one that never overwrites.
    PartialFile(std::string target, std::string command);
    ~PartialFile();
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    const std::string& path() const { return path_; }

    // Renames the finished, closed file to the target, never replacing one
    // that appeared meanwhile.
    void putInPlace();

    // What a temporary's name says about it: its target and the process that made it.
    struct Origin {
        std::string target;
        pid_t process;
    };
    static std::optional<Origin> origin(const std::string& path);
    // Whether the process that made it still runs, so the file may be in the making.
    static bool inTheMaking(const Origin& origin);
    // Temporaries for `target` left by runs that were killed.
    static std::vector<std::string> leftoversFor(const std::string& target);
    // What a temporary is, for the user, after its name.
    static std::string leftoverNote(const std::string& path);

private:
    void refuseExisting() const;

    std::string target_;
    std::string command_;
    std::string path_;
};

}  // namespace zorvane::notebin
