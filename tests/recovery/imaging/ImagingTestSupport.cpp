/*
 * Makes one source disk, copies it or another disk file into images with the copy thread, and
 * checks the results. CopyImage reads whatever pApp.m_pCurrentDrive points at, so a caller sets
 * that first; ImageOfDiskFile swaps it in and out itself. The trailer and byte checks run outside
 * programs, independent of the copying code.
 */
#include "tests/recovery/imaging/ImagingTestSupport.h"

#include "recovery/DiskManager/RecordFields.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/imaging/QCreateImageThread.h"
#include "tests/recovery/pages/PageTestSupport.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"
#include "tests/support/TestTree.h"

#include <QCryptographicHash>
#include <QDialog>
#include <QFileDialog>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/resource.h>

QString ImagingSourceFolder()
{
    // Both statics are set on the first call and live until the program exits. A failing script is
    // reported in the test that made that call; later callers still get the path.
    static TestTree tree;
    static const QString folder = [] {
        const QString path = tree.MakeDir(QStringLiteral("disks"));
        const int status =
            QProcess::execute(QStringLiteral(SUITE_SOURCE_DIR "/tests/fixtures/make_imaging_source.sh"), {path});
        EXPECT_EQ(status, 0);
        return path;
    }();
    return folder;
}

QString ImagingSource()
{
    return ImagingSourceFolder() + QStringLiteral("/source.img");
}

tagDriveInfo SourceDiskRecord()
{
    tagDriveInfo record;
    // Fields not set below must read as zero: a parent id of 0, for one, marks a whole disk rather
    // than a volume.
    memset(&record, 0, sizeof record);
    record.dwDevicePathLength = PutUtf16(record.wszDevicePath, 64, ImagingSource());
    record.dwNameLength = PutUtf16(record.wszDisplayName, 128, QStringLiteral("Source Disk"));
    record.dwDiskType = 1;
    record.dwId = 1;
    record.llDiskSize = QFile(ImagingSource()).size();
    record.bFileSystem = 2;
    return record;
}

QMap<QString, int> CopyImage(const QString& path, long long first, long long end)
{
    QMap<QString, int> results;
    QCreateImageThread thread;
    // With no receiver object, these lambdas run directly in the emitting thread and need no event
    // loop. The map is returned only after wait().
    QObject::connect(&thread, &QCreateImageThread::OnCreateImageSuccess, [&] { ++results["success"]; });
    QObject::connect(&thread, &QCreateImageThread::OnCreateImageAbort, [&] { ++results["abort"]; });
    QObject::connect(&thread, &QCreateImageThread::OnCreateImageFailed, [&] { ++results["failed"]; });
    QObject::connect(&thread, &QCreateImageThread::DiskSpaceFullWarning, [&] { ++results["full"]; });
    thread.SetInitialSettings(QString::number(first), QString::number(end));
    thread.SetDestinationPathSettings(path);
    thread.wait();
    return results;
}

bool ImageOfDiskFile(const QString& disk, const QString& image)
{
    tagDriveInfo source = SourceDiskRecord();
    // A longer path would name another file: its reads would all fail.
    if (disk.size() > 64)
        return false;
    source.dwDevicePathLength = PutUtf16(source.wszDevicePath, 64, disk);
    source.llDiskSize = QFile(disk).size();
    tagDriveInfo* const before = pApp.m_pCurrentDrive;
    pApp.m_pCurrentDrive = &source;
    // The end is one past the last sector: a disk of 1048576 bytes gives 0 and 2048, so sector
    // 2047 is the last copied.
    const QMap<QString, int> results = CopyImage(image, 0, source.llDiskSize / 512);
    pApp.m_pCurrentDrive = before;
    return results.value(QStringLiteral("success")) == 1 && pApp.m_nBadSectorCount == 0
           && QFile(image).size() > source.llDiskSize;
}

QMap<QString, QString> TrailerByScript(const QString& image)
{
    QProcess script;
    script.start(QStringLiteral(SUITE_SOURCE_DIR "/tests/recovery/imaging/read_trailer.py"), {image});
    script.waitForFinished();
    QMap<QString, QString> fields;
    for (const QString& line : QString::fromUtf8(script.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const int equals = line.indexOf(QLatin1Char('='));
        // Splits at the first equals sign, so "a=b=c" stores "b=c" under a; lines without a name
        // are skipped.
        if (equals > 0)
            fields.insert(line.left(equals), line.mid(equals + 1));
    }
    return fields;
}

bool SameBytes(const QString& a, long long skipA, const QString& b, long long bytes)
{
    // A difference, a missing file or a cmp that cannot start all give a nonzero result, hence
    // false.
    return QProcess::execute(QStringLiteral("cmp"), {QStringLiteral("-s"), QStringLiteral("-n"), QString::number(bytes),
                                                     QStringLiteral("-i"), QStringLiteral("%1:0").arg(skipA), a, b})
           == 0;
}

QByteArray Sha256Of(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

void AnswerImageDestination(const QString& destination, QString* message)
{
    AnswerNextModal([destination, message](QDialog* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(files, nullptr);
        files->selectFile(destination);
        if (message)
            CatchNextMessage(message);
        // QFileDialog::accept() is protected; the call through QDialog compiles and still reaches
        // the override.
        static_cast<QDialog*>(files)->accept();
    });
}

FileSizeLimit::FileSizeLimit(unsigned long long bytes)
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    m_saved[0] = limit.rlim_cur;
    m_saved[1] = limit.rlim_max;
    m_previous = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit drops; the hard one stays, so the destructor can raise the soft limit
    // again without privileges. The signal is already ignored, as its default action would end the
    // process.
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    const rlimit limit{static_cast<rlim_t>(m_saved[0]), static_cast<rlim_t>(m_saved[1])};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, m_previous);
}
