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

    // Whether the finished file may take the place of an existing target.
    enum class Target { New, Replaced };

    // Claims the temporary name; ToolError when a new target exists already,
    // naming `command` as the one that never overwrites.
    PartialFile(std::string target, std::string command, Target kind = Target::New);
    ~PartialFile();
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    const std::string& path() const { return path_; }

    // Renames the finished, closed file to the target: a new one never
    // replaces a file that appeared meanwhile, a replaced one takes the
    // existing file's place in one step.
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
    void putInPlaceOfNothing();

    std::string target_;
    std::string command_;
    Target kind_;
    std::string path_;
};

}  // namespace zorvane::notebin
