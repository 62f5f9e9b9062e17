/*
 * Tests the preview through a separate helper process, using small shell scripts as helpers.
 * QuickLookHelper.Show starts a program on its ThreadQuickLookPreview, which reports the process
 * id through HelperStarted. A timer watches the process and stops once it has ended, and
 * ReturnedFromQuickLook tells the caller. The shown file belongs to the preview and is removed
 * when the helper ends. The last two tests cover the way from a helper path to its program, and
 * the viewer window that a helper opens.
 */
#include "recovery/preview/ThreadQuickLookPreview.h"

#include "PreviewTestSupport.h"
#include "platform/desktop/PreviewPanel.h"
#include "platform/desktop/QuickLookViewer.h"
#include "tests/support/QueuedSpy.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>

namespace {

// A stand-in helper: records its arguments, then stays until it is ended
// (or leaves at once when `stays` is false).
QString StandInHelper(const QString& folder, bool stays)
{
    // The number of arguments and the first of them go into a file named after the shell's process
    // id. The exec replaces the shell by sleep under the same id, so ending that process leaves no
    // child behind.
    const QString script = QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '%1/arguments-'$$\n%2\n")
                               .arg(folder, stays ? QStringLiteral("exec sleep 60") : QStringLiteral("exit 0"));
    const QString path = WriteFile(folder, stays ? QStringLiteral("helper") : QStringLiteral("quick-helper"),
                                   script.toUtf8());
    // A freshly written file has no execute permission, without which the script could not be
    // started.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

bool Alive(qint64 pid)
{
    // Signal 0 only asks whether the process exists. The check for a positive id matters because
    // kill treats 0 and negative ids as groups of processes. An ended child still counts as
    // existing until its parent has collected it.
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0;
}

TEST(QuickLookHelper, FileReachesTheHelperAsOneArgumentAndOnlyItsProcessEnds)
{
    QTemporaryDir dir;
    const QString helperPath = StandInHelper(dir.path(), true);
    // Spaces, both kinds of quotes and $(x) would be split or expanded by a shell, so the name
    // arrives intact only if it is passed as an argument of its own.
    const QString file = WriteFile(dir.path(), QStringLiteral("it's a \"photo\" $(x).jpg"), "data");

    // An unrelated process running the same program must survive.
    QProcess other;
    other.start(helperPath, {QStringLiteral("/dev/null")});
    ASSERT_TRUE(other.waitForStarted());

    QuickLookHelper helper;
    // Kept to show at the end that the helper goes on using the same timer.
    QTimer* timer = helper.Timer();
    QueuedSpy started(&helper.Thread(), &ThreadQuickLookPreview::HelperStarted);
    helper.Show(helperPath, file);
    ASSERT_TRUE(started.wait(10000));
    const qint64 pid = started.takeFirst().at(0).toLongLong();
    EXPECT_TRUE(Alive(pid));
    EXPECT_TRUE(timer->isActive());
    QFile arguments(dir.path() + QStringLiteral("/arguments-%1").arg(pid));
    ASSERT_TRUE(QTest::qWaitFor([&] { return arguments.exists(); }, 10000));
    // The shell creates the file before printf writes to it, so its existence alone does not mean
    // that the arguments are there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return arguments.size() > 0; }, 10000));
    ASSERT_TRUE(arguments.open(QIODevice::ReadOnly));
    // One argument, followed by the exact file path.
    EXPECT_EQ(QString::fromUtf8(arguments.readAll()), QStringLiteral("1\n") + file + QLatin1Char('\n'));

    helper.CloseRunning();
    // CloseRunning returns only after the process has ended, so this holds at once, without
    // waiting.
    EXPECT_EQ(helper.Thread().HelperPid(), 0);
    EXPECT_FALSE(Alive(pid));
    // Same program, different process: the helper is ended by its id and not by its name.
    EXPECT_EQ(other.state(), QProcess::Running);
    // The helper has ended: the timer stops itself, and stays the same timer.
    QSignalSpy returned(&helper, &QuickLookHelper::ReturnedFromQuickLook);
    ASSERT_TRUE(returned.wait(10000));
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(helper.Timer(), timer);
    // The unrelated process would otherwise sleep on for up to a minute.
    other.kill();
    other.waitForFinished();
}

TEST(QuickLookHelper, NothingStartsWithoutAFileAndAQuickHelperStopsTheTimer)
{
    QTemporaryDir dir;
    QuickLookHelper helper;
    // Neither an empty path nor a missing file may start anything; the absence of arguments files
    // shows that no script ran.
    helper.Show(StandInHelper(dir.path(), true), QString());
    helper.Show(StandInHelper(dir.path(), true), dir.path() + QStringLiteral("/missing.jpg"));
    EXPECT_FALSE(helper.Thread().isRunning());
    EXPECT_FALSE(helper.Timer()->isActive());
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("arguments-*")}).isEmpty());

    const QString file = WriteFile(dir.path(), QStringLiteral("a.txt"), "x");
    QSignalSpy returned(&helper, &QuickLookHelper::ReturnedFromQuickLook);
    helper.Show(StandInHelper(dir.path(), false), file);
    ASSERT_TRUE(returned.wait(10000));
    // The end of one helper is reported only once.
    EXPECT_EQ(returned.count(), 1);
    EXPECT_FALSE(helper.Timer()->isActive());
}

// The copy made for the preview goes however the helper ends: by itself, by
// a crash, ended for the next file, or never started at all.
TEST(QuickLookHelper, TheShownFileIsRemovedWhenTheHelperEnds)
{
    QTemporaryDir dir;
    const QString stays = StandInHelper(dir.path(), true);
    const QString crashes = WriteFile(dir.path(), QStringLiteral("crashes"), "#!/bin/sh\nkill -SEGV $$\n");
    // These bytes are no program. The execute permission is set all the same, so that the start
    // fails because of the contents.
    const QString garbage = WriteFile(dir.path(), QStringLiteral("garbage"), QByteArray(64, '\x7f'));
    for (const QString& program : {crashes, garbage})
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    struct Case
    {
        const char* how;
        QString helper;
    };
    for (const Case& c : {Case{"ends by itself", StandInHelper(dir.path(), false)}, Case{"crashes", crashes},
                          Case{"cannot be executed", garbage}}) {
        SCOPED_TRACE(c.how);
        QuickLookHelper helper;
        // The name can be used again in each round, because the file of the round before has been
        // removed.
        const QString file = WriteFile(dir.path(), QStringLiteral("shown.jpg"), "data");
        QSignalSpy returned(&helper, &QuickLookHelper::ReturnedFromQuickLook);
        helper.Show(c.helper, file);
        // The signal may already have come during Show, and wait() only notices new ones, so the
        // list is looked at first.
        ASSERT_TRUE(!returned.isEmpty() || returned.wait(10000));
        EXPECT_FALSE(QFile::exists(file));
        EXPECT_FALSE(helper.Timer()->isActive());
    }

    QuickLookHelper helper;
    const QString first = WriteFile(dir.path(), QStringLiteral("first.jpg"), "data");
    const QString second = WriteFile(dir.path(), QStringLiteral("second.jpg"), "data");
    QueuedSpy started(&helper.Thread(), &ThreadQuickLookPreview::HelperStarted);
    helper.Show(stays, first);
    ASSERT_TRUE(started.wait(10000));
    EXPECT_TRUE(QFile::exists(first));
    helper.Show(stays, second);
    // The first file is gone as soon as Show returns: the running helper is ended and its file
    // removed before the next one takes over.
    EXPECT_FALSE(QFile::exists(first));
    ASSERT_TRUE(started.wait(10000));
    EXPECT_TRUE(QFile::exists(second));
    helper.CloseRunning();
    EXPECT_FALSE(QFile::exists(second));
}

// What a helper path leads to: the program of a bundle, an executable file
// as it is, and nothing else.
TEST(QuickLookHelper, ProgramOfAHelperPath)
{
    QTemporaryDir dir;
    const QString bundle = dir.path() + QStringLiteral("/Viewer.app");
    ASSERT_TRUE(QDir().mkpath(bundle + QStringLiteral("/Contents/MacOS")));
    const QString inBundle = WriteFile(bundle + QStringLiteral("/Contents/MacOS"), QStringLiteral("Viewer"), "#!/bin/sh\n");
    const QString empty = dir.path() + QStringLiteral("/Empty.app");
    ASSERT_TRUE(QDir().mkpath(empty + QStringLiteral("/Contents/MacOS")));
    const QString plain = WriteFile(dir.path(), QStringLiteral("plain"), "#!/bin/sh\n");
    const QString executable = WriteFile(dir.path(), QStringLiteral("executable"), "#!/bin/sh\n");
    // The plain file is left out, so the execute permission is all that separates it from the
    // executable one with the same contents.
    for (const QString& program : {inBundle, executable})
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // An empty program means that the path leads to nothing that can be started, as with a bundle
    // that has no program inside.
    const struct
    {
        QString path;
        QString program;
    } cases[] = {{bundle, inBundle},
                 {empty, QString()},
                 {dir.path() + QStringLiteral("/Missing.app"), QString()},
                 {QString(), QString()},
                 {plain, QString()},
                 {executable, executable}};
    for (const auto& c : cases)
        EXPECT_EQ(QuickLookHelperProgram(c.path), c.program) << c.path.toStdString();
}

// The helper's own window: one file, shown as its picture and titled by its
// name; anything but one existing file opens nothing.
TEST(QuickLookHelper, TheViewerShowsThePictureOfItsOneFile)
{
    QTemporaryDir dir;
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(QColor(10, 120, 200));
    const QString file = dir.path() + QStringLiteral("/photo-1.png");
    ASSERT_TRUE(picture.save(file));

    // The viewer deletes itself when it is closed, and the QPointer then turns null instead of
    // dangling.
    QPointer<PreviewPanel> viewer = OpenQuickLookViewer({file});
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("photo-1.png"));
    QImage shown;
    // The picture is found by what is on the screen, a visible label with a pixmap, and not by the
    // name of a widget.
    for (QLabel* label : viewer->findChildren<QLabel*>())
        if (label->isVisible() && !label->pixmap(Qt::ReturnByValue).isNull())
            shown = label->pixmap(Qt::ReturnByValue).toImage();
    // PNG loses nothing, so the picture has to match pixel for pixel once both have the same
    // format.
    EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), picture);
    // Closing the window is the end of the helper's only window.
    viewer->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return viewer.isNull(); }, 5000));

    // No file, two files, a missing file and a folder: each has to be turned down with a null
    // pointer.
    for (const QStringList& arguments : {QStringList{}, QStringList{file, file}, QStringList{dir.path() + QStringLiteral("/gone.png")},
                                         QStringList{dir.path()}})
        EXPECT_EQ(OpenQuickLookViewer(arguments), nullptr) << arguments.join(QLatin1Char(' ')).toStdString();
}

} // namespace
