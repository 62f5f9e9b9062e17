#include "recovery/DiskManager/ReadDisk.h"

#include "platform/disk/DeviceNames.h"
#include "platform/disk/DiskReaderLibrary.h"
#include "recovery/DiskManager/ApfsSectorDecryptor.h"
#include "recovery/DiskManager/SourceReaders.h"
#include "recovery/DiskManager/VolumeFragments.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/JobPause.h"

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <atomic>
#include <climits>
#include <string>
#include <vector>

namespace {

constexpr int kMaxPathUnits = 128;

thread_local unsigned long long t_shortReads = 0;

unsigned int Unit(unsigned int multiplier)
{
    return (multiplier == 0 ? 1u : multiplier) * 512u;
}

QString PathFromUnits(const QChar* path)
{
    int length = 0;
    while (length < kMaxPathUnits && !path[length].isNull())
        ++length;
    return QString(path, length);
}

std::string NativePath(const QString& path)
{
    return DeviceNames::Resolve(path).toStdString();
}

bool FallbackApplies(int fd)
{
    return fd == -1 && pApp.m_bSIPEnabled && pApp.m_bKextAllowed;
}

int FallbackRead(const QString& path, unsigned long long offset, unsigned char* buffer, unsigned int size)
{
    if (static_cast<int>(size) > kMaxFallbackRead)
        return 0;
    JobPause::Instance().Point();
    int count = 0;
    vezizuv::read_disk(NativePath(path), offset, static_cast<int>(size), buffer, count);
    if (count < static_cast<int>(size))
        ++t_shortReads;
    return count;
}

// One positioned read. pread keeps a descriptor shared by threads consistent.
long long DirectRead(int fd, unsigned long long offset, unsigned char* buffer, unsigned int size)
{
    if (offset > static_cast<unsigned long long>(LLONG_MAX))
        return -1;
    // A job the person is being asked about reads nothing meanwhile.
    JobPause::Instance().Point();
    const ssize_t got = pread(fd, buffer, size, static_cast<off_t>(offset));
    if (got < static_cast<ssize_t>(size))
        ++t_shortReads;
    return got < 0 ? -1 : got;
}

struct UnreadableSectors
{
    QMutex lock;
    std::atomic<bool> active{false};
    QString path;
    QVector<long long> sectors; // ascending
    UnreadableRead how = UnreadableRead::StopsShort;
    QString shortPath;
    QVector<unsigned long long> shortAt; // ascending byte offsets
};

UnreadableSectors& Unreadable()
{
    static UnreadableSectors list;
    return list;
}

// The bytes of a read that a listed unreadable sector leaves: -1 when the
// read starts on one or fails whole, the bytes before the first one it
// meets or before the first listed short-read offset inside it, else `size`.
long long ReadableBytes(const QString& path, unsigned long long offset, unsigned int size)
{
    UnreadableSectors& list = Unreadable();
    if (!list.active.load(std::memory_order_acquire))
        return size;
    QMutexLocker locker(&list.lock);
    if (size == 0)
        return size;
    if (path == list.shortPath) {
        const auto stop = std::upper_bound(list.shortAt.cbegin(), list.shortAt.cend(), offset);
        if (stop != list.shortAt.cend() && *stop < offset + size)
            size = static_cast<unsigned int>(*stop - offset);
    }
    if (path != list.path)
        return size;
    const long long first = static_cast<long long>(offset / 512);
    const long long last = static_cast<long long>((offset + size - 1) / 512);
    const auto hit = std::lower_bound(list.sectors.cbegin(), list.sectors.cend(), first);
    if (hit == list.sectors.cend() || *hit > last)
        return size;
    if (*hit == first || list.how == UnreadableRead::FailsWhole)
        return -1;
    return static_cast<long long>(static_cast<unsigned long long>(*hit) * 512 - offset);
}

int OpenReadOnly(const QString& path)
{
    return open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC);
}

// The descriptor a member given no descriptor reads through: the one this
// thread's reader scope keeps, else one opened for this read alone
// (`ownDescriptor`, closed by the caller).
int SourceDescriptor(const QString& path, bool& ownDescriptor)
{
    const int kept = KeptSourceReader(path, OpenReadOnly);
    ownDescriptor = kept == 0;
    return ownDescriptor ? OpenReadOnly(path) : kept;
}

// The common read of the path members: open when asked, read, close what was
// opened here, fall back to the library for an unopenable device unless the
// source is known to be an image file.
int ReadInOneRun(const QString& path, unsigned long long offset, unsigned char* buffer, unsigned int size, int fd,
                 bool imageFile)
{
    bool ownDescriptor = false;
    if (fd == 0)
        fd = SourceDescriptor(path, ownDescriptor);
    if (fd == -1) {
        if (!imageFile && FallbackApplies(fd))
            return FallbackRead(path, offset, buffer, size);
        ++t_shortReads;
        return -1;
    }
    const long long readable = ReadableBytes(path, offset, size);
    if (readable < static_cast<long long>(size))
        ++t_shortReads;
    const long long got = readable < 0 ? -1 : DirectRead(fd, offset, buffer, static_cast<unsigned int>(readable));
    if (ownDescriptor)
        close(fd);
    return static_cast<int>(got);
}

long long ReadDescriptorInOneRun(int fd, unsigned long long offset, unsigned char* buffer, unsigned int size)
{
    if (fd == -1)
        return FallbackApplies(fd) ? FallbackRead(pApp.m_strSourcePath, offset, buffer, size) : -1;
    // A descriptor is one of the current source's: the faults set for it
    // hold here as for its path.
    const long long readable = ReadableBytes(pApp.m_strSourcePath, offset, size);
    if (readable < static_cast<long long>(size))
        ++t_shortReads;
    return readable < 0 ? -1 : DirectRead(fd, offset, buffer, static_cast<unsigned int>(readable));
}

// A read of a volume that lies in fragments (see VolumeFragments.h), run by run
// through `read`: it ends as a read in one run does, with the bytes read
// before the first run that failed or fell short, -1 when that is the first.
template <typename Read>
long long ReadThroughFragments(const std::vector<FragmentRun>& runs, unsigned char* buffer, Read&& read)
{
    long long done = 0;
    for (const FragmentRun& run : runs) {
        long long got = -1;
        if (run.zeros) {
            std::memset(buffer + done, 0, run.bytes);
            got = run.bytes;
        } else if (run.placed) {
            got = read(run.diskByte, buffer + done, run.bytes);
        } else {
            ++t_shortReads;
        }
        if (got <= 0)
            return done > 0 ? done : got;
        done += got;
        if (got < static_cast<long long>(run.bytes))
            break;
    }
    return done;
}

int ReadPath(const QString& path, unsigned long long offset, unsigned char* buffer, unsigned int size, int fd,
             bool imageFile = false)
{
    const std::vector<FragmentRun> runs = RunsOfRead(path, offset, size);
    if (runs.empty())
        return ReadInOneRun(path, offset, buffer, size, fd, imageFile);
    return static_cast<int>(ReadThroughFragments(runs, buffer, [&](unsigned long long at, unsigned char* out, unsigned int bytes) {
        return static_cast<long long>(ReadInOneRun(path, at, out, bytes, fd, imageFile));
    }));
}

long long ReadDescriptor(int fd, unsigned long long offset, unsigned char* buffer, unsigned int size)
{
    const std::vector<FragmentRun> runs = RunsOfRead(pApp.m_strSourcePath, offset, size);
    if (runs.empty())
        return ReadDescriptorInOneRun(fd, offset, buffer, size);
    return ReadThroughFragments(runs, buffer, [fd](unsigned long long at, unsigned char* out, unsigned int bytes) {
        return ReadDescriptorInOneRun(fd, at, out, bytes);
    });
}

unsigned long long ByteOffset(unsigned int multiplier, long long sector)
{
    return static_cast<unsigned long long>(sector) * Unit(multiplier);
}

bool DecryptionApplies(bool decrypt)
{
    return decrypt && pApp.m_pAPFSEngine && ReadsDeciphered(pApp.m_pCurrentDrive);
}

} // namespace

int ReadDisk(QChar* path, long long sector, unsigned char* buffer, unsigned int size)
{
    return _ReadDisk(1, path, sector, buffer, size);
}

int _ReadDisk(unsigned int multiplier, QChar* path, long long sector, unsigned char* buffer, unsigned int size)
{
    if (!path)
        return 0;
    return ReadPath(PathFromUnits(path), ByteOffset(multiplier, sector), buffer, size, 0);
}

int ReadDisk(QString path, long long sector, unsigned char* buffer, unsigned int size, int fd)
{
    return _ReadDisk(1, path, sector, buffer, size, fd);
}

int _ReadDisk(unsigned int multiplier, QString path, long long sector, unsigned char* buffer, unsigned int size,
              int fd)
{
    return ReadPath(path, ByteOffset(multiplier, sector), buffer, size, fd);
}

int _ReadDisk(unsigned int multiplier, bool decrypt, QString path, long long sector, unsigned char* buffer,
              unsigned int size, int fd)
{
    const int got = ReadPath(path, ByteOffset(multiplier, sector), buffer, size, fd);
    // Only bytes that were really read are decrypted: deciphering the caller's
    // untouched buffer would hand back garbage as if it were data.
    if (got > 0 && DecryptionApplies(decrypt)) {
        if (ApfsSectorDecryptor* decryptor = CurrentApfsSectorDecryptor()) {
            const long long relative = sector - static_cast<long long>(pApp.m_pCurrentDrive->llStartSector);
            decryptor->Decrypt(buffer, static_cast<unsigned long>(got), static_cast<unsigned long long>(relative));
        }
    }
    return got;
}

long long ReadDisk(int fd, long long sector, unsigned char* buffer, unsigned int size)
{
    return _ReadDisk(1, fd, sector, buffer, size);
}

long long _ReadDisk(unsigned int multiplier, int fd, long long sector, unsigned char* buffer, unsigned int size)
{
    return ReadDescriptor(fd, ByteOffset(multiplier, sector), buffer, size);
}

long long ReadSourceBytes(const QString& path, unsigned long long offset, unsigned char* buffer, unsigned int size)
{
    return ReadPath(path, offset, buffer, size, 0);
}

int ReadFromFile(unsigned int multiplier, long long sector, unsigned char* buffer, unsigned int count)
{
    // Formed in 64 bits: count x multiplier x 512 overflows 32 bits from 8 MiB
    // of sectors on, which would read a fraction of what the caller asked for.
    const unsigned long long bytes = static_cast<unsigned long long>(count) * Unit(multiplier);
    if (bytes > static_cast<unsigned long long>(INT_MAX))
        return -1;
    return ReadPath(pApp.m_strSourcePath, ByteOffset(multiplier, sector), buffer, static_cast<unsigned int>(bytes), 0,
                    true);
}

bool ReadSourceSectors(unsigned int multiplier, bool fromImage, long long sector, unsigned long count,
                       unsigned char* buffer, int fd)
{
    const unsigned long long size = static_cast<unsigned long long>(count) * Unit(multiplier);
    if (size > static_cast<unsigned long long>(INT_MAX))
        return false;
    const unsigned long long offset = ByteOffset(multiplier, sector);
    // A device may hand over less than asked, as it does in front of an
    // unreadable sector: the rest is asked for again until it is read, fails
    // (then the caller reads sector by sector and counts what stays
    // unreadable) or the source ends.
    unsigned int done = 0;
    while (done < size) {
        const unsigned int rest = static_cast<unsigned int>(size) - done;
        const int got = ReadPath(pApp.m_strSourcePath, offset + done, buffer + done, rest, fromImage ? 0 : fd,
                                 fromImage);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        done += static_cast<unsigned int>(got);
    }
    if (done == 0)
        return false;
    // Past the end of the source nothing is left of an earlier read.
    std::fill(buffer + done, buffer + size, 0);
    return true;
}

unsigned long long ShortReadsOnThisThread()
{
    return t_shortReads;
}

int OpenDisk(QString path)
{
    return OpenReadOnly(path);
}

bool CloseDisk(int fd)
{
    if (fd != 0)
        close(fd);
    return true;
}

void SetUnreadableSectors(const QString& path, const QVector<long long>& sectors, UnreadableRead how)
{
    UnreadableSectors& list = Unreadable();
    QMutexLocker locker(&list.lock);
    list.path = path;
    list.how = how;
    list.sectors = sectors;
    std::sort(list.sectors.begin(), list.sectors.end());
    list.active.store(!list.sectors.isEmpty() || !list.shortAt.isEmpty(), std::memory_order_release);
}

void SetShortReads(const QString& path, const QVector<unsigned long long>& offsets)
{
    UnreadableSectors& list = Unreadable();
    QMutexLocker locker(&list.lock);
    list.shortPath = path;
    list.shortAt = offsets;
    std::sort(list.shortAt.begin(), list.shortAt.end());
    list.active.store(!list.sectors.isEmpty() || !list.shortAt.isEmpty(), std::memory_order_release);
}

bool ReadsOnlyThroughFamily(const QString& path)
{
    return ReadFaultsSimulated(path) || ReadInFragments(pApp.m_pCurrentDrive);
}

bool ReadFaultsSimulated(const QString& path)
{
    UnreadableSectors& list = Unreadable();
    if (!list.active.load(std::memory_order_acquire))
        return false;
    QMutexLocker locker(&list.lock);
    return (path == list.path && !list.sectors.isEmpty()) || (path == list.shortPath && !list.shortAt.isEmpty());
}
