/*
 * Installs the real audio back end before the window exists.
 */
#include "mainwindow/ProgramSeam.h"

#include "mci/Mci.h"

namespace tonvale {

void ProgramSeam::prepare()
{
    tv::mci::useRealAudio();
}

void ProgramSeam::shown(ShapedForm&)
{
}

} // namespace tonvale
