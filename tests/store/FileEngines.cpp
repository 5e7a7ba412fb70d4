/*
 * Makes the SQLite table file the one engine that the shared cursor cases run on in this program.
 */
#include "EngineTable.h"

namespace zorvane::test {

std::vector<Engine> enginesUnderTest() { return {{"File", fileTable}}; }

}  // namespace zorvane::test
