#include "recovery/saving/DestinationCheck.h"

#include "platform/disk/MountTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

namespace {

// A loop device over a file on a loop device over a file... ends somewhere.
constexpr int kDeepest = 8;

QString SysBlockPath(dev_t device)
{
    return QStringLiteral("/sys/dev/block/%1:%2").arg(major(device)).arg(minor(device));
}

QString ReadLine(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(file.readLine()).trimmed();
}

bool SameFile(const FileSpan& a, const FileSpan& b)
{
    if (a.known && b.known)
        return a.fileSystem == b.fileSystem && a.inode == b.inode;
    return !a.path.isEmpty() && a.path == b.path;
}

bool Overlap(const FileSpan& a, const FileSpan& b)
{
    const auto beyond = [](const FileSpan& s, long long at) { return s.length < 0 || s.offset + s.length > at; };
    return beyond(a, b.offset) && beyond(b, a.offset);
}

// The part of its file a loop device (or a partition of one) serves; an
// empty path for any other device.
FileSpan LoopSpanOf(dev_t device, const BlockTopology& topology)
{
    if (!topology.loopBackingFile)
        return {};
    const QString backing = topology.loopBackingFile(device);
    if (backing.isEmpty())
        return {};
    FileSpan span = topology.loopSpan ? topology.loopSpan(device) : FileSpan();
    const FileSpan whole = FileSpan::Whole(backing);
    span.path = whole.path;
    span.known = whole.known;
    span.fileSystem = whole.fileSystem;
    span.inode = whole.inode;
    return span;
}

void WalkPath(dev_t device, const QString& realPath, const BlockTopology& topology, int depth,
              DestinationStorage* storage);

// A block device: itself, and for a loop device the file it serves and what
// holds that file.
void WalkDevice(dev_t device, const BlockTopology& topology, int depth, DestinationStorage* storage)
{
    if (depth > kDeepest || storage->devices.contains(device))
        return;
    storage->devices << device;
    const FileSpan span = LoopSpanOf(device, topology);
    if (span.path.isEmpty())
        return;
    storage->files << span;
    if (span.known)
        WalkPath(span.fileSystem, span.path, topology, depth + 1, storage);
}

// A file system that is no block device of its own (a FUSE mount, and
// anything else with an anonymous device number) is followed to what its
// mount was made from: a device node or an image file.
void WalkPath(dev_t device, const QString& realPath, const BlockTopology& topology, int depth,
              DestinationStorage* storage)
{
    if (depth > kDeepest)
        return;
    if (topology.wholeDiskOf && !topology.wholeDiskOf(device).isEmpty()) {
        WalkDevice(device, topology, depth, storage);
        return;
    }
    const QString source = topology.mountSource ? topology.mountSource(device, realPath) : QString();
    struct stat st;
    if (!source.startsWith(QLatin1Char('/')) || ::stat(QFile::encodeName(source).constData(), &st) != 0)
        return;
    if (S_ISBLK(st.st_mode)) {
        WalkDevice(st.st_rdev, topology, depth + 1, storage);
    } else if (S_ISREG(st.st_mode)) {
        const FileSpan whole = FileSpan::Whole(source);
        storage->files << whole;
        if (st.st_dev != device)
            WalkPath(st.st_dev, whole.path, topology, depth + 1, storage);
    }
}

} // namespace

FileSpan FileSpan::Whole(const QString& path)
{
    FileSpan span;
    const QString canonical = QFileInfo(path).canonicalFilePath();
    span.path = canonical.isEmpty() ? path : canonical;
    struct stat st;
    if (!path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0) {
        span.known = true;
        span.fileSystem = st.st_dev;
        span.inode = st.st_ino;
    }
    return span;
}

BlockTopology BlockTopology::System()
{
    BlockTopology topology;
    topology.wholeDiskOf = [](dev_t device) {
        const QString real = QFileInfo(SysBlockPath(device)).canonicalFilePath();
        if (real.isEmpty())
            return QString();
        // A partition's folder lies inside its disk's folder.
        if (QFileInfo::exists(real + QStringLiteral("/partition")))
            return QFileInfo(QFileInfo(real).path()).fileName();
        return QFileInfo(real).fileName();
    };
    topology.loopBackingFile = [](dev_t device) {
        // A partition of a loop device is served by the loop device's file.
        QString real = QFileInfo(SysBlockPath(device)).canonicalFilePath();
        if (QFileInfo::exists(real + QStringLiteral("/partition")))
            real = QFileInfo(real).path();
        const QString file = real.isEmpty() ? QString() : ReadLine(real + QStringLiteral("/loop/backing_file"));
        return file.isEmpty() ? QString() : QFileInfo(file).canonicalFilePath();
    };
    topology.loopSpan = [](dev_t device) {
        // Sizes and starts in sysfs count 512-byte units whatever the
        // device's sector size; the loop device's offset counts bytes.
        FileSpan span;
        QString real = QFileInfo(SysBlockPath(device)).canonicalFilePath();
        if (real.isEmpty())
            return span;
        span.length = ReadLine(real + QStringLiteral("/size")).toLongLong() * 512;
        if (QFileInfo::exists(real + QStringLiteral("/partition"))) {
            span.offset = ReadLine(real + QStringLiteral("/start")).toLongLong() * 512;
            real = QFileInfo(real).path();
        }
        span.offset += ReadLine(real + QStringLiteral("/loop/offset")).toLongLong();
        if (span.length <= 0)
            span.length = -1;
        return span;
    };
    topology.mountSource = [](dev_t device, const QString& realPath) {
        const QList<MountEntry> mounts = MountTable::Current();
        const MountEntry* mount = MountTable::Holding(mounts, device, realPath);
        return mount ? mount->source : QString();
    };
    return topology;
}

DestinationStorage StorageOf(dev_t device, const QString& realPath, const BlockTopology& topology)
{
    DestinationStorage storage;
    WalkPath(device, realPath, topology, 0, &storage);
    // The device itself, whatever it turned out to be.
    if (!storage.devices.contains(device))
        storage.devices.prepend(device);
    return storage;
}

DestinationStorage StorageOfFolder(const QString& folder, const BlockTopology& topology, const QString& file)
{
    DestinationStorage storage;
    struct stat st;
    if (::stat(QFile::encodeName(folder).constData(), &st) == 0)
        storage = StorageOf(st.st_dev, QFileInfo(folder).canonicalFilePath(), topology);
    // Writing a file that is there already writes into what it is: an image
    // file, or a device node.
    if (!file.isEmpty() && ::stat(QFile::encodeName(file).constData(), &st) == 0) {
        if (S_ISBLK(st.st_mode)) {
            WalkDevice(st.st_rdev, topology, 0, &storage);
        } else if (S_ISREG(st.st_mode)) {
            storage.files << FileSpan::Whole(file);
        }
    }
    return storage;
}

DestinationVerdict JudgeDestination(const DestinationStorage& destination, bool readOnly,
                                    const SourceIdentity& source, const BlockTopology& topology)
{
    if (readOnly)
        return DestinationVerdict::ReadOnly;
    // The bytes the source is read from: an image file, or the part of a
    // file a loop device serves.
    FileSpan sourceFile;
    if (source.image)
        sourceFile = FileSpan::Whole(source.imagePath);
    else
        sourceFile = LoopSpanOf(source.device, topology);
    const QString sourceDisk = source.image ? QString() : topology.wholeDiskOf(source.device);
    bool sameVolume = false;
    bool sameDrive = false;
    if (!source.image) {
        for (const dev_t device : destination.devices) {
            const bool sameDisk = !sourceDisk.isEmpty() && topology.wholeDiskOf(device) == sourceDisk;
            sameDrive = sameDrive || sameDisk;
            sameVolume = sameVolume || device == source.device || (source.wholeDisk && sameDisk);
        }
    }
    // A file holds the source's disk: any part of the image, or of the
    // file a loop device source serves, its own part (or another part of
    // it for a whole disk or a lost volume).
    if (!sourceFile.path.isEmpty()) {
        for (const FileSpan& file : destination.files) {
            if (!SameFile(file, sourceFile))
                continue;
            sameDrive = true;
            sameVolume = sameVolume || source.image || Overlap(file, sourceFile);
        }
    }
    if (source.lostVolume && !source.image)
        return sameDrive ? DestinationVerdict::SameDrive : DestinationVerdict::Accepted;
    return sameVolume ? DestinationVerdict::SameVolume : DestinationVerdict::Accepted;
}

DestinationVerdict JudgeDestination(dev_t destination, bool readOnly, const SourceIdentity& source,
                                    const BlockTopology& topology)
{
    return JudgeDestination(StorageOf(destination, QString(), topology), readOnly, source, topology);
}

bool DestinationDevice(const QString& folder, dev_t* device, bool* readOnly)
{
    struct stat st;
    struct statvfs vfs;
    const QByteArray native = QFile::encodeName(folder);
    if (::stat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || ::statvfs(native.constData(), &vfs) != 0)
        return false;
    *device = st.st_dev;
    *readOnly = (vfs.f_flag & ST_RDONLY) != 0;
    return true;
}

long long FreeBytes(const QString& folder)
{
    struct statvfs vfs;
    if (::statvfs(QFile::encodeName(folder).constData(), &vfs) != 0)
        return -1;
    return static_cast<long long>(vfs.f_bavail) * static_cast<long long>(vfs.f_frsize);
}

bool IdentifySource(const QString& node, SourceIdentity* source)
{
    struct stat st;
    if (node.isEmpty() || ::stat(QFile::encodeName(node).constData(), &st) != 0)
        return false;
    if (S_ISBLK(st.st_mode)) {
        source->image = false;
        source->device = st.st_rdev;
        return true;
    }
    if (S_ISREG(st.st_mode)) {
        source->image = true;
        source->imagePath = QFileInfo(node).canonicalFilePath();
        return true;
    }
    return false;
}
