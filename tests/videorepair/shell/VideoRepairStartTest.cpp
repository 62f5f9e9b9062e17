// The start of Deravidiv: the start marker, the hand-over to the launcher and
// the interface language of its property list.
#include "StartMarker.h"
#include "platform/bundle/StartMarkerCheck.h"
#include "platform/plist/LanguageType.h"
#include "platform/plist/PlistFormat.h"
#include "videorepair/shell/VideoRepairStart.h"
#include "videorepair/workflow/Ui_VideoRepairWin.h"
#include "videorepair/workflow/WorkflowGlobals.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QTranslator>
#include <QWidget>
#include <gtest/gtest.h>

namespace {
// The Contents folder of the program's own bundle, which lies inside the Resources of
// Vuvazove.app. The tests below take the real program, its catalogues and the previewer from here.
const QString kInner = QString(SUITE_BUNDLE_DIR) + "/Vuvazove.app/Contents/Resources/Deravidiv.app/Contents";

// The sync puts the number on disk before the function returns, so a reader that opens the path
// next finds it.
void writePlist(const QString& path, int language)
{
    QSettings plist(path, PlistFormat());
    plist.setValue("LanguageType", language);
    plist.sync();
}
} // namespace

// The comparison ignores case but takes the whole string: one letter more at the end and it is no
// marker.
TEST(VideoRepairStart, StartMarkerInAnyCase)
{
    EXPECT_TRUE(HasStartMarker(SUITE_START_MARKER));
    EXPECT_TRUE(HasStartMarker(QString(SUITE_START_MARKER).toLower()));
    EXPECT_FALSE(HasStartMarker(""));
    EXPECT_FALSE(HasStartMarker(QString(SUITE_START_MARKER) + "x"));
}

TEST(VideoRepairStart, BundlePaths)
{
    const QString exeDir = "/b/Vuvazove.app/Contents/Resources/Deravidiv.app/Contents/MacOS";
    // The launcher lies beside Vuvazove.app, so six folders come off the end of exeDir, from MacOS
    // up to Vuvazove.app, which leaves /b.
    EXPECT_EQ(VideoLauncherBundle(exeDir), "/b/Deravidiv.app");
    EXPECT_EQ(VideoPreviewerPath(exeDir), exeDir + "/VideoGlimmet.app/Contents/MacOS/VideoGlimmet");
    // The paths above are plain strings and need no files. These two checks look for the same
    // layout in the bundle that was really built.
    EXPECT_TRUE(QFileInfo(kInner + "/MacOS/VideoGlimmet.app/Contents/MacOS/VideoGlimmet").isExecutable());
    EXPECT_TRUE(QFileInfo(QString(SUITE_BUNDLE_DIR) + "/Deravidiv.app/Contents/MacOS/Deravidiv").isExecutable());
}

TEST(VideoRepairStart, LanguageOfThePropertyList)
{
    QTemporaryDir dir;
    // A missing file is no error: it reads as 0, the number this test also sets at its end to
    // leave German.
    EXPECT_EQ(ReadLanguageType(dir.path() + "/missing.plist"), 0);
    writePlist(dir.path() + "/Deravidiv.plist", 1);
    SetVideoLanguageFlags(ReadLanguageType(dir.path() + "/Deravidiv.plist"));
    EXPECT_TRUE(bGermanLocale);
    EXPECT_FALSE(bEnLocale);

    // The add page then speaks German.
    LoadVideoCatalogues(kInner + "/Resources");
    // setupUi looks its texts up while it runs, so the catalogues have to be loaded before it.
    QWidget window;
    Ui_VideoRepairWin ui;
    ui.setupUi(&window);
    EXPECT_EQ(ui.AddHeading->text(), QString::fromUtf8("Beschädigte Videos hinzufügen"));
    // Translators and language flags belong to the whole process. Left in place, they would give
    // later tests German texts and rectangles.
    for (QTranslator* translator : qApp->findChildren<QTranslator*>())
        QCoreApplication::removeTranslator(translator);
    SetVideoLanguageFlags(0);
}

TEST(VideoRepairStart, WithoutTheMarkerItHandsOverAndEnds)
{
    // A copy of the program in a bundle whose launcher only records that it ran.
    QTemporaryDir dir;
    // The same nesting as in BundlePaths, so that the copy finds its launcher at Deravidiv.app
    // directly under the temporary folder.
    const QString inner = dir.path() + "/Vuvazove.app/Contents/Resources/Deravidiv.app/Contents/MacOS";
    QDir().mkpath(inner);
    ASSERT_TRUE(QFile::copy(kInner + "/MacOS/Deravidiv", inner + "/Deravidiv"));
    QFile::setPermissions(inner + "/Deravidiv", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QString launcher = dir.path() + "/Deravidiv.app/Contents/MacOS/Deravidiv";
    QDir().mkpath(QFileInfo(launcher).absolutePath());
    QFile script(launcher);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // $0 is the script's own path, so the record appears beside the launcher as Deravidiv.ran.
    script.write("#!/bin/sh\necho started > \"$0.ran\"\n");
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QProcess program;
    // Qt keeps its screen objects until exit; leaks are not what this looks for.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ASAN_OPTIONS", "detect_leaks=0");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(environment);
    program.start(inner + "/Deravidiv", QStringList());
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    // The end of the program does not prove that the launcher has already written its record, so
    // the test looks every 20 ms for up to 10 s.
    QElapsedTimer timer;
    timer.start();
    while (!QFile::exists(launcher + ".ran") && timer.elapsed() < 10000)
        QThread::msleep(20);
    EXPECT_TRUE(QFile::exists(launcher + ".ran"));
}
