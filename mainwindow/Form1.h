// The empty form of the design. It is never shown; the close button unloads it with the others.
#pragma once

#include "forms/Form.h"

namespace tonvale {

class Form1 : public tv::forms::Form {
public:
    Form1();
};

} // namespace tonvale
