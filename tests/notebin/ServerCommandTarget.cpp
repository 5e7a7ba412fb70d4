#include "CommandTarget.h"
#include "PostgresServer.h"
#include "ServerConnection.h"

#include <fstream>

namespace zorvane::test {
namespace {

class ServerCommandTarget : public CommandTarget {
public:
    explicit ServerCommandTarget(const std::filesystem::path& folder)
        : file_((folder / ServerAddress::fileName).string())
    {
        testServer().sql("DROP TABLE IF EXISTS notebin, notebin_changes; "
                         "DROP FUNCTION IF EXISTS notebin_count_change()");
        std::ofstream(file_) << testServer().connectionString() << "\n";
    }

    std::string argument() const override { return file_; }
    std::string name() const override { return address().description(); }
    std::vector<std::string> column(const std::string& query) override
    {
        const auto result = connection_.run(query);
        std::vector<std::string> values;
        for (int row = 0; row < result.rows(); ++row) {
            const auto value = result.value(row, 0);
            // As the file's probe shows a blank.
            values.push_back(std::holds_alternative<std::monostate>(value) ? "<null>" : valueText(value));
        }
        return values;
    }
    void sql(const std::string& statements) override { connection_.execute(statements); }
    std::string say(const Words& words) const override { return words.server; }

private:
    static ServerAddress address() { return ServerAddress::parse(testServer().connectionString(), "the test"); }

    std::string file_;
    ServerConnection connection_{address()};
};

}  // namespace

std::unique_ptr<CommandTarget> serverTarget(const std::filesystem::path& folder)
{
    return std::make_unique<ServerCommandTarget>(folder);
}

}  // namespace zorvane::test
