#include "PosixDosBios.h"
#include "Sigcalc.h"

int main()
{
    sigcalc::PosixDosBios dosBios;
    sigcalc::Sigcalc calculator(dosBios);
    calculator.Run();
    return dosBios.ExitCode();
}
