#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace zorvane::test {

// Tables in row id order, with or without gaps in their row ids and with the
// indexes a record number can be found over; the row ids in order are the oracle.
struct Numbering {
    const char* name;
    std::string setup;
};

inline void PrintTo(const Numbering& value, std::ostream* out) { *out << value.name; }

namespace numbered {

inline constexpr int technoteCount = 120;

// The technotes with row ids 1001 to 1120, then the table's own setup.
inline std::string fill(const Numbering& numbering)
{
    return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
           std::to_string(technoteCount) +
           ") INSERT INTO Notebin (Id, Category, Topic, DelphiVersion, TechnoteSource, Technote) "
           "SELECT i + 1000, 'C', 'T' || i, '1.0', 'S', 'B' FROM n;" +
           numbering.setup;
}

inline const std::string rowidIndex = "CREATE INDEX NotebinById ON Notebin (Id);";
inline const std::string gaps = "DELETE FROM Notebin WHERE Id % 7 = 3 OR Id IN (1001, 1002, 1119);";
inline const std::string fewGaps = "DELETE FROM Notebin WHERE Id IN (1003, 1040, 1041, 1077, 1118);";
// Row ids far apart, below zero too.
inline const std::string spread =
    "UPDATE Notebin SET Id = Id * 700 WHERE Id % 4 = 1; UPDATE Notebin SET Id = -Id WHERE Id % 9 = 2;";

inline auto tables()
{
    return ::testing::Values(
        Numbering{"GaplessWithRowidIndex", rowidIndex}, Numbering{"GaplessWithoutIndex", ""},
        Numbering{"GapsWithRowidIndex", rowidIndex + gaps}, Numbering{"FewGapsWithRowidIndex", rowidIndex + fewGaps},
        Numbering{"FewGapsWithoutIndex", fewGaps},
        Numbering{"GapsWithANarrowIndex", "CREATE INDEX ByVersion ON Notebin (DelphiVersion);" + gaps},
        Numbering{"GapsWithAPartialIndexOnly", "CREATE INDEX SomeIds ON Notebin (Id) WHERE Id > 1050;" + gaps},
        Numbering{"GapsWithoutIndex", gaps},
        Numbering{"SpreadWithRowidIndex", rowidIndex + gaps + spread},
        Numbering{"SpreadWithoutIndex", gaps + spread});
}

inline std::string nameOf(const ::testing::TestParamInfo<Numbering>& info) { return info.param.name; }

}  // namespace numbered
}  // namespace zorvane::test
