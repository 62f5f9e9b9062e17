/*
 * Starts the built programs as child processes inside a temporary product bundle and judges them
 * by exit code and by the files they touch. CopiedBundle lays out the folders, with a script in
 * place of the launcher, and Start runs the copy with its settings kept in the same tree. Without
 * the marker the program must open the launcher and end. With it the program must stay up and pass
 * its stored language on to a sibling.
 */
#include "StartMarker.h"
#include "tests/support/TestTree.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// A product bundle around a copy of the built program, with a launcher that
// only records that it was opened.
struct CopiedBundle
{
    CopiedBundle(const QString& program, const QString& product)
    {
        // The program sits two bundles deep: Apps/X.app/Contents/Resources/X.app/Contents/MacOS/X.
        // The launcher lies in the MacOS folder of the outer bundle.
        const QString contents = QStringLiteral("Apps/%1.app/Contents").arg(product);
        exe = tree.Path(contents + QStringLiteral("/Resources/%1.app/Contents/MacOS/%1").arg(product));
        // QFile::copy creates no folders, so the target folder has to exist first.
        tree.MakeDir(contents + QStringLiteral("/Resources/%1.app/Contents/MacOS").arg(product));
        QFile::copy(program, exe);
        launcherRecord = tree.Path(QStringLiteral("launcher-opened.txt"));
        // The script writes its arguments to the record file; that the file exists is the sign
        // that the launcher was opened.
        tree.WriteScript(contents + QStringLiteral("/MacOS/") + product,
                         QByteArray("echo \"$@\" > '") + launcherRecord.toUtf8() + "'\n");
        productResources = tree.Path(contents + QStringLiteral("/Resources"));
    }

    // The caller owns the returned process. It may still be starting, so callers wait for the
    // state they need.
    QProcess* Start(const QStringList& args)
    {
        auto* process = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // A leak report at exit would change the exit code that the tests check.
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        env.insert(QStringLiteral("HOME"), tree.MakeDir(QStringLiteral("home")));
        // Settings are looked up in the tree, so the user's own are neither read nor changed, and
        // a test can place some beforehand.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), tree.Path(QStringLiteral("config")));
        process->setProcessEnvironment(env);
        process->start(exe, args);
        return process;
    }

    TestTree tree;
    QString exe;
    QString launcherRecord;
    QString productResources;
};

// Looks every 50 ms and gives up after ms. Waiting for content matters where the file exists from
// the start and only its value changes.
bool WaitForFileContaining(const QString& path, const QByteArray& text, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        if (ReadFile(path).contains(text))
            return true;
        QThread::msleep(50);
    }
    return false;
}

} // namespace

TEST(ProgramStart, WithoutTheMarkerTheProgramOpensItsProductBundleAndEnds)
{
    const struct
    {
        const char* program;
        const char* product;
        QStringList args;
    } cases[] = {
        {VUVAZOVE_PROGRAM, "Vuvazove", {}},
        {VUVAZOVE_PROGRAM, "Vuvazove", {QStringLiteral("not-the-marker")}},
        {VUVAZOVE_DATA_PROGRAM, "DazuzevDodezirorer", {}},
    };
    for (const auto& c : cases) {
        // Declared before the process, the bundle is destroyed after it, so the files outlast the
        // child.
        CopiedBundle bundle(QString::fromLatin1(c.program), QString::fromLatin1(c.product));
        std::unique_ptr<QProcess> process(bundle.Start(c.args));
        ASSERT_TRUE(process->waitForFinished(60000)) << c.product;
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0) << process->readAll().constData();
        // The launcher runs as a process of its own and may write its record after the program has
        // ended.
        EXPECT_TRUE(WaitForFile(bundle.launcherRecord, 5000)) << c.product;
    }
}

TEST(ProgramStart, WithTheMarkerItStartsInChineseAndSharesTheStoredLanguage)
{
    CopiedBundle bundle(QString::fromLatin1(VUVAZOVE_PROGRAM), QStringLiteral("Vuvazove"));
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    bundle.tree.Write(QStringLiteral("Apps/Vuvazove.app/Contents/Resources/Vuvazove.plist"),
                      head + "<key>LanguageType</key><integer>3</integer></dict></plist>\n");
    // The sibling starts at 0 while the program's own file holds 3, so a 3 here can only have been
    // passed on.
    const QString sibling = bundle.tree.Write(
        QStringLiteral("Apps/Vuvazove.app/Contents/Resources/Rureduzid.app/Contents/Resources/VAVUDOvuz.plist"),
        head + "<key>LanguageType</key><integer>0</integer></dict></plist>\n");
    // With the agreement already stored, no licence dialog holds up the start.
    bundle.tree.Write(QStringLiteral("config/zuderaz/VovirUdarorudPrefences.conf"), "[General]\nLicenseAgreement=Agree\n");

    // The marker is passed in lower case, which shows that its letter case does not matter.
    std::unique_ptr<QProcess> process(bundle.Start({QString::fromLatin1(SUITE_START_MARKER).toLower()}));
    ASSERT_TRUE(process->waitForStarted());
    EXPECT_TRUE(WaitForFileContaining(sibling, "<integer>3</integer>", 60000));
    // The event loop runs with the splash up: the program stays until it is closed.
    EXPECT_FALSE(process->waitForFinished(1500));
    EXPECT_FALSE(QFile::exists(bundle.launcherRecord));
    // The program does not end by itself here, so it is killed and waited for before its folder
    // goes.
    process->kill();
    process->waitForFinished();
}
