#include "CommandTarget.h"

namespace zorvane::test {

std::vector<CommandEngine> commandEnginesUnderTest() { return {{"Server", serverTarget}}; }

}  // namespace zorvane::test
