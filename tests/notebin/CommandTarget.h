#pragma once

#include "NotebinToolFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace zorvane::test {

// What notebin's commands are given as their TABLE in a test: a table file
// that does not exist yet, or a team's server holding no table notebin, named
// by a Notebin.server file. The same command cases run on both.
class CommandTarget {
public:
    virtual ~CommandTarget() = default;

    // notebin's TABLE argument.
    virtual std::string argument() const = 0;
    // How notebin names the target in the lines it reports.
    virtual std::string name() const = 0;
    // Another program's reading: the first column of each row, "<null>" for a blank.
    virtual std::vector<std::string> column(const std::string& query) = 0;
    // Another program's SQL, several statements at once if need be.
    virtual void sql(const std::string& statements) = 0;

    // What the engines say or need differently: a table file's words, or the server's.
    struct Words {
        std::string file;
        std::string server;
    };
    virtual std::string say(const Words& words) const = 0;

    std::string scalar(const std::string& query)
    {
        const auto rows = column(query);
        return rows.empty() ? "<none>" : rows.front();
    }
};

struct CommandEngine {
    const char* name;
    // A fresh target whose files live in `folder`.
    std::unique_ptr<CommandTarget> (*make)(const std::filesystem::path& folder);
};

inline void PrintTo(const CommandEngine& engine, std::ostream* out) { *out << engine.name; }

std::unique_ptr<CommandTarget> fileTarget(const std::filesystem::path& folder);
// Only in the programs that run a server (ServerTestsMain).
std::unique_ptr<CommandTarget> serverTarget(const std::filesystem::path& folder);
// The engines this test program runs the command cases on: a table file in
// notebin_tests, the server in notebin_server_tests.
std::vector<CommandEngine> commandEnginesUnderTest();

inline const CommandEngine& commandEngineOf(const CommandEngine& engine) { return engine; }
template <class Case>
const CommandEngine& commandEngineOf(const std::tuple<CommandEngine, Case>& param)
{
    return std::get<0>(param);
}

// Runs the real notebin on a fresh target of the engine under test, for
// cases parametrized by the engine alone or by the engine and a case.
template <class Param>
class CommandTargetTest : public NotebinToolTest, public ::testing::WithParamInterface<Param> {
protected:
    void SetUp() override { target = commandEngineOf(this->GetParam()).make(dir.path()); }

    ChildProcess::Result on(const std::string& command, std::vector<std::string> more = {}) const
    {
        more.insert(more.begin(), {command, target->argument()});
        return notebin(more);
    }
    // Every stored value of every technote in Id order, on either engine, as
    // their count and a digest: short enough to read when it differs.
    std::string technotes() const
    {
        const auto rows = target->column("SELECT Id || '|' || " + quoted("Category") + " || '|' || " +
                                         quoted("Topic") + " || '|' || " + quoted("DelphiVersion") + " || '|' || " +
                                         quoted("TechnoteSource") + " || '|' || " + quoted("Technote") +
                                         " FROM Notebin ORDER BY Id");
        std::string all;
        for (const auto& row : rows)
            all += row + '\n';
        return std::to_string(rows.size()) + " technotes, digest " + std::to_string(std::hash<std::string>{}(all));
    }
    std::string say(const CommandTarget::Words& words) const { return target->say(words); }

    std::unique_ptr<CommandTarget> target;

private:
    // A field that tells a blank from an empty text.
    static std::string quoted(const std::string& field)
    {
        return "coalesce('''' || " + field + " || '''', 'NULL')";
    }
};

using CommandTest = CommandTargetTest<CommandEngine>;

inline std::string commandEngineName(const ::testing::TestParamInfo<CommandEngine>& info) { return info.param.name; }

struct CommandEngineAndCaseName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<std::tuple<CommandEngine, Case>>& info) const
    {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    }
};

#define ZORVANE_COMMAND_CASES(suite)                                                                   \
    INSTANTIATE_TEST_SUITE_P(Engines, suite, ::testing::ValuesIn(commandEnginesUnderTest()), \
                             commandEngineName)
// Every engine under test with each of `cases` (a gtest generator).
#define ZORVANE_COMMAND_CASES_WITH(suite, cases)                                                              \
    INSTANTIATE_TEST_SUITE_P(                                                                                 \
        Engines, suite, ::testing::Combine(::testing::ValuesIn(commandEnginesUnderTest()), cases),           \
        CommandEngineAndCaseName())

}  // namespace zorvane::test
