// The control's stored properties: writing every stored row of the property table in its stored
// order with its default, and the loading sequence that reads them back into the surface,
// Picture1 and the control's own variables. Loading stops at the first value that cannot be
// converted or that its target refuses; the rows before it stay applied and nothing after it runs.
#pragma once

#include "com/HResult.h"
#include "com/PropertyBag.h"

namespace glasspane {

class GlassPane;

class StoredProperties {
public:
    // UserControl_WriteProperties: raises WriteProperties, then writes every stored row.
    static tv::com::HResult write(GlassPane& control, tv::com::PropertyBag& bag);
    // UserControl_ReadProperties: raises ReadProperties, then loads in the fixed order.
    static tv::com::HResult read(GlassPane& control, tv::com::PropertyBag& bag);
};

} // namespace glasspane
