#include "tests/support/HangWatch.h"

#include "platform/desktop/WhenExposed.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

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
    // Each test program keeps its settings in a folder of its own: test
    // programs run side by side, and one that turns an option on must not
    // change what another, or the person's own programs, meet.
    QTemporaryDir settings;
    if (settings.isValid())
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    HangWatch watch;
    WatchExposures();
    return RUN_ALL_TESTS();
}
