#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace zorvane::notebin {

// The files of one export, written so that a failure at any point (a full
// disk, a name refused) leaves none of them behind. They are written into a
// hidden folder ".notebin-export-..." and moved into place by publish() once
// every one is on disk: the folder itself renamed into place when it did not
// exist, else each file moved into it, undone on failure. Missing parent
// folders are made, and taken away again on failure.
class ExportFolder {
public:
    // With `replace`, files of the same names already in the folder are
    // replaced; without it, publish() refuses to replace any.
    ExportFolder(std::string folder, bool replace);
    // Removes whatever was not published.
    ~ExportFolder();
    ExportFolder(const ExportFolder&) = delete;
    ExportFolder& operator=(const ExportFolder&) = delete;

    // Starts a new file; write() then adds to it until the next one starts
    // or publish(). Every failure throws ToolError naming the file as it
    // would be published.
    void startFile(const std::string& name);
    void write(std::string_view bytes);
    // Every file on disk (flushed), then in place.
    void publish();

    static constexpr std::string_view hiddenPrefix = ".notebin-export-";

private:
    void makeStage();
    void flush();
    void finishFile();
    void moveFilesIn();
    void undoMoves(std::size_t moved);
    void removeStage() noexcept;
    [[noreturn]] void fail(const std::string& name, int error) const;

    std::string folder_;
    bool replace_;
    bool folderExisted_ = false;
    std::vector<std::string> madeParents_;  // outermost first
    std::string stage_;
    int stageDescriptor_ = -1;
    std::vector<std::string> names_;
    std::vector<bool> replaced_;  // per name moved in: an old file went into the stage
    int file_ = -1;
    off_t written_ = 0;  // of the file being written
    std::string buffer_;
    bool published_ = false;
};

}  // namespace zorvane::notebin
