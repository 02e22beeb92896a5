#pragma once
// The command line: a request for help or for the version answered, any other argument refused.

#include <optional>

namespace sigcalc {

// --help, -h or --version, one of them alone, is answered without a look at the
// terminal; any other argument, and any second one, is refused in two lines on standard
// error: the argument, and where the usage is. Returns the exit status when the arguments
// were the whole job, nothing when the dialogue is to run.
std::optional<int> AnswerArguments(int argc, const char* const* argv);

}  // namespace sigcalc
