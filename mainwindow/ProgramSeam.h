// What a build of the program adds around the main window. The shipped program uses this base as
// it is: the real sound back end and nothing else. The test-only program links TestSwitches.cpp
// instead of ShippedProgram.cpp, and so obeys switches from its environment; the shipped program
// contains none of that code.
#pragma once

#include <memory>

namespace tonvale {

class ShapedForm;

class ProgramSeam {
public:
    virtual ~ProgramSeam() = default;

    // Before the main window exists: chooses the sound back end.
    virtual void prepare();
    // Once the main window is shown.
    virtual void shown(ShapedForm& mainWindow);
};

// Defined once per program: ShippedProgram.cpp or TestSwitches.cpp.
std::unique_ptr<ProgramSeam> makeProgramSeam();

} // namespace tonvale
