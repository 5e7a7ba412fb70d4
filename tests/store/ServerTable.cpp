/*
 * Gives the engine-neutral tests a table on the server behind the EngineTable interface. make
 * drops what an earlier test left, has the table created and filled, and writes the connection
 * string to a file in a temporary folder, which folder hands out. Queries and statements go
 * through one connection that lives as long as the object.
 */
#include "EngineTable.h"
#include "PostgresServer.h"
#include "ServerConnection.h"
#include "ServerTableCreator.h"
#include "TempDir.h"

#include <fstream>

namespace zorvane::test {
namespace {

class TeamTable : public EngineTable {
public:
    void make(const std::vector<std::string>& topics) override
    {
        // The tables go first, since PostgreSQL refuses to drop a function that a table's trigger
        // still uses.
        testServer().sql("DROP TABLE IF EXISTS notebin, notebin_changes; "
                         "DROP FUNCTION IF EXISTS notebin_count_change()");
        notebin::ServerTableCreator::create(connection_, [&](ServerConnection& server) {
            for (const auto& topic : topics)
                server.run("INSERT INTO notebin (category, topic, delphiversion, technotesource, technote) "
                           "VALUES ('GENERAL', $1, '2.0', 'TEAM', $2)",
                           {topic, "Body of " + topic});
        });
        // The stream is a temporary, so the file is written and closed before make returns.
        std::ofstream(dir_.file(ServerAddress::fileName)) << testServer().connectionString() << "\n";
    }
    std::string folder() const override { return dir_.path().string(); }
    std::string scalar(const std::string& query) override
    {
        // No row gives the same empty string as a row with empty text; a NULL comes back as
        // "<null>".
        const auto rows = column(query);
        return rows.empty() ? std::string() : rows.front();
    }
    std::vector<std::string> column(const std::string& query) override
    {
        const auto result = connection_.run(query);
        std::vector<std::string> values;
        for (int row = 0; row < result.rows(); ++row)
        {
            const auto value = result.value(row, 0);
            // As the file's probe shows a blank.
            values.push_back(std::holds_alternative<std::monostate>(value) ? "<null>" : valueText(value));
        }
        return values;
    }

    void sql(const std::string& statements) override { connection_.execute(statements); }
    std::string dialect(const Dialects& words) const override { return words.postgres; }
    std::string context() const override { return address().description(); }

private:
    static ServerAddress address() { return ServerAddress::parse(testServer().connectionString(), "test"); }

    TempDir dir_;
    ServerConnection connection_{address()};
};

}  // namespace

std::unique_ptr<EngineTable> serverTable() { return std::make_unique<TeamTable>(); }

}  // namespace zorvane::test
