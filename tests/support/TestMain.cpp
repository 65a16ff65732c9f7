// The main of the test binaries that need a Qt application: GoogleTest first, then the
// application of the binary's kind, then every selected case.
#include "TestApplication.h"

#include <gtest/gtest.h>

namespace tonvale::test {

void choosePlatform()
{
    if (qEnvironmentVariableIsSet("TONVALE_TEST_ON_DISPLAY") && !qEnvironmentVariableIsEmpty("TONVALE_TEST_DISPLAY")) {
        qputenv("DISPLAY", qgetenv("TONVALE_TEST_DISPLAY"));
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
}

} // namespace tonvale::test

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // ctest lists the cases before it runs them, with no display or services set up for the
    // listing; an application is not needed for it.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    const std::unique_ptr<QCoreApplication> application = tonvale::test::startApplication(argc, argv);
    return RUN_ALL_TESTS();
}
