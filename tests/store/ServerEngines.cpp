/*
 * Makes the server's table the sole engine under test here.
 */
#include "EngineTable.h"

namespace zorvane::test {

std::vector<Engine> enginesUnderTest() { return {{"Server", serverTable}}; }

}  // namespace zorvane::test
