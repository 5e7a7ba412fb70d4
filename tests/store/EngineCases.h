#pragma once

#include "EngineTable.h"

// The cursor's cases that run on every engine. Each test program
// instantiates them with the engines it has (FileEngineCases.cpp,
// ServerEngineCases.cpp).
namespace zorvane::test {

// Technotes A, B and C, open in `table`.
class CursorStateTest : public EngineTest {};

// Technotes A, B and C, open in `table`: fields, moves and deletes.
class CursorRecordTest : public EngineTest {};

class EmptyTableTest : public EngineTest {
protected:
    std::vector<std::string> topics() const override { return {}; }
};

}  // namespace zorvane::test
