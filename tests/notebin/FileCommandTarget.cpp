#include "CommandTarget.h"

namespace zorvane::test {
namespace {

class FileCommandTarget : public CommandTarget {
public:
    explicit FileCommandTarget(const std::filesystem::path& folder) : path_((folder / "Notebin.DB").string()) {}

    std::string argument() const override { return path_; }
    std::string name() const override { return path_; }
    std::vector<std::string> column(const std::string& query) override { return probe_.column(query); }
    void sql(const std::string& statements) override { ASSERT_EQ(probe_.execute(statements), "") << statements; }
    std::string say(const Words& words) const override { return words.file; }

private:
    std::string path_;
    TableProbe probe_{path_};
};

}  // namespace

std::unique_ptr<CommandTarget> fileTarget(const std::filesystem::path& folder)
{
    return std::make_unique<FileCommandTarget>(folder);
}

}  // namespace zorvane::test
