#include "ExportFolder.h"

#include "DurableFile.h"
#include "Hex.h"
#include "ToolError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zorvane::notebin {
namespace {

constexpr std::size_t bufferSize = 1 << 16;
constexpr mode_t fileMode = 0644;
constexpr mode_t folderMode = 0777;
constexpr unsigned nameAttempts = 100;

std::string withoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

}  // namespace

ExportFolder::ExportFolder(std::string folder, bool replace)
    : folder_(withoutTrailingSlashes(std::move(folder)))
    , replace_(replace)
{
    try {
        makeStage();
    } catch (...) {
        removeStage();
        throw;
    }
}

ExportFolder::~ExportFolder()
{
    if (!published_)
        removeStage();
}

void ExportFolder::makeStage()
{
    struct stat status {};
    if (::stat(folder_.c_str(), &status) == 0) {
        if (!S_ISDIR(status.st_mode))
            throw ToolError(folder_ + ": not a folder");
        folderExisted_ = true;
    } else if (errno != ENOENT) {
        fail("", errno);
    }
    const auto home = folderExisted_ ? folder_ : parentOf(folder_);
    if (!folderExisted_) {
        std::vector<std::string> missing;
        for (auto parent = home; ::access(parent.c_str(), F_OK) != 0 && errno == ENOENT; parent = parentOf(parent))
            missing.insert(missing.begin(), parent);
        for (const auto& parent : missing) {
            if (::mkdir(parent.c_str(), folderMode) != 0)
                throw ToolError(parent + ": " + std::strerror(errno));
            madeParents_.push_back(parent);
        }
    }
    for (unsigned attempt = 0; stage_.empty(); ++attempt) {
        const auto stage = home + "/" + std::string(hiddenPrefix) + randomHexDigits();
        if (::mkdir(stage.c_str(), folderMode) == 0)
            stage_ = stage;
        else if (errno != EEXIST || attempt == nameAttempts)
            fail("", errno);
    }
    stageDescriptor_ = ::open(stage_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (stageDescriptor_ < 0)
        fail("", errno);
}

void ExportFolder::startFile(const std::string& name)
{
    finishFile();
    file_ = ::openat(stageDescriptor_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, fileMode);
    if (file_ < 0)
        fail(name, errno);
    names_.push_back(name);
    written_ = 0;
}

void ExportFolder::write(std::string_view bytes)
{
    buffer_ += bytes;
    if (buffer_.size() >= bufferSize)
        flush();
}

void ExportFolder::flush()
{
    if (!writeAll(file_, buffer_, written_))
        fail(names_.back(), errno);
    written_ += static_cast<off_t>(buffer_.size());
    buffer_.clear();
}

void ExportFolder::finishFile()
{
    if (file_ < 0)
        return;
    flush();
    if (!synced(file_) || !closeChecked(file_))
        fail(names_.back(), errno);
}

void ExportFolder::publish()
{
    finishFile();
    if (!synced(stageDescriptor_))
        fail("", errno);
    if (folderExisted_) {
        moveFilesIn();
        published_ = true;
        removeStage();
    } else {
        if (!renameWithoutReplacing(stage_, folder_))
            fail("", errno);
        published_ = true;
        stage_.clear();
        ::close(stageDescriptor_);
        stageDescriptor_ = -1;
    }
    if (!syncFolder(folderExisted_ ? folder_ : parentOf(folder_)))
        fail("", errno);
}

void ExportFolder::moveFilesIn()
{
    for (std::size_t i = 0; i < names_.size(); ++i) {
        const auto from = stage_ + "/" + names_[i];
        const auto to = folder_ + "/" + names_[i];
        bool exchanged = false;
        bool moved = renameWithoutReplacing(from, to);
        if (!moved && errno == EEXIST && replace_) {
            // The old file goes into the stage, to be removed with it or put back.
            struct stat status {};
            if (::lstat(to.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
                errno = EISDIR;
            else
                moved = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0;
            exchanged = moved;
        }
        if (!moved) {
            const int error = errno;
            undoMoves(i);
            fail(names_[i], error);
        }
        replaced_.push_back(exchanged);
    }
}

void ExportFolder::undoMoves(std::size_t moved)
{
    while (moved > 0) {
        --moved;
        const auto from = stage_ + "/" + names_[moved];
        const auto to = folder_ + "/" + names_[moved];
        if (replaced_[moved])
            ::renameat2(AT_FDCWD, to.c_str(), AT_FDCWD, from.c_str(), RENAME_EXCHANGE);
        else
            renameWithoutReplacing(to, from);
    }
    replaced_.clear();
}

void ExportFolder::removeStage() noexcept
{
    if (file_ >= 0)
        ::close(file_);
    file_ = -1;
    if (!stage_.empty()) {
        for (const auto& name : names_)
            ::unlinkat(stageDescriptor_, name.c_str(), 0);
        ::rmdir(stage_.c_str());
        stage_.clear();
    }
    if (stageDescriptor_ >= 0)
        ::close(stageDescriptor_);
    stageDescriptor_ = -1;
    if (!published_) {
        for (auto parent = madeParents_.rbegin(); parent != madeParents_.rend(); ++parent)
            ::rmdir(parent->c_str());
    }
}

void ExportFolder::fail(const std::string& name, int error) const
{
    throw ToolError((name.empty() ? folder_ : folder_ + "/" + name) + ": " + std::strerror(error));
}

}  // namespace zorvane::notebin
