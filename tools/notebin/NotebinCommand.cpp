#include "NotebinCommand.h"

#include "SampleTechnotes.h"
#include "TableChecker.h"
#include "TableCreator.h"
#include "ToolError.h"

#include <functional>
#include <map>
#include <ostream>

namespace zorvane::notebin {
namespace {

constexpr const char* overview =
    "notebin: makes and checks Zorvane's technote table.\n"
    "\n"
    "Zorvane keeps its technotes in the SQLite file Notebin.DB beside its\n"
    "executable and never creates that file itself: notebin does.\n"
    "\n"
    "Usage:\n"
    "  notebin create PATH [--samples]   make a new, empty technote table\n"
    "  notebin check PATH                check a table's structure and health\n"
    "  notebin COMMAND --help            help on one command\n"
    "\n"
    "Exit codes: 0 done, 1 failed, 2 bad command line.\n";

constexpr const char* createHelp =
    "Usage: notebin create PATH [--samples]\n"
    "\n"
    "Makes a new technote table file at PATH: table Notebin with the fields\n"
    "Category (40 characters), Topic (128), DelphiVersion (16),\n"
    "TechnoteSource (64) and the memo Technote, none of them required, in WAL\n"
    "journal mode. With --samples the table holds the sample technotes that\n"
    "come with Zorvane. An existing file is never overwritten.\n";

constexpr const char* checkHelp =
    "Usage: notebin check PATH\n"
    "\n"
    "Reads the table file at PATH without changing it and reports its fields,\n"
    "its record order, SQLite's integrity check and the number of technotes.\n"
    "Exit code 0 when the table is healthy, 1 when it is not or cannot be read.\n";

bool wantsHelp(const std::vector<std::string>& arguments)
{
    return arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h");
}

int create(const std::vector<std::string>& arguments, std::ostream& out)
{
    std::string path;
    bool samples = false;
    for (const auto& argument : arguments) {
        if (argument == "--samples")
            samples = true;
        else if (argument.starts_with("-"))
            throw UsageError("unknown option " + argument);
        else if (path.empty())
            path = argument;
        else
            throw UsageError("create takes one PATH");
    }
    if (path.empty())
        throw UsageError("create needs a PATH");
    const auto technotes = samples ? sampleTechnotes() : std::vector<Technote>{};
    TableCreator::create(path, technotes);
    out << path << ": created with " << technotes.size() << " technote" << (technotes.size() == 1 ? "" : "s")
        << "\n";
    return exitSuccess;
}

int check(const std::vector<std::string>& arguments, std::ostream& out)
{
    if (arguments.size() != 1 || arguments[0].starts_with("-"))
        throw UsageError("check takes one PATH");
    const auto report = TableChecker::check(arguments[0]);
    out << arguments[0] << ": " << (report.healthy ? "OK" : "NOT OK") << "\n";
    for (const auto& finding : report.findings)
        out << "  " << finding << "\n";
    return report.healthy ? exitSuccess : exitFailure;
}

struct Command {
    const char* help;
    std::function<int(const std::vector<std::string>&, std::ostream&)> run;
};

const std::map<std::string, Command>& commands()
{
    static const std::map<std::string, Command> table = {
        {"create", {createHelp, create}},
        {"check", {checkHelp, check}},
    };
    return table;
}

}  // namespace

int runCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    if (arguments.empty() || wantsHelp(arguments) || arguments[0] == "help") {
        (arguments.empty() ? err : out) << overview;
        return arguments.empty() ? exitUsage : exitSuccess;
    }
    const auto command = commands().find(arguments[0]);
    if (command == commands().end()) {
        err << "notebin: unknown command " << arguments[0] << "\n\n" << overview;
        return exitUsage;
    }
    const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    if (wantsHelp(rest)) {
        out << command->second.help;
        return exitSuccess;
    }
    try {
        return command->second.run(rest, out);
    } catch (const UsageError& e) {
        err << "notebin " << arguments[0] << ": " << e.what() << "\n\n" << command->second.help;
        return exitUsage;
    } catch (const std::exception& e) {
        err << "notebin " << arguments[0] << ": " << e.what() << "\n";
        return exitFailure;
    }
}

}  // namespace zorvane::notebin
