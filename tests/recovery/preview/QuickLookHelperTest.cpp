#include "recovery/preview/ThreadQuickLookPreview.h"

#include "PreviewTestSupport.h"
#include "tests/support/QueuedSpy.h"

#include <QDir>
#include <QFile>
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
    const QString script = QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '%1/arguments-'$$\n%2\n")
                               .arg(folder, stays ? QStringLiteral("exec sleep 60") : QStringLiteral("exit 0"));
    const QString path = WriteFile(folder, stays ? QStringLiteral("helper") : QStringLiteral("quick-helper"),
                                   script.toUtf8());
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

bool Alive(qint64 pid)
{
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0;
}

TEST(QuickLookHelper, FileReachesTheHelperAsOneArgumentAndOnlyItsProcessEnds)
{
    QTemporaryDir dir;
    const QString helperPath = StandInHelper(dir.path(), true);
    const QString file = WriteFile(dir.path(), QStringLiteral("it's a \"photo\" $(x).jpg"), "data");

    // An unrelated process running the same program must survive.
    QProcess other;
    other.start(helperPath, {QStringLiteral("/dev/null")});
    ASSERT_TRUE(other.waitForStarted());

    QuickLookHelper helper;
    QTimer* timer = helper.Timer();
    QueuedSpy started(&helper.Thread(), &ThreadQuickLookPreview::HelperStarted);
    helper.Show(helperPath, file);
    ASSERT_TRUE(started.wait(10000));
    const qint64 pid = started.takeFirst().at(0).toLongLong();
    EXPECT_TRUE(Alive(pid));
    EXPECT_TRUE(timer->isActive());
    QFile arguments(dir.path() + QStringLiteral("/arguments-%1").arg(pid));
    ASSERT_TRUE(QTest::qWaitFor([&] { return arguments.exists(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return arguments.size() > 0; }, 10000));
    ASSERT_TRUE(arguments.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(arguments.readAll()), QStringLiteral("1\n") + file + QLatin1Char('\n'));

    helper.CloseRunning();
    EXPECT_EQ(helper.Thread().HelperPid(), 0);
    EXPECT_FALSE(Alive(pid));
    EXPECT_EQ(other.state(), QProcess::Running);
    // The helper has ended: the timer stops itself, and stays the same timer.
    QSignalSpy returned(&helper, &QuickLookHelper::ReturnedFromQuickLook);
    ASSERT_TRUE(returned.wait(10000));
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(helper.Timer(), timer);
    other.kill();
    other.waitForFinished();
}

TEST(QuickLookHelper, NothingStartsWithoutAFileAndAQuickHelperStopsTheTimer)
{
    QTemporaryDir dir;
    QuickLookHelper helper;
    helper.Show(StandInHelper(dir.path(), true), QString());
    helper.Show(StandInHelper(dir.path(), true), dir.path() + QStringLiteral("/missing.jpg"));
    EXPECT_FALSE(helper.Thread().isRunning());
    EXPECT_FALSE(helper.Timer()->isActive());
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("arguments-*")}).isEmpty());

    const QString file = WriteFile(dir.path(), QStringLiteral("a.txt"), "x");
    QSignalSpy returned(&helper, &QuickLookHelper::ReturnedFromQuickLook);
    helper.Show(StandInHelper(dir.path(), false), file);
    ASSERT_TRUE(returned.wait(10000));
    EXPECT_EQ(returned.count(), 1);
    EXPECT_FALSE(helper.Timer()->isActive());
}

} // namespace
