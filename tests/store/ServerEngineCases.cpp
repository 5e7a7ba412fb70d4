/*
 * Runs the shared cursor state, cursor record and empty table suites against a table kept on the
 * server.
 */
#include "EngineCases.h"

namespace zorvane::test {

INSTANTIATE_TEST_SUITE_P(Engines, CursorStateTest, ::testing::Values(Engine{"Server", serverTable}), engineName);
INSTANTIATE_TEST_SUITE_P(Engines, CursorRecordTest, ::testing::Values(Engine{"Server", serverTable}), engineName);
INSTANTIATE_TEST_SUITE_P(Engines, EmptyTableTest, ::testing::Values(Engine{"Server", serverTable}), engineName);

}  // namespace zorvane::test
