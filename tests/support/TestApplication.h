// The application object a test binary runs its cases in, made by the test main of the binary's
// kind (tonvale_test_main_gui, _widgets, _forms or _program), and the platform choice they share.
#pragma once

#include <QCoreApplication>
#include <memory>

namespace tonvale::test {

// Made by the main after GoogleTest has taken its own arguments; never made when the binary only
// lists its cases.
std::unique_ptr<QCoreApplication> startApplication(int& argc, char** argv);

// Qt's platform for the application: the test run's X server (TONVALE_TEST_DISPLAY) when the test
// asks for it with TONVALE_TEST_ON_DISPLAY, else what QT_QPA_PLATFORM says, else offscreen.
void choosePlatform();

} // namespace tonvale::test
