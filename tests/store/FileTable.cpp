#include "EngineTable.h"
#include "StoreTest.h"

namespace zorvane::test {
namespace {

class FileTable : public EngineTable {
public:
    void make(const std::vector<std::string>& topics) override
    {
        store_.createTable();
        store_.addTechnotes(topics);
    }
    std::string folder() const override { return store_.dir.path().string() + "/"; }
    std::string scalar(const std::string& query) override { return store_.scalar(query); }
    std::vector<std::string> column(const std::string& query) override { return store_.column(query); }
    void sql(const std::string& statements) override { store_.sql(statements); }

private:
    // Only its helpers: it runs no test of its own.
    class Helpers : public StoreTest {
        void TestBody() override {}
    } store_;
};

}  // namespace

std::unique_ptr<EngineTable> fileTable() { return std::make_unique<FileTable>(); }

}  // namespace zorvane::test
