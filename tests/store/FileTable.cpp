/*
 * Backs the engine cases with a SQLite table file by passing each call on to a StoreTest helper
 * object, so the SQL a test runs and the folder its cursor opens belong to the same store; make
 * comes first, as it creates the table the rest work on.
 */
#include "EngineTable.h"
#include "StoreTest.h"

#include <regex>

namespace zorvane::test {
namespace {

class FileTable : public EngineTable {
public:
    void make(const std::vector<std::string>& topics) override
    {
        store_.createTable();
        // Spliced into SQL: a quote in a topic is doubled.
        std::vector<std::string> quoted;
        // The topic it's goes in as it''s, which SQL reads back as it's.
        for (const auto& topic : topics)
            quoted.push_back(std::regex_replace(topic, std::regex("'"), "''"));
        store_.addTechnotes(quoted);
    }
    std::string folder() const override { return store_.dir.path().string() + "/"; }
    std::string scalar(const std::string& query) override { return store_.scalar(query); }
    std::vector<std::string> column(const std::string& query) override { return store_.column(query); }
    void sql(const std::string& statements) override { store_.sql(statements); }
    std::string dialect(const Dialects& words) const override { return words.sqlite; }
    std::string context() const override { return "File: " + store_.path; }

private:
    // Only its helpers: it runs no test of its own.
    class Helpers : public StoreTest {
        // gtest declares TestBody pure virtual, so the helper could not be a member without this
        // override. Nothing runs it as a test, so gtest calls neither SetUp nor TearDown on it.
        void TestBody() override {}
    } store_;
};

}  // namespace

std::unique_ptr<EngineTable> fileTable() { return std::make_unique<FileTable>(); }

}  // namespace zorvane::test
