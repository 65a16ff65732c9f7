// The running program: its folder and name, and the user's home folder, which stands where a
// desktop with drive letters would use the root of the program's drive.
#pragma once

#include <QString>

namespace tv::forms {

class App {
public:
    // The program's folder, without a trailing slash unless it is "/".
    static QString Path();
    // The program's file name without its folder.
    static QString ExeName();
    // The title of message boxes: the application name if set, else ExeName.
    static QString Title();
    // $HOME (the home path from Qt), without a trailing slash unless it is "/".
    static QString HomeFolder();

    // Tests pretend the program runs from another folder; an empty text restores the real one.
    static void setPathForTesting(const QString& path);
};

} // namespace tv::forms
