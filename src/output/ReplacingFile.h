#pragma once

#include <string>
#include <string_view>
#include <sys/stat.h>

namespace zorvane {

// Gives a file new content so that a write that fails leaves the old content
// as it was. Normally the content goes to a temporary file in the same folder
// that is then renamed over the file. Where a rename would cut a hard link,
// hand the file to another owner, or is impossible because the folder refuses
// new files, the file is rewritten in place instead, with its new size
// reserved before a byte of it changes.
//
// A symbolic link is followed to the file it names, which must exist. Nothing
// but that file's folder, the file when rewritten in place and the temporary
// is ever opened, and nothing but the temporary created.
class ReplacingFile {
public:
    enum class Outcome {
        Written,
        CannotOpen,   // nothing was created or changed
        // The old content is kept, unless a rewrite in place had begun or,
        // the new content renamed into place, the folder could not be flushed.
        CannotWrite,
    };

    explicit ReplacingFile(std::string path);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Once per object.
    Outcome write(std::string_view bytes) noexcept;

private:
    enum class Temporary { Created, Refused, Failed };

    bool findTarget();
    bool openInPlace();
    bool openFolderOf(const std::string& path);
    bool renameWouldBreakSomething() const;
    Temporary createTemporary();
    bool takeOverAttributes();
    void discardTemporary();
    bool replaceWithTemporary(std::string_view bytes);
    bool rewriteInPlace(std::string_view bytes);
    void closeAll() noexcept;

    std::string path_;
    int folder_ = -1;
    bool folderCanSync_ = false;
    std::string name_;
    bool exists_ = false;
    struct stat targetStatus_ {};
    int target_ = -1;  // open only while rewritten in place
    int temporary_ = -1;
    std::string temporaryName_;  // set while a temporary exists in the folder
};

}  // namespace zorvane
