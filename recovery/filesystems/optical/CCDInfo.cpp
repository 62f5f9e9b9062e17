// The optical drives of the machine, the mounted paths of their media, and
// the records of a disc.

#include "recovery/filesystems/optical/CCDInfo.h"

#include "platform/disk/DeviceNames.h"
#include "platform/disk/DiskFacts.h"
#include "platform/optical/OpticalDevice.h"
#include "recovery/filesystems/optical/CCDInfoRecords.h"

#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <sys/statvfs.h>

using namespace CCDInfoRecords;

CCDInfo::CCDInfo() = default;

// The records stay: a scan or a saver that took the selected drive from an
// earlier build may still read them.
CCDInfo::~CCDInfo() = default;

// The codes are MMC profile numbers. Any other code, 0 included, gives "InValid", so the result is
// never null; it points to a literal and must not be freed.
const char* CCDInfo::MediaTypeOfProfile(unsigned int profile)
{
    switch (profile) {
    case 0x08: return "CD-ROM";
    case 0x09: return "CD-R";
    case 0x0A: return "CD-RW";
    case 0x10: return "DVD-ROM";
    case 0x11: return "DVD-R";
    case 0x12: return "DVD-RAM";
    case 0x13: case 0x14: return "DVD-RW";
    case 0x15: return "DVD-R/DL Sequential";
    case 0x16: return "DVD-R/DL Layer Jump";
    case 0x17: return "DVD-RW/DL";
    case 0x18: return "DVD-Download";
    case 0x1A: return "DVD+RW";
    case 0x1B: return "DVD+R";
    case 0x2A: return "DVD+RW/DL";
    case 0x2B: return "DVD+R/DL";
    case 0x40: return "BD-ROM";
    case 0x41: return "BD-R SRM";
    case 0x42: return "BD-R RRM";
    case 0x43: return "BD-RE";
    default: return "InValid";
    }
}

// Hands TestDevice each whole disk that is a CD or DVD drive, or a disk image with an optical
// path. A drive whose type file cannot be opened is kept; only a type that was read and is not 5
// rules it out.
void CCDInfo::EnumCDDrivesandLetters()
{
    for (const DiskFact& fact : DiskFacts::Current()) {
        if (!fact.whole)
            continue;
        const bool drive = fact.media & (DiskFact::CDMedia | DiskFact::DVDMedia);
        const bool image = fact.bus == QLatin1String("Disk Image") && OpticalDevices::IsOpticalPath(fact.node);
        if (!drive && !image)
            continue;
        if (drive) {
            // Only SCSI type 5 (CD/DVD) devices.
            QFile type(QStringLiteral("/sys/class/block/") + fact.kernelName + QStringLiteral("/device/type"));
            if (type.open(QIODevice::ReadOnly) && type.readAll().trimmed() != "5")
                continue;
        }
        TestDevice(fact.bsdName, QStringLiteral("/dev/r") + fact.bsdName);
    }
}

// Opens the device and adds a record only when MediaExist says yes. The descriptor is closed at
// the end, so m_nDevice holds it only while ReadDiscInformation runs.
void CCDInfo::TestDevice(const QString& bsdName, const QString& devicePath)
{
    const int descriptor = OpticalDevices::Open(devicePath);
    OpticalDevice* device = OpticalDevices::Get(descriptor);
    if (!device)
        return;
    if (MediaExist(device)) {
        auto* record = NewRecord<_CD_DRIVE_RECORD>();
        if (record) {
            Append(m_pDriveHead, record);
            // ListMountedVolumeForSize hangs its volumes on the current drive, so this is set
            // before the disc is read.
            m_pCurrentDrive = record;
            CopyText(record->szDriveName, sizeof record->szDriveName, bsdName.toUtf8());
            CopyText(record->szDevicePath, sizeof record->szDevicePath, devicePath.toUtf8());
            record->bDriveId = m_bNextDriveId++;
            record->nHasData = 1;
            m_nDevice = descriptor;
            ReadDiscInformation(device, record->szDriveName);
            m_nDevice = 0;
        }
    }
    OpticalDevices::Close(descriptor);
}

// Parses the mount table once and returns the stored list until CleanUP clears it. The flag is set
// before the file is opened, so a failed opening leaves the list empty and is not tried again.
const std::vector<CCDInfo::MountedPath>& CCDInfo::MountedPaths()
{
    if (m_mountsRead)
        return m_mountedPaths;
    m_mountsRead = true;
    QFile mountinfo(QStringLiteral("/proc/self/mountinfo"));
    if (!mountinfo.open(QIODevice::ReadOnly))
        return m_mountedPaths;
    uint32_t index = 0;
    for (const QByteArray& line : mountinfo.readAll().split('\n')) {
        ++index;
        // The number of fields before the dash varies, so the source is counted from the dash,
        // where it follows the file system type. The mount point is the fifth field of the line.
        const int dash = line.indexOf(" - ");
        if (dash < 0)
            continue;
        const QList<QByteArray> before = line.left(dash).split(' ');
        const QList<QByteArray> after = line.mid(dash + 3).split(' ');
        // Only a path can name a drive: the sources of the system's own
        // mounts ("proc", "tmpfs", "overlay") are not looked up on the disk.
        if (before.size() < 5 || after.size() < 2 || !after[1].startsWith('/'))
            continue;
        MountedPath mounted;
        mounted.line = index;
        mounted.mountPoint = before[4];
        // The kernel writes a space in a path as \040. It is put back only after the split, or a
        // path with spaces would fall into several fields.
        mounted.mountPoint.replace("\\040", " ");
        mounted.source = QFileInfo(QString::fromUtf8(after[1])).canonicalFilePath();
        m_mountedPaths.push_back(std::move(mounted));
    }
    return m_mountedPaths;
}

// Needs m_pCurrentDrive set, since each volume found is appended to that record. The drive's path
// and the mount sources are both canonical, so different links to one device compare equal.
void CCDInfo::ListMountedVolumeForSize(const char* bsdName)
{
    const QString node = QFileInfo(DeviceNames::Resolve(QStringLiteral("/dev/r") + QString::fromUtf8(bsdName)))
                             .canonicalFilePath();
    // A mount source that does not exist also resolves to an empty path, so an empty node would
    // match it.
    if (node.isEmpty())
        return;
    // The label the system shows is looked up once a volume of the drive is
    // met: a drive without one reads no disk facts.
    DiskFact fact;
    // -1 is not looked up yet, 0 not found, 1 found: one lookup serves all volumes of the drive.
    int known = -1;
    uint32_t ordinal = 0;
    for (const MountedPath& mounted : MountedPaths()) {
        // A volume belongs to the drive when its device is the drive itself.
        if (mounted.source != node)
            continue;
        auto* volume = NewRecord<_CD_MOUNTED_VOLUME_INFO>();
        if (!volume)
            return;
        volume->bData = 1;
        volume->dwOrdinal = ++ordinal;
        volume->dwVolumeIndex = mounted.line;
        if (known < 0)
            known = DiskFacts::Find(QString::fromUtf8(bsdName), &fact) ? 1 : 0;
        const QByteArray name = known && !fact.label.isEmpty()
                                    ? fact.label.toUtf8()
                                    : QFileInfo(QString::fromUtf8(mounted.mountPoint)).fileName().toUtf8();
        CopyText(volume->szName, sizeof volume->szName, name);
        CopyText(volume->szDevice, sizeof volume->szDevice, bsdName);
        struct statvfs stats {};
        // Block counts are in units of f_frsize: 350000 used blocks of 2048 bytes make 716800000
        // bytes.
        if (::statvfs(mounted.mountPoint.constData(), &stats) == 0) {
            volume->qwUsedBlocks = uint64_t(stats.f_blocks - stats.f_bfree);
            volume->llUsedBytes = int64_t(volume->qwUsedBlocks) * int64_t(stats.f_frsize);
        }
        Append(m_pCurrentDrive->pMountedVolumes, volume);
    }
}

// Frees the drive and fragment records and resets the members that point to them. A scan or saver
// that still holds a record would be left with a dead pointer, so call this only when none does.
void CCDInfo::CleanUP()
{
    auto freeChain = [](auto* head) {
        while (head) {
            auto* next = head->pNext;
            std::free(head);
            head = next;
        }
    };
    while (_CD_DRIVE_RECORD* drive = m_pDriveHead) {
        m_pDriveHead = drive->pNext;
        freeChain(drive->pTocTracks);
        freeChain(drive->pDiscInfoTracks);
        freeChain(drive->pMountedVolumes);
        while (_CD_SESSION_INFO* session = drive->pSessions) {
            drive->pSessions = session->pNext;
            freeChain(session->pTracks);
            std::free(session);
        }
        std::free(drive);
    }
    while (_CD_FRAGMENT_RECORD* fragment = m_pFragmentHead) {
        m_pFragmentHead = fragment->pNext;
        std::free(fragment->pLengths);
        std::free(fragment->pStarts);
        std::free(fragment);
    }
    // AddFragment writes through the tail whenever it is set; left as it was, it would point into
    // freed memory.
    m_pFragmentTail = nullptr;
    m_pCurrentDrive = m_pSelectedDrive = nullptr;
    m_pCurrentSession = nullptr;
    m_pDiscInfoTail = m_pTocTail = nullptr;
    // The drives are read again from scratch: so is the mount table.
    m_mountedPaths.clear();
    m_mountsRead = false;
}

// Copies the pieces into one record at the end of the list: {100, 5} and {300, 2} give key 100,
// starts 100 and 300, lengths 5 and 2. `total` is stored as given, not checked against the
// lengths. With no pieces or no memory it returns false and leaves the list unchanged.
bool CCDInfo::AddFragment(uint64_t total, const std::vector<std::pair<uint64_t, uint64_t>>& pieces)
{
    if (pieces.empty())
        return false;
    auto* fragment = static_cast<_CD_FRAGMENT_RECORD*>(std::calloc(1, sizeof(_CD_FRAGMENT_RECORD)));
    if (!fragment)
        return false;
    const size_t count = pieces.size();
    fragment->qwKey = pieces.front().first;
    fragment->qwTotal = total;
    fragment->dwCount = uint32_t(count);
    fragment->pStarts = static_cast<uint64_t*>(std::calloc(count, sizeof(uint64_t)));
    fragment->pLengths = static_cast<uint64_t*>(std::calloc(count, sizeof(uint64_t)));
    if (!fragment->pStarts || !fragment->pLengths) {
        std::free(fragment->pStarts);
        std::free(fragment->pLengths);
        std::free(fragment);
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        fragment->pStarts[i] = pieces[i].first;
        fragment->pLengths[i] = pieces[i].second;
    }
    (m_pFragmentTail ? m_pFragmentTail->pNext : m_pFragmentHead) = fragment;
    m_pFragmentTail = fragment;
    return true;
}
