// The type library GlassPaneLib 1.0 in our own compact form, a JSON document: the library's id,
// version and locale, the control class, the default interface _GlassPane with its members and
// dispatch ids, the event interface __GlassPane with its events and arguments, and the twelve
// enumerations with their ids and members. The document is built from the same tables the
// control dispatches with, and the library carries it as its resource TYPELIB 1.
#pragma once

#include <QByteArray>
#include <QString>

namespace glasspane {

class TypeLibrary {
public:
    static constexpr int locale = 1033;
    static constexpr const char* version = "1.0";
    static constexpr const char* fileVersion = "1.0.0.0";
    static constexpr int toolboxBitmapId = 30000;
    static constexpr const char* resourcePath = ":/glasspane/TYPELIB/1.json";

    // The document as the control's tables describe it (indented, stable order).
    static QByteArray build();
    // The embedded resource; empty when this code runs outside the library file.
    static QByteArray embedded();
};

} // namespace glasspane
