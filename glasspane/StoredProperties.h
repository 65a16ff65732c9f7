// The control's stored properties: 36 named rows, each with a type and a default, written in
// order, and the loading sequence that reads them back into the surface, Picture1 and the
// control's own variables. Loading stops at the first value that cannot be converted or that
// its target refuses; the rows before it stay applied and nothing after it runs.
#pragma once

#include "com/HResult.h"
#include "com/PropertyBag.h"

#include <span>

namespace glasspane {

class GlassPane;

class StoredProperties {
public:
    struct Row {
        const char16_t* name;
        tv::com::Variant::Type type;
    };

    // The rows in the order they are written.
    static std::span<const Row> rows();

    // UserControl_WriteProperties: raises WriteProperties, then writes every row with its default.
    static tv::com::HResult write(GlassPane& control, tv::com::PropertyBag& bag);
    // UserControl_ReadProperties: raises ReadProperties, then loads in the fixed order.
    static tv::com::HResult read(GlassPane& control, tv::com::PropertyBag& bag);
};

} // namespace glasspane
