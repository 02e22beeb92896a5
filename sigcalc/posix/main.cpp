#include "CommandLine.h"
#include "PosixDosBios.h"
#include "Sigcalc.h"

int main(int argc, char** argv)
{
    if (const auto status = sigcalc::AnswerArguments(argc, argv)) return *status;
    sigcalc::PosixDosBios dosBios;
    sigcalc::Sigcalc calculator(dosBios);
    calculator.Run();
    return dosBios.ExitCode();
}
