#include "tests/support/HangWatch.h"

#include <QApplication>

#include <gtest/gtest.h>

// Qt and the system libraries keep allocations until exit; leaks are not what
// these tests look for.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    HangWatch watch;
    return RUN_ALL_TESTS();
}
