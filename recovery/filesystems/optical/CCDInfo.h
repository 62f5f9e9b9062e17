#pragma once

#include "recovery/filesystems/optical/OpticalRecords.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <vector>

class OpticalDevice;

// The optical drives of the machine (and the optical images of the image
// folder) that hold a medium, with what their discs hold: a chain of drive
// records, each with its sessions and tracks. Every drive-list build makes a
// new object; the records live until CleanUP or the object's end.
class CCDInfo
{
public:
    CCDInfo();
    ~CCDInfo();
    CCDInfo(const CCDInfo&) = delete;
    CCDInfo& operator=(const CCDInfo&) = delete;

    // Examines every optical drive present now.
    void EnumCDDrivesandLetters();
    // Creates the record of one drive when it holds a medium, and fills it.
    // `devicePath` is "/dev/r" + the BSD name (or any path the device layer opens).
    void TestDevice(const QString& bsdName, const QString& devicePath);

    bool MediaExist(OpticalDevice* device);
    void ReadDiscInformation(OpticalDevice* device, const char* bsdName);
    void DiskInquiry(OpticalDevice* device);
    void ModeSense10(OpticalDevice* device);
    void GetConfiguration(OpticalDevice* device);
    void ReadDiskInformation(OpticalDevice* device);
    void ReadTOC(OpticalDevice* device, bool sessionSummary);
    void ReadTrackZoneInformation(OpticalDevice* device, _CD_SESSION_TRACK_LBA_INFO* record, unsigned int number,
                                  unsigned char type, bool raw);
    void ListMountedVolumeForSize(const char* bsdName);

    // One sector of the open device; with `mode` its mode, without it the
    // sector is probed for volume descriptors.
    bool RawReadCD(int descriptor, unsigned long sector, unsigned char* mode);
    int CheckForHFS(unsigned char* user);
    int CheckMediaType(int descriptor);
    void CleanUP();

    // The media type text of an MMC profile ("InValid" for an unknown one).
    static const char* MediaTypeOfProfile(unsigned int profile);

    _CD_SESSION_INFO* m_pCurrentSession = nullptr;
    _CD_DRIVE_RECORD* m_pDriveHead = nullptr;
    _CD_DRIVE_RECORD* m_pCurrentDrive = nullptr;
    _CD_DRIVE_RECORD* m_pSelectedDrive = nullptr;
    _CD_SESSION_TRACK_LBA_INFO* m_pDiscInfoTail = nullptr;
    _CD_SESSION_TRACK_LBA_INFO* m_pTocTail = nullptr;
    // Files of a disc in several pieces, by the place of their first byte:
    // the pieces (place of their first byte, counted in bytes from the
    // disc's first sector, and their bytes) a save reads in turn. A block
    // smaller than a sector lets a piece start inside one. False when no
    // memory or no piece.
    bool AddFragment(uint64_t total, const std::vector<std::pair<uint64_t, uint64_t>>& pieces);
    _CD_FRAGMENT_RECORD* m_pFragmentHead = nullptr;
    _CD_FRAGMENT_RECORD* m_pFragmentTail = nullptr;
    int m_nDevice = 0;
    unsigned char m_bNextDriveId = 0;
    unsigned char m_bDataDriveCount = 0;
    unsigned char m_bOffsets[5] = {16, 23, 57, 174, 56};
    unsigned char m_bSessionClamp = 0;
    int m_nTocTrackCount = 0;
    int m_nTerminator = 0;
    int m_nSizeFromTrack = 0;

private:
    int Query(OpticalDevice* device, uint8_t* cdb, uint8_t* buffer, uint32_t size);
    void TrackRule(OpticalDevice* device, _CD_SESSION_TRACK_LBA_INFO* record, bool last);
    unsigned char FirstSectorMode(uint32_t start, unsigned char preset);
    void BuildDataSessions();
    void BuildAudioSession();
    void ProbeSector(uint32_t sector);
    void ProbeDescriptors(uint32_t sector, const unsigned char* raw);
    void ProbeUdfBlocks(_CD_SESSION_INFO* session);
    // The volume identifier of a UDF primary volume descriptor, as the session's name.
    void TakeUdfVolumeName(const unsigned char* descriptor);
    void NameFileSystem(_CD_SESSION_INFO* session);
    unsigned char VolumeKindFromToc(OpticalDevice* device);

    // A mounted file system whose source is a path: its line of the mount
    // table (from 1), its mount point and the source resolved.
    struct MountedPath
    {
        uint32_t line = 0;
        QByteArray mountPoint;
        QString source;
    };
    // The mount table as this object first needed it: a drive-list build
    // asks it for every drive, and reads it once.
    const std::vector<MountedPath>& MountedPaths();

    QSet<uint32_t> m_probing;    // sectors probed in the current session
    std::vector<MountedPath> m_mountedPaths;
    bool m_mountsRead = false;
};
