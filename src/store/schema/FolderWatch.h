#pragma once

#include <string>
#include <vector>

namespace zorvane {

// Tells whether files of the given names in a folder were created, written,
// moved or removed. It watches the folder through the kernel (inotify) and
// opens none of the files: a table's files must not be opened by anyone but
// SQLite and the record lock.
class FolderWatch {
public:
    FolderWatch(const std::string& folder, std::vector<std::string> names);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Whether any of the files changed since the last call. Where the kernel
    // gives no watch, always true: the caller then looks every time.
    bool changed();

private:
    int descriptor_ = -1;
    std::vector<std::string> names_;
};

}  // namespace zorvane
