// An empty form, loaded with the main window and never shown; the close button unloads it with the
// others.
#pragma once

#include "forms/Form.h"

namespace tonvale {

class Form1 : public tv::forms::Form {
public:
    Form1();
};

} // namespace tonvale
