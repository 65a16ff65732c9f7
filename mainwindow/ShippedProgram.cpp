// The seam of the program that users get: no switch of any kind.
#include "mainwindow/ProgramSeam.h"

namespace tonvale {

std::unique_ptr<ProgramSeam> makeProgramSeam()
{
    return std::make_unique<ProgramSeam>();
}

} // namespace tonvale
