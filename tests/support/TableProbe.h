#pragma once

#include <string>
#include <vector>

namespace zorvane::test {

// Reads and writes a table file the way another program would: through a
// connection of its own, opened for each call and closed after it.
class TableProbe {
public:
    explicit TableProbe(std::string path) : path_(std::move(path)) {}

    // Runs statements; returns SQLite's error text, empty on success.
    std::string execute(const std::string& statements) const;
    // The first column of each row as text, "<null>" for NULL.
    std::vector<std::string> column(const std::string& query) const;
    // The first column of the first row; "<none>" without a row.
    std::string scalar(const std::string& query) const;

private:
    std::string path_;
};

}  // namespace zorvane::test
