#pragma once

#include "Table.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace zorvane::test {

// Where a cursor's table lives in a test, and another program's SQL on it:
// a table file, or a team's table on the test's PostgreSQL server. The same
// cases run on both.
class EngineTable {
public:
    virtual ~EngineTable() = default;

    // Table Notebin as notebin makes it, holding technotes with these topics,
    // in GENERAL, version 2.0, source TEAM, each with the body "Body of TOPIC".
    virtual void make(const std::vector<std::string>& topics) = 0;
    // The folder a cursor is given with setDatabaseName.
    virtual std::string folder() const = 0;
    // The first column of the first row as text, or of every row.
    virtual std::string scalar(const std::string& query) = 0;
    virtual std::vector<std::string> column(const std::string& query) = 0;
    // Another program's SQL, several statements at once if need be.
    virtual void sql(const std::string& statements) = 0;

    // What the engines say differently: SQLite's words, or PostgreSQL's.
    struct Dialects {
        std::string sqlite;
        std::string postgres;
    };
    virtual std::string dialect(const Dialects& words) const = 0;
    // The line that names the table in messages ("File: …", "Server: …").
    virtual std::string context() const = 0;

    // Another program wrote rows with ids of its own: new rows are numbered
    // after them, as SQLite does by itself and as notebin copy tells a server.
    void idsWritten()
    {
        const auto statement = dialect(
            {.sqlite = "", .postgres = "SELECT setval(pg_get_serial_sequence('notebin', 'id'), max(id)) FROM notebin"});
        if (!statement.empty())
            sql(statement);
    }
};

struct Engine {
    const char* name;
    std::unique_ptr<EngineTable> (*make)();
};

inline void PrintTo(const Engine& engine, std::ostream* out) { *out << engine.name; }

std::unique_ptr<EngineTable> fileTable();
// Only in the programs that run a server (ServerTestsMain).
std::unique_ptr<EngineTable> serverTable();
// The engines this test program has: a table file in the store's tests, the
// server in the server's. Each file of engine cases instantiates its suites
// with them, so the same cases run on both.
std::vector<Engine> enginesUnderTest();

// The engine of a case's parameter: the engine alone, or with a case of its own.
inline const Engine& engineOf(const Engine& engine) { return engine; }
template <class Case>
const Engine& engineOf(const std::tuple<Engine, Case>& param)
{
    return std::get<0>(param);
}

// A table of the engine under test holding the technotes `topics()` names,
// for cases parametrized by the engine alone or by the engine and a case.
template <class Param>
class EngineTableTest : public ::testing::TestWithParam<Param> {
protected:
    void SetUp() override
    {
        engine = engineOf(this->GetParam()).make();
        engine->make(topics());
    }
    virtual std::vector<std::string> topics() const { return {"A", "B", "C"}; }

    std::unique_ptr<Table> openTable() const
    {
        auto opened = std::make_unique<Table>();
        opened->setDatabaseName(engine->folder());
        opened->Open();
        return opened;
    }
    std::string scalar(const std::string& query) const { return engine->scalar(query); }
    std::vector<std::string> column(const std::string& query) const { return engine->column(query); }
    void sql(const std::string& statements) const { engine->sql(statements); }
    std::string dialect(const EngineTable::Dialects& words) const { return engine->dialect(words); }

    std::unique_ptr<EngineTable> engine;
};

// A cursor over a table of the engine under test, holding the technotes `topics()` names.
class EngineTest : public EngineTableTest<Engine> {
protected:
    void SetUp() override
    {
        EngineTableTest::SetUp();
        table = openTable();
    }

    std::unique_ptr<Table> table;
};

// The engine cases' names, for INSTANTIATE_TEST_SUITE_P.
inline std::string engineName(const ::testing::TestParamInfo<Engine>& info) { return info.param.name; }

// Cases parametrized by the engine and a case of their own, which has a `name`.
struct EngineAndCaseName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<std::tuple<Engine, Case>>& info) const
    {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    }
};

#define ZORVANE_ENGINE_CASES(suite) \
    INSTANTIATE_TEST_SUITE_P(Engines, suite, ::testing::ValuesIn(enginesUnderTest()), engineName)
// Every engine under test with each of `cases` (a gtest generator).
#define ZORVANE_ENGINE_CASES_WITH(suite, cases)                                                                \
    INSTANTIATE_TEST_SUITE_P(Engines, suite, ::testing::Combine(::testing::ValuesIn(enginesUnderTest()), cases), \
                             EngineAndCaseName())

}  // namespace zorvane::test
