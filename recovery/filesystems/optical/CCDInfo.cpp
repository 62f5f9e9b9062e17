#include "recovery/filesystems/optical/CCDInfo.h"

#include "platform/disk/DeviceNames.h"
#include "platform/disk/DiskFacts.h"
#include "platform/optical/OpticalDevice.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/statvfs.h>

namespace {

constexpr uint32_t kDiscBuffer = 4096;
constexpr uint32_t kTrackBuffer = 68;
constexpr uint32_t kRaw = 2352;

template <typename T>
T* NewRecord()
{
    return static_cast<T*>(std::calloc(1, sizeof(T)));
}

template <typename T>
void Append(T*& head, T* record)
{
    T** link = &head;
    while (*link)
        link = &(*link)->pNext;
    *link = record;
}

void CopyText(char* field, size_t size, const QByteArray& text)
{
    std::memset(field, 0, size);
    std::memcpy(field, text.constData(), std::min<size_t>(size - 1, size_t(text.size())));
}

uint32_t Le32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint32_t Be32(const unsigned char* p)
{
    return MmcBig32(p);
}

// Sets the allocation length of a 10-byte MMC command block.
void SetLength(uint8_t* cdb, uint32_t length)
{
    cdb[7] = uint8_t(length >> 8);
    cdb[8] = uint8_t(length);
}

} // namespace

CCDInfo::CCDInfo() = default;

// The records stay: a scan or a saver that took the selected drive from an
// earlier build may still read them.
CCDInfo::~CCDInfo() = default;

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

// The two-step MMC query: 4 bytes first, then the reported length, never
// more than the buffer holds.
int CCDInfo::Query(OpticalDevice* device, uint8_t* cdb, uint8_t* buffer, uint32_t size)
{
    std::memset(buffer, 0, size);
    uint8_t sense[18];
    SetLength(cdb, 4);
    int status = device->Command(cdb, 10, buffer, 4, sense);
    if (status != OpticalDevice::Good)
        return status;
    uint32_t wanted = ((uint32_t(buffer[0]) << 8 | buffer[1]) + 2 + 1) & ~1u;
    wanted = std::min(wanted, size);
    SetLength(cdb, wanted);
    return device->Command(cdb, 10, buffer, wanted, sense);
}

bool CCDInfo::MediaExist(OpticalDevice* device)
{
    uint8_t cdb[10] = {0x51};
    uint8_t sense[18];
    uint8_t buffer[4] = {};
    SetLength(cdb, 4);
    if (device->Command(cdb, 10, buffer, 4, sense) != OpticalDevice::Good)
        return false;
    uint8_t full[kDiscBuffer];
    return Query(device, cdb, full, sizeof full) != OpticalDevice::CheckCondition;
}

void CCDInfo::DiskInquiry(OpticalDevice* device)
{
    const uint8_t cdb[6] = {0x12, 0, 0, 0, 36, 0};
    uint8_t reply[36] = {};
    uint8_t sense[18];
    if (device->Command(cdb, 6, reply, sizeof reply, sense) != OpticalDevice::Good || reply[0] != 5)
        return;
    auto trimmed = [&](int from, int length) {
        return QByteArray(reinterpret_cast<const char*>(reply + from), length).trimmed();
    };
    CopyText(m_pCurrentDrive->szVendor, 64, trimmed(8, 8));
    CopyText(m_pCurrentDrive->szModel, 64, trimmed(16, 16));
    CopyText(m_pCurrentDrive->szFirmware, 64, trimmed(32, 4));
}

void CCDInfo::ModeSense10(OpticalDevice* device)
{
    uint8_t cdb[10] = {0x5A, 0, 0x2A};
    uint8_t reply[256];
    Query(device, cdb, reply, sizeof reply);   // the capabilities are not used
}

void CCDInfo::GetConfiguration(OpticalDevice* device)
{
    uint8_t cdb[10] = {0x46};
    SetLength(cdb, 2048);
    uint8_t reply[2048] = {};
    uint8_t sense[18];
    const int status = device->Command(cdb, 10, reply, sizeof reply, sense);
    if (status == OpticalDevice::InterfaceError)
        return;
    const unsigned int profile = status == OpticalDevice::Good ? (unsigned(reply[6]) << 8 | reply[7]) : 0;
    CopyText(m_pCurrentDrive->szMediaType, 64, MediaTypeOfProfile(profile));
    // A readable medium of a profile not in the table is read as 2048-byte data.
    m_pCurrentDrive->bMediaClass = profile == 0 ? 0 : profile <= 0x0A ? 1 : (profile >= 0x40 && profile < 0x50) ? 3 : 2;
}

unsigned char CCDInfo::VolumeKindFromToc(OpticalDevice* device)
{
    uint8_t cdb[10] = {0x43, 0, 0};
    uint8_t reply[kDiscBuffer];
    if (Query(device, cdb, reply, sizeof reply) != OpticalDevice::Good)
        return 0;
    const uint32_t length = std::min<uint32_t>((uint32_t(reply[0]) << 8 | reply[1]) + 2, sizeof reply);
    bool audio = false, data = false;
    for (uint32_t at = 4; at + 8 <= length; at += 8) {
        if (reply[at + 2] == 0xAA)
            continue;
        (reply[at + 1] & 0x04 ? data : audio) = true;
    }
    return audio && data ? 3 : audio ? 1 : data ? 2 : 0;
}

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
        mounted.mountPoint.replace("\\040", " ");
        mounted.source = QFileInfo(QString::fromUtf8(after[1])).canonicalFilePath();
        m_mountedPaths.push_back(std::move(mounted));
    }
    return m_mountedPaths;
}

void CCDInfo::ListMountedVolumeForSize(const char* bsdName)
{
    const QString node = QFileInfo(DeviceNames::Resolve(QStringLiteral("/dev/r") + QString::fromUtf8(bsdName)))
                             .canonicalFilePath();
    if (node.isEmpty())
        return;
    // The label the system shows is looked up once a volume of the drive is
    // met: a drive without one reads no disk facts.
    DiskFact fact;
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
        if (::statvfs(mounted.mountPoint.constData(), &stats) == 0) {
            volume->qwUsedBlocks = uint64_t(stats.f_blocks - stats.f_bfree);
            volume->llUsedBytes = int64_t(volume->qwUsedBlocks) * int64_t(stats.f_frsize);
        }
        Append(m_pCurrentDrive->pMountedVolumes, volume);
    }
}

void CCDInfo::ReadDiscInformation(OpticalDevice* device, const char* bsdName)
{
    _CD_DRIVE_RECORD* drive = m_pCurrentDrive;
    DiskInquiry(device);
    ModeSense10(device);
    GetConfiguration(device);
    ListMountedVolumeForSize(bsdName);

    for (_CD_MOUNTED_VOLUME_INFO* v = drive->pMountedVolumes; v; v = v->pNext) {
        CopyText(drive->szVolumeName, sizeof drive->szVolumeName, v->szName);
        drive->llDiscSize += v->llUsedBytes;
        drive->llDiscSectors += int64_t(v->qwUsedBlocks);
    }
    // Linux has no audio-CD file system: audio or data comes from the
    // control bits of the table of contents.
    drive->bVolumeKind = VolumeKindFromToc(device);

    ReadDiskInformation(device);
    // Blank media are what the drive says, not what is mounted: an unmounted
    // (perhaps damaged) disc is scanned.
    if (drive->bDiscStatus == 0 || drive->bSessions == 0) {
        drive->nHasData = 0;
        drive->dwBlankMedia = 1;
        return;
    }
    ++m_bDataDriveCount;
    drive->nHasData = 1;
    drive->dwBlankMedia = 0;
    ReadTOC(device, false);
    if (drive->dwBlankMedia) {
        drive->nHasData = 0;
        --m_bDataDriveCount;
        return;
    }
    if (drive->llDiscSize <= 2048) {
        // Not mounted: the size is what the tracks hold.
        uint64_t end = 0;
        for (_CD_SESSION_TRACK_LBA_INFO* t = drive->pTocTracks; t; t = t->pNext)
            end = std::max<uint64_t>(end, uint64_t(t->dwStart) + t->dwSize);
        drive->llDiscSectors = int64_t(end);
        drive->llDiscSize = int64_t(end) * 2048;
    }
    drive->pSessions = nullptr;
    if (drive->bVolumeKind == 1)
        BuildAudioSession();
    else
        BuildDataSessions();
    if (!drive->szVolumeName[0])
        for (_CD_SESSION_INFO* s = drive->pSessions; s; s = s->pNext)
            if (s->szVolumeName[0])
                CopyText(drive->szVolumeName, sizeof drive->szVolumeName, s->szVolumeName);
}

void CCDInfo::ReadDiskInformation(OpticalDevice* device)
{
    _CD_DRIVE_RECORD* drive = m_pCurrentDrive;
    uint8_t reply[kDiscBuffer];
    ReadTOC(device, true);
    uint8_t cdb[10] = {0x51};
    if (Query(device, cdb, reply, sizeof reply) != OpticalDevice::Good)
        return;
    drive->nErasable = (reply[2] >> 4) & 1;
    drive->bDiscStatus = reply[2] & 3;
    drive->bLastSessionState = (reply[2] >> 2) & 3;
    drive->pDiscInfoTracks = nullptr;
    m_pDiscInfoTail = nullptr;
    const uint8_t sessions = reply[4];
    const uint8_t lastTrack = reply[6];
    if (drive->bLastSessionState == 1 && drive->bDiscStatus == 1 && drive->bSessions < sessions) {
        drive->bSessions = sessions;
        drive->bTracks = sessions == 1 ? std::min<uint8_t>(lastTrack, 2) : lastTrack;
    } else {
        if (drive->bSessions + 1 < sessions)
            drive->bSessions = uint8_t(sessions - 1);
        if (drive->bTracks + 1 < lastTrack)
            drive->bTracks = uint8_t(lastTrack - 1);
        if (drive->bSessions == 0)
            return;
    }
    for (unsigned i = 1; i <= drive->bSessions; ++i) {
        auto* record = NewRecord<_CD_SESSION_TRACK_LBA_INFO>();
        if (!record)
            return;
        Append(drive->pDiscInfoTracks, record);
        ReadTrackZoneInformation(device, record, i, 1, true);
        TrackRule(device, record, i == drive->bSessions);
    }
}

void CCDInfo::ReadTOC(OpticalDevice* device, bool sessionSummary)
{
    _CD_DRIVE_RECORD* drive = m_pCurrentDrive;
    uint8_t reply[kDiscBuffer];
    uint8_t cdb[10] = {0x43, 0x02, uint8_t(sessionSummary ? 1 : 0)};
    const int status = Query(device, cdb, reply, sizeof reply);
    if (sessionSummary) {
        if (status == OpticalDevice::Good) {
            drive->bSessions = reply[3];
            drive->bTracks = reply[6];
        }
        return;
    }
    if (status == OpticalDevice::CheckCondition)
        drive->dwBlankMedia = 1;
    if (status != OpticalDevice::Good)
        return;
    const uint8_t last = reply[3];
    m_nSizeFromTrack = 0;
    if (drive->llDiscSize == 2048 && drive->bDiscStatus != 0 && drive->pDiscInfoTracks
        && drive->pDiscInfoTracks->dwSize >= 2) {
        const _CD_SESSION_TRACK_LBA_INFO* first = drive->pDiscInfoTracks;
        const uint64_t n = first->dwNextWritable ? first->dwNextWritable : first->dwSize;
        drive->llDiscSize = int64_t(n * 2048);
        drive->llDiscSectors = int64_t(n);
        m_nSizeFromTrack = 1;
    }
    drive->pTocTracks = nullptr;
    m_pTocTail = nullptr;
    if (drive->bTracks > last) {
        m_nTocTrackCount = drive->bTracks;
    } else {
        drive->bTracks = last;
        m_nTocTrackCount = last;
        if (last == 0) {
            drive->dwBlankMedia = 0;
            return;
        }
    }
    m_bSessionClamp = 0;
    for (int i = 1; i <= m_nTocTrackCount; ++i) {
        auto* record = NewRecord<_CD_SESSION_TRACK_LBA_INFO>();
        if (!record)
            break;
        Append(drive->pTocTracks, record);
        ReadTrackZoneInformation(device, record, unsigned(i), 1, false);
        TrackRule(device, record, i == m_nTocTrackCount);
    }
    drive->dwBlankMedia = 0;
}

void CCDInfo::ReadTrackZoneInformation(OpticalDevice* device, _CD_SESSION_TRACK_LBA_INFO* record, unsigned int number,
                                       unsigned char type, bool raw)
{
    uint8_t reply[kTrackBuffer];
    uint8_t cdb[10] = {0x52, uint8_t(type & 3)};
    MmcPut32(cdb + 2, number);
    if (Query(device, cdb, reply, sizeof reply) != OpticalDevice::Good)
        return;
    if (raw) {
        record->bSession = reply[3];
        record->bMode = reply[6] & 0x0F;
    } else {
        record->bSession = std::min<uint8_t>(reply[3], uint8_t(m_bSessionClamp + 1));
        m_bSessionClamp = record->bSession;
        record->bMode = reply[6] & 0x0F;
        if (record->bMode == 0x0F)
            record->bMode = m_pCurrentDrive->bVolumeKind == 3 ? 15 : 255;
        if (m_pCurrentDrive->bMediaClass >= 2)
            record->bMode = 1;
    }
    record->bTrack = reply[2];
    record->dwNWAValid = reply[7] & 1;
    record->dwLRAValid = (reply[7] >> 1) & 1;
    record->dwStart = Be32(reply + 8);
    record->dwNextWritable = Be32(reply + 12);
    record->dwSize = Be32(reply + 24);
    record->dwLastRecorded = Be32(reply + 28);
}

unsigned char CCDInfo::FirstSectorMode(uint32_t start, unsigned char preset)
{
    unsigned char mode = preset;
    RawReadCD(m_nDevice, start, &mode);
    if (start <= 15 && mode == 60)
        RawReadCD(m_nDevice, 16, &mode);
    return mode;
}

void CCDInfo::TrackRule(OpticalDevice*, _CD_SESSION_TRACK_LBA_INFO* record, bool last)
{
    const _CD_DRIVE_RECORD* drive = m_pCurrentDrive;
    bool correct = false;
    if (last && drive->bDiscStatus == 1 && drive->bLastSessionState == 1) {
        record->bKind = 1;
        correct = true;
    } else if (drive->bSessions == 1 && drive->llDiscSectors >= 2 && drive->llDiscSectors < int64_t(record->dwSize)) {
        record->bKind = 1;
        correct = true;
    } else {
        record->bKind = 3;
    }
    if (correct) {
        const uint32_t a = record->dwLRAValid ? record->dwLastRecorded : record->dwNWAValid ? record->dwNextWritable : 0;
        if (a != 0) {
            if (record->dwStart == 0)
                record->dwSize = a;
            else if (a > record->dwStart)
                record->dwSize = a - record->dwStart;
        }
    }
    // An audio track's frames have no mode byte: it stays audio.
    if (record->bMode == 15)
        return;
    const unsigned char mode = FirstSectorMode(record->dwStart, 255);
    if (mode != 0 && mode != 255)
        record->bMode = mode;
}

void CCDInfo::BuildDataSessions()
{
    _CD_DRIVE_RECORD* drive = m_pCurrentDrive;
    for (unsigned s = 1; s <= drive->bSessions; ++s) {
        m_nTerminator = 0;
        m_probing.clear();
        auto* session = NewRecord<_CD_SESSION_INFO>();
        if (!session)
            return;
        Append(drive->pSessions, session);
        m_pCurrentSession = session;
        session->bSessionNumber = uint8_t(s);
        bool first = true;
        for (_CD_SESSION_TRACK_LBA_INFO* t = drive->pTocTracks; t; t = t->pNext) {
            if (t->bSession != s)
                continue;
            ++session->bTrackCount;
            session->dwEnd = t->dwStart + t->dwSize;
            session->bLastTrackKind = t->bKind;
            session->dwNextWritable = t->dwNextWritable;
            session->dwLastRecorded = t->dwLastRecorded;
            const bool ask = t->bMode == 2 || t->bMode == 255;
            const unsigned char mode = ask ? FirstSectorMode(t->dwStart, 1) : t->bMode;
            if (first) {
                session->dwStart = t->dwStart;
                session->bSessionMode = mode;
                first = false;
            }
            auto* track = NewRecord<_CD_TRACK_INFO>();
            if (!track)
                return;
            track->bMode = mode;
            track->bTrackNumber = t->bTrack;
            track->dwNWAValid = t->dwNWAValid;
            track->dwLRAValid = t->dwLRAValid;
            track->dwNextWritable = t->dwNextWritable;
            track->dwLastRecorded = t->dwLastRecorded;
            track->dwSize = t->dwSize;
            track->dwStart = t->dwStart;
            track->dwEnd = t->dwStart + t->dwSize;
            track->bReadable = !((t->dwNWAValid && t->dwNextWritable == 0) || (t->dwLRAValid && t->dwLastRecorded == 0));
            Append(session->pTracks, track);
            if (drive->bVolumeKind == 3 && t->bMode != 1 && t->bMode != 2 && t->bMode != 60) {
                session->bLastAudioTrack = t->bTrack;
                if (!session->bFirstAudioTrack)
                    session->bFirstAudioTrack = t->bTrack;
            }
        }
        session->nSize = int32_t(session->dwEnd + 1 - session->dwStart);
        session->dwProbeStart = session->dwStart;
        for (_CD_TRACK_INFO* track = session->pTracks; track; track = track->pNext) {
            if (!track->bReadable)
                continue;
            track->bReadable = 0;
            // File systems stand on mode 1 or mode 2 form 1 tracks: a video
            // CD's form 2 tracks or a disc's audio tracks after them do not
            // move the probe away from its file system.
            if (track->bMode == 1 || track->bMode == 2)
                session->dwProbeStart = track->dwStart;
            if (RawReadCD(m_nDevice, track->dwStart, nullptr)) {
                track->bReadable = 1;
                if (m_nSizeFromTrack)
                    break;
            }
        }
        session->nHfsSeen = 0;
        ProbeSector(session->dwProbeStart);
        const QByteArray media(drive->szMediaType);
        if ((!media.startsWith('C') && media.contains("RW")) || media.contains("RE"))
            ProbeSector(15);
        for (uint32_t i = 16; i <= 31; ++i)
            ProbeSector(session->dwProbeStart + i);
        // The session start once more (its HFS check needs the descriptors'
        // volume name) and the sector 256 past it, as separate looks.
        m_probing.remove(session->dwProbeStart);
        ProbeSector(session->dwProbeStart);
        ProbeSector(session->dwProbeStart + 256);
        ProbeUdfBlocks(session);
        NameFileSystem(session);
    }
}

void CCDInfo::BuildAudioSession()
{
    _CD_DRIVE_RECORD* drive = m_pCurrentDrive;
    auto* session = NewRecord<_CD_SESSION_INFO>();
    if (!session)
        return;
    drive->pSessions = session;
    m_pCurrentSession = session;
    session->bSessionMode = 15;
    session->bSessionNumber = drive->bSessions;
    drive->bTracks = uint8_t(m_nTocTrackCount);
    session->bTrackCount = uint8_t(m_nTocTrackCount);
    drive->nBootable = 0;
    CopyText(drive->szDiscType, 64, "CD-DA/CD-ROM");
    CopyText(session->szFileSystemName, 64, "CDDA");
    CopyText(session->szVolumeName, 64, "Audio CD");
    CopyText(drive->szModeText, 64, "Audio Mode");
    for (_CD_SESSION_TRACK_LBA_INFO* t = drive->pTocTracks; t; t = t->pNext) {
        auto* track = NewRecord<_CD_TRACK_INFO>();
        if (!track)
            return;
        track->bMode = t->bMode;
        track->bTrackNumber = t->bTrack;
        track->dwStart = t->dwStart;
        track->dwSize = t->dwSize;
        track->dwEnd = t->dwStart + t->dwSize;
        Append(session->pTracks, track);
        session->dwEnd = track->dwEnd;
    }
    session->nSize = int32_t(session->dwEnd + 1);
    session->bLastTrackKind = drive->bLastSessionState;
}

void CCDInfo::NameFileSystem(_CD_SESSION_INFO* s)
{
    const char* name = nullptr;
    const bool iso = s->nIsoSeen, udf = s->nUdfSeen, hfs = s->nHfsSeen;
    if (iso && udf)
        name = hfs ? "HFS/UDF/ISO 9660" : "ISO 9660/UDF";
    else if (iso && hfs)
        name = "HFS/ISO 9660";
    else if (udf)
        name = "UDF";
    else if (hfs)
        name = "HFS";
    else if (!iso)
        name = "CDFS";
    else if (s->dwPrimaryCount && !s->dwSupplementaryCount)
        name = "ISO 9660";
    else if (s->dwPrimaryCount)
        name = s->dwPrimaryRoot == s->dwSupplementaryRoot ? "ISO 9660:1999" : "ISO 9660+Joliet";
    else if (s->dwSupplementaryCount)
        name = "Joliet";
    if (name)
        CopyText(s->szFileSystemName, sizeof s->szFileSystemName, name);
}

void CCDInfo::ProbeSector(uint32_t sector)
{
    // Pointers on the disc may lead back to a sector being probed.
    if (m_probing.contains(sector))
        return;
    m_probing.insert(sector);
    RawReadCD(m_nDevice, sector, nullptr);
}

bool CCDInfo::RawReadCD(int descriptor, unsigned long sector, unsigned char* mode)
{
    OpticalDevice* device = OpticalDevices::Get(descriptor);
    _CD_DRIVE_RECORD* drive = m_pCurrentDrive;
    if (!device || !drive || sector > 0xFFFFFFFFul)
        return false;
    const bool dvd = drive->bMediaClass == 2 || drive->bMediaClass == 3;
    const uint32_t block = device->BlockSize();
    if (block != kRaw && block != 2048)
        return false;
    unsigned char raw[kRaw] = {};
    if (block == 2048) {
        // 2048 bytes of user data behind a header that says mode 1.
        if (!device->ReadBlocks(sector, 1, raw + 16))
            return false;
        raw[15] = 1;
    } else if (!device->ReadBlocks(sector, 1, raw)) {
        return false;
    }
    if (mode) {
        if (dvd) {
            *mode = 1;
        } else if (raw[15] == 0) {
            *mode = 0;
            CopyText(drive->szDiscType, 64, "CD-ROM");
            CopyText(drive->szModeText, 64, "Raw Mode");
        } else if (raw[15] == 2) {
            *mode = raw[18] & 0x20 ? 60 : 2;
        } else {
            *mode = 1;
        }
        return true;
    }
    if (dvd) {
        CopyText(drive->szDiscType, 64, drive->bMediaClass == 2 ? "DVD" : "BD");
        CopyText(drive->szModeText, 64, drive->bMediaClass == 2 ? "DVD Mode" : "BD Mode");
    } else if (raw[15] == 2) {
        CopyText(drive->szDiscType, 64, "CD-ROM XA");
        if (m_pCurrentSession && m_pCurrentSession->bSessionMode == 2)
            CopyText(drive->szModeText, 64, "Mode 2 Form1");
    } else if (raw[15] == 1) {
        CopyText(drive->szDiscType, 64, "CD-DA/CD-ROM");
        if (m_pCurrentSession && m_pCurrentSession->bSessionMode == 1)
            CopyText(drive->szModeText, 64, "Mode 1");
    }
    const QByteArray text(drive->szModeText);
    if (text == "Mode 1" || text == "DVD Mode" || text == "BD Mode") {
        const unsigned char offsets[5] = {16, 23, 57, 174, 56};
        std::memcpy(m_bOffsets, offsets, 5);
    } else if (text == "Mode 2 Form1") {
        const unsigned char offsets[5] = {24, 31, 65, 182, 64};
        std::memcpy(m_bOffsets, offsets, 5);
    }
    if (m_pCurrentSession)
        ProbeDescriptors(uint32_t(sector), raw);
    return true;
}

void CCDInfo::ProbeDescriptors(uint32_t sector, const unsigned char* raw)
{
    _CD_SESSION_INFO* s = m_pCurrentSession;
    _CD_DRIVE_RECORD* drive = m_pCurrentDrive;
    const unsigned char* u = raw + m_bOffsets[0];   // 2048 bytes of user data
    const QByteArray id(reinterpret_cast<const char*>(u + 1), 5);
    bool keepTerminator = false;
    if (id == "BEA01") {
        s->nUdfSeen = 1;
        s->dwBea01Sector = sector;
        if (!s->nIsoSeen && !s->szVolumeName[0])
            CopyText(s->szVolumeName, 64, "UDF");
        keepTerminator = true;
    } else if (id == "CD001") {
        s->nIsoSeen = 1;
        if (u[0] == 0 && sector == 17) {
            s->nBootRecord = 1;
            s->dwBootRecordSector = 17;
        } else if (u[0] == 255) {
            s->nTerminatorSeen = 1;
            s->dwTerminatorSector = sector;
            m_nTerminator = 1;
            keepTerminator = true;
        } else if (u[0] == 2) {
            // Descriptors beyond the slots are ignored.
            if (s->dwSupplementaryCount < kDescriptorSlots)
                s->dwSupplementarySectors[s->dwSupplementaryCount++] = sector;
        } else if (u[0] == 1) {
            if (s->dwPrimaryCount < kDescriptorSlots)
                s->dwPrimarySectors[s->dwPrimaryCount++] = sector;
        }
    } else if (id.startsWith("NSR0") && (id[4] == '2' || id[4] == '3')) {
        s->dwNsrSector = sector;
        s->bNsrVersion = uint8_t(id[4] - '0');
        keepTerminator = true;
    } else if (id == "TEA01") {
        s->dwTea01Sector = sector;
        keepTerminator = true;
    }
    if (!keepTerminator)
        m_nTerminator = 0;

    auto volumeName = [&](const unsigned char* field) {
        QByteArray name;
        for (int i = 0; i < 32; ++i)
            if (field[i])
                name += char(field[i]);
        CopyText(s->szVolumeName, 64, name.trimmed());
    };
    if (s->dwPrimaryCount == 1 && sector == s->dwProbeStart + 16) {
        volumeName(u + 40);
        s->dwPrimaryRoot = Le32(u + 158);
    }
    if (s->dwSupplementaryCount == 1 && !s->nTerminatorSeen && id == "CD001" && u[0] == 2) {
        s->dwSupplementaryRoot = Le32(u + 158);
        if (!s->dwPrimaryCount)
            volumeName(u + 40);
    }
    if (sector == s->dwProbeStart + 17 && s->nBootRecord) {
        const QByteArray system(reinterpret_cast<const char*>(u + 7), 32);
        drive->nBootable = u[0] == 0 && system.left(system.indexOf('\0')) == "EL TORITO SPECIFICATION";
    }
    if (sector == s->dwProbeStart && u[0] == 2 && u[1] == 0 && Le32(u + 12) == sector) {
        s->dwAnchorSector = sector;
        ProbeSector(Le32(u + 20));
    }
    if (sector == 15) {
        if (u[3] == 'M' && u[4] == 'S') {
            drive->dwTableSector = Le32(u + 32);
            drive->dwSecondMarker = Le32(u + 36);
            drive->nNoTableSector = drive->dwSecondMarker > 32 && drive->dwTableSector == 0;
            ProbeSector(drive->dwTableSector);
        }
        return;
    }
    if (drive->dwTableSector && sector == drive->dwTableSector && std::memcmp(u, "CSMVPSMV", 8) == 0)
        drive->nOldFileSystem = 1;
    if (sector == s->dwProbeStart + 256)
        ProbeSector(Le32(u + 20));
    if (Le32(u + 12) == sector && u[0] == 1 && u[1] == 0)
        TakeUdfVolumeName(u);
    if (sector == s->dwProbeStart)
        s->nHfsSeen = CheckForHFS(const_cast<unsigned char*>(u));
}

void CCDInfo::TakeUdfVolumeName(const unsigned char* u)
{
    _CD_SESSION_INFO* s = m_pCurrentSession;
    std::memset(s->szVolumeName, 0, sizeof s->szVolumeName);
    if (u[24] == 8) {
        const QByteArray name(reinterpret_cast<const char*>(u + 25), 30);
        CopyText(s->szVolumeName, 64, name.left(name.indexOf('\0')));
    } else if (u[24] == 16) {
        std::memcpy(s->szVolumeName, u + 26, 29);
    }
    s->nUdfSeen = 1;
}

int CCDInfo::CheckForHFS(unsigned char* u)
{
    _CD_SESSION_INFO* s = m_pCurrentSession;
    int result = 0;
    if (u[512] == 'P' && u[513] == 'M') {
        // The map's entries in this sector: the first Apple_HFS partition.
        for (int block = 2; block < 4; ++block) {
            const unsigned char* entry = u + 512 * block;
            if (entry[0] != 'P' || entry[1] != 'M' || std::memcmp(entry + 48, "Apple_HFS", 10) != 0)
                continue;
            result = 1;
            s->dwHfsPartitionStart = Be32(entry + 8);
            s->dwHfsPartitionBlocks = Be32(entry + 12);
            break;
        }
        if (!s->szVolumeName[0])
            CopyText(s->szVolumeName, 64, "HFS Disc");
    }
    // A volume with no map at the session start: the header at byte 1024.
    // Without the boot signature before it, only a header whose version and
    // allocation block size are those of a real volume is taken.
    const unsigned char* start = u + 1024;
    const bool signed55 = u[510] == 0x55 && u[511] == 0xAA;
    const uint32_t plusBlock = Be32(start + 40);
    const uint32_t classicBlock = Be32(start + 20);
    const bool plausible = (start[0] == 'H' && ((start[1] == '+' && start[3] == 4) || (start[1] == 'X' && start[3] == 5))
                            && plusBlock >= 512 && plusBlock % 512 == 0)
                           || (start[0] == 'B' && start[1] == 'D' && classicBlock >= 512 && classicBlock % 512 == 0);
    if (signed55 || (!result && plausible)) {
        const unsigned char* header = start;
        if ((header[0] == 'H' && (header[1] == '+' || header[1] == 'X'))) {
            if (!s->szVolumeName[0])
                CopyText(s->szVolumeName, 64, "HFS Disc");
            s->dwHfsPartitionStart = 0;
            result = 1;
        } else if (header[0] == 'B' && header[1] == 'D') {
            if (!s->szVolumeName[0]) {
                const int length = std::min<int>(header[36], 27);   // a Pascal string of at most 27
                CopyText(s->szVolumeName, 64, QByteArray(reinterpret_cast<const char*>(header + 37), length));
            }
            s->dwHfsPartitionStart = 0;
            result = 1;
        }
    }
    return result;
}

int CCDInfo::CheckMediaType(int descriptor)
{
    OpticalDevice* device = OpticalDevices::Get(descriptor);
    if (!device)
        return 2;
    const uint32_t block = device->BlockSize();
    QByteArray buffer(int(block), '\0');
    auto* data = reinterpret_cast<uint8_t*>(buffer.data());
    for (uint32_t sector = 0; sector < 50; ++sector) {
        if (!device->ReadBlocks(sector, 1, data))
            continue;
        for (int i = 0; i < 16; ++i)
            if (data[i])
                return 1;
        return 2;
    }
    return 2;
}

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
    m_pFragmentTail = nullptr;
    m_pCurrentDrive = m_pSelectedDrive = nullptr;
    m_pCurrentSession = nullptr;
    m_pDiscInfoTail = m_pTocTail = nullptr;
    // The drives are read again from scratch: so is the mount table.
    m_mountedPaths.clear();
    m_mountsRead = false;
}

bool CCDInfo::AddFragment(uint64_t key, uint64_t total, const std::vector<std::pair<uint64_t, uint64_t>>& pieces)
{
    auto* fragment = static_cast<_CD_FRAGMENT_RECORD*>(std::calloc(1, sizeof(_CD_FRAGMENT_RECORD)));
    if (!fragment)
        return false;
    const size_t count = pieces.size();
    fragment->qwKey = key;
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
