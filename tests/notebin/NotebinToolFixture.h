#pragma once

#include "ChildProcess.h"
#include "FileContents.h"
#include "TableProbe.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zorvane::test {

// Runs the real notebin on a table file in a folder of the test's own.
class NotebinToolTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string path = dir.file("Notebin.DB");

    static ChildProcess::Result notebin(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), NOTEBIN_PATH);
        return ChildProcess::run(arguments);
    }

    TableProbe probe{path};

    std::vector<std::string> column(const std::string& query) const { return probe.column(query); }
    std::string scalar(const std::string& query) const { return probe.scalar(query); }

    // Every stored value of every technote, to see that nothing changed.
    std::string tableContent() const
    {
        return scalar("SELECT count(*) || ':' || coalesce(group_concat(row, char(10)), '') FROM (SELECT Id || '|' || "
                      "quote(Category) || '|' || quote(Topic) || '|' || quote(DelphiVersion) || '|' || "
                      "quote(TechnoteSource) || '|' || quote(Technote) AS row FROM Notebin ORDER BY Id)");
    }

    void writeFile(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(dir.file(name), std::ios::binary) << bytes;
    }
};

}  // namespace zorvane::test
