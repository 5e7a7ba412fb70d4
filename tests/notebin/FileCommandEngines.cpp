#include "CommandTarget.h"

namespace zorvane::test {

std::vector<CommandEngine> commandEnginesUnderTest() { return {{"File", fileTarget}}; }

}  // namespace zorvane::test
