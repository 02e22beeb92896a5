#include "CommandLine.h"

#include "Output.h"

#include <string>
#include <string_view>

#include <unistd.h>

namespace sigcalc {
namespace {

// Key handling, echo rules and exit statuses are restated here by hand, so a change to any of them
// needs a change to this text.
constexpr std::string_view Usage = "Usage: sigcalc [--help | -h | --version]\n"
                                   "Computes the 16-bit signature of the active set of KOBRANT messages, typed newest\n"
                                   "first, each as a destination node (1 to 32) and a destination terminal (1 to 4).\n"
                                   "After each message the signature so far is printed in decimal and hexadecimal.\n"
                                   "\n"
                                   "Keys: digits 0 to 9 make a number of up to two digits; any other key ends it.\n"
                                   "  Ctrl+Z clears the signature and starts over; Ctrl+X quits.\n"
                                   "\n"
                                   "The texts and signature lines go to standard output. The digits typed are echoed\n"
                                   "on the controlling terminal, else on standard error unless that is standard\n"
                                   "output, else nowhere; in green where that is a terminal and TERM is set and\n"
                                   "not \"dumb\". Keys may also come from a file or a pipe; the end of the input\n"
                                   "quits.\n"
                                   "\n"
                                   "Exit status: 0 after Ctrl+X or the end of the input, 1 when standard output\n"
                                   "cannot be written or standard input cannot be read, 2 for a wrong argument\n"
                                   "or more than one.\n";

// What a wrong argument gets besides the line that names it: the usage is a call away.
constexpr std::string_view TryHelp = "Try 'sigcalc --help'.\n";

// SIGCALC_VERSION must expand to a string literal, since adjacent literals are joined here.
constexpr std::string_view Version = "sigcalc " SIGCALC_VERSION "\n";

constexpr int Success = 0;
constexpr int OutputFailed = 1;
constexpr int WrongArgument = 2;

// Like the dialogue's own output: a failed write is told and gives status 1.
int Answer(std::string_view text)
{
    const int error = WriteAll(STDOUT_FILENO, text.data(), text.size());
    if (error == 0) return Success;
    ReportFailure(OutputFailure, error);
    return OutputFailed;
}

bool IsHelp(std::string_view argument) { return argument == "--help" || argument == "-h"; }

}  // namespace

std::optional<int> AnswerArguments(int argc, const char* const* argv)
{
    if (argc <= 1) return std::nullopt;
    const std::string_view option = argv[1];
    const bool known = IsHelp(option) || option == "--version";
    // One option at most: whatever follows it is as unexpected as an unknown one.
    if (!known || argc > 2) {
        const std::string_view unexpected = known ? argv[2] : option;
        const std::string message =
            "sigcalc: unexpected argument '" + std::string(unexpected) + "'\n" + std::string(TryHelp);
        WriteAll(STDERR_FILENO, message.data(), message.size());
        return WrongArgument;
    }
    return Answer(IsHelp(option) ? Usage : Version);
}

}  // namespace sigcalc
