#include "TableChecker.h"

#include "AdditionsCheck.h"
#include "EngineError.h"
#include "PartialFile.h"
#include "TableFile.h"

#include "Statement.h"

namespace zorvane::notebin {
namespace {

std::string describe(const Field& field)
{
    auto text = field.name + (field.kind == FieldKind::Text ? " text(" + std::to_string(field.width) + ")" : " memo");
    return field.required ? text + " required" : text;
}

std::vector<std::string> integrityProblems(Connection& connection)
{
    std::vector<std::string> problems;
    Statement check(connection, "PRAGMA integrity_check");
    while (check.step()) {
        auto line = check.text(0);
        if (line != "ok")
            problems.push_back(std::move(line));
    }
    return problems;
}

}  // namespace

std::string TableChecker::fieldsFinding(const TableSchema& schema)
{
    std::string fields;
    for (const auto& field : schema.fields())
        fields += (fields.empty() ? "" : ", ") + describe(field);
    return "fields: " + fields;
}

CheckReport TableChecker::check(const std::string& path)
{
    CheckReport report;
    // Opening it would only meet the journal of its unfinished transaction.
    if (PartialFile::origin(path)) {
        report.findings.push_back(PartialFile::leftoverNote(path));
        return report;
    }
    try {
        auto file = TableFile::open(path, TableFile::Access::ReadOnly);
        report.findings.push_back(fieldsFinding(file->schema()));
        report.findings.push_back(file->schema().order().empty() ? "record order: row id"
                                                                 : "record order: primary key");
        auto problems = integrityProblems(file->connection());
        for (auto& problem : problems)
            report.findings.push_back("integrity: " + problem);
        Statement count(file->connection(), "SELECT count(*) FROM " + file->schema().quotedTable());
        count.step();
        report.technotes = count.integer(0);
        count.reset();
        report.findings.push_back("technotes: " + std::to_string(report.technotes));
        report.healthy = problems.empty();
        for (const auto& addition : AdditionsCheck::run(file->connection(), file->schema().idIsRowid())) {
            report.findings.push_back(addition.finding);
            report.healthy = report.healthy && addition.healthy;
        }
    } catch (const EngineError& e) {
        for (const auto& line : e.lines())
            report.findings.push_back(line);
    }
    return report;
}

}  // namespace zorvane::notebin
