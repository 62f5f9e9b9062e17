/*
 * Turns the fuzzer's bytes into paths that file readers can open, and sets up the process once.
 * The two anonymous sources publish their /proc path only after the last write succeeds, so an
 * empty path marks a failure, and the path is good only while the object holds its descriptor.
 * Named files instead share one folder per process, which start-up also makes the temporary folder
 * and removes at exit.
 */
#include "tests/fuzz/FuzzSupport.h"

#include "platform/tools/ToolRunner.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

MemorySource::MemorySource(const uint8_t* data, size_t size)
{
    m_fd = memfd_create("fuzz-source", MFD_CLOEXEC);
    if (m_fd == -1)
        return;
    size_t done = 0;
    // A write may take fewer bytes than asked, so the rest is offered again from where it stopped.
    while (done < size) {
        const ssize_t wrote = write(m_fd, data + done, size - done);
        if (wrote <= 0)
            return;
        done += static_cast<size_t>(wrote);
    }
    m_path = QStringLiteral("/proc/self/fd/%1").arg(m_fd);
}

MemorySource::~MemorySource()
{
    if (m_fd != -1)
        close(m_fd);
}

SparseMemorySource::SparseMemorySource(const uint8_t* data, size_t size, uint32_t blockSize, uint32_t maxBlocks)
{
    m_fd = memfd_create("fuzz-sparse-source", MFD_CLOEXEC);
    if (m_fd == -1 || blockSize == 0 || maxBlocks == 0)
        return;
    const size_t record = 4 + size_t{blockSize};
    // A tail shorter than a whole record is ignored.
    for (size_t at = 0; at + record <= size; at += record) {
        uint32_t block = 0;
        for (int i = 3; i >= 0; --i)
            block = (block << 8) | data[at + static_cast<size_t>(i)];
        // With maxBlocks 256, the number bytes 05 01 00 00 give 261, which wraps to 5; with
        // 4096-byte blocks that is offset 20480, and the image becomes at least 24576 bytes long.
        // A later record for the same block overwrites the earlier one.
        block %= maxBlocks;
        const uint64_t offset = uint64_t{block} * blockSize;
        if (pwrite(m_fd, data + at + 4, blockSize, static_cast<off_t>(offset)) != static_cast<ssize_t>(blockSize))
            return;
        if (offset + blockSize > m_size)
            m_size = offset + blockSize;
    }
    m_path = QStringLiteral("/proc/self/fd/%1").arg(m_fd);
}

SparseMemorySource::~SparseMemorySource()
{
    if (m_fd != -1)
        close(m_fd);
}

namespace {

QString MemoryFolder()
{
    static const QString folder = [] {
        const QString path = QStringLiteral("/dev/shm/suite-fuzz-%1").arg(getpid());
        QDir().mkpath(path);
        return path;
    }();
    return folder;
}

void Silent(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

NamedMemoryFile::NamedMemoryFile(const QString& name, const uint8_t* data, size_t size)
    : m_path(MemoryFolder() + QLatin1Char('/') + name)
{
    QFile file(m_path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
}

NamedMemoryFile::~NamedMemoryFile()
{
    QFile::remove(m_path);
}

void FuzzStartUp()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Outputs of the repair jobs and every temporary file stay in memory.
    qputenv("TMPDIR", MemoryFolder().toLocal8Bit());
    qInstallMessageHandler(Silent);
    // QApplication keeps references to argc and argv, so both must outlive this call.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    // Never destroyed: the process ends in libFuzzer's exit(), and Qt's
    // clean-up routines would then run after objects they use are gone.
    new QApplication(argc, argv);
    for (const char* tool : {"diskutil", "pdisk", "ioreg", "system_profiler", "lsblk", "blkid", "bdeinfo",
                             "sw_vers", "csrutil", "kextstat", "sysctl", "fdesetup"})
        ToolRunner::SetStandIn(QString::fromLatin1(tool), [](const QStringList&) { return ToolOutput::Printed({}); });
    // MemoryFolder() was first called above, so its static string is destroyed only after this
    // handler has run.
    std::atexit([] { QDir(MemoryFolder()).removeRecursively(); });
}

QString ShippedHeaderFile()
{
    return QStringLiteral(SUITE_HEADER_FILE);
}
