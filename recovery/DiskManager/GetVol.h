#pragma once

#include "recovery/DiskManager/tagDriveInfo.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVector>

struct tagFoundVolume;

// The volume enumeration of one drive-list build. It collects the volume
// records of every disk in its own list, which is linked behind the disks of
// the drive list when all disks are done.
class GetVol : public QObject
{
    Q_OBJECT
public:
    // Prepares one enumeration: the protection and approval probes, the APFS
    // enumerator and the byte-order flag.
    GetVol();
    ~GetVol() override;

    // Adds the volumes of every block-storage disk of the drive list.
    void GetLogicalVolumes();
    // APFS volumes of the running system's disk that the diskutil routes list.
    void UpdateAPFSVolumeInDriveList();

    // The finishing passes over the linked drive list.
    int GetCorrectNames();
    void FillIdentifierIntoList();
    void ReplaceCorrectNames();
    void UpdateRecoveryEFSVolumeInDriveList();

    // Partition identifiers by partition-map kind.
    QString GetAPMVolumeIdentifier(long long sector, QString devicePath, unsigned char blockNode);
    QString GetGPTIdentifier(long long sector, QString devicePath);
    void GetMBRSectorList();
    void FillMBRIdentifier(QString devicePath);
    void ReplaceMBRIdentifier();

    // Single facts of one partition identifier.
    bool IsRecoveryHDVolume(QString identifier);
    bool IsSystemImageVolume(QString identifier);
    bool IsMounted(QString identifier);
    QString GetFileSystem(QString identifier);
    QString GetPartitionName(QString identifier);
    QString GetDeviceMediaName(QString identifier);

    bool IsT2ChipDrive(QString disk);
    // The trimmed "FileVault:" line of an APFS volume, or an empty text.
    QString GetAPFSEcryptedInfo(QString volume);

    // Lists the volumes of one whole disk from its own partition map or boot
    // sector and appends one volume record per volume to the volume list.
    void SearchVolumeStandard(void* disk);

    // The BSD name of the APFS volume whose UUID (as the APFS reader keeps it:
    // hexadecimal, each zero byte written as 11) is `uuid`, or an empty text.
    QString GetAPFSIdentifier(QString uuid);
    // The system reports hardware AES for the volume's disk.
    bool IsHardwareEncryption(QString identifier);
    bool IsAppleM1Chip();

    tagDriveInfo* pVolumeListStart = nullptr;
    tagDriveInfo* pVolumeListEnd = nullptr;
    unsigned int nVolumeIndex = 1;

signals:
    void OnLoadingFinish();

private:
    // Steps of the search, one file each.
    bool SearchApplePartitionMap(tagDriveInfo* disk);
    void IdentifyHfsVolume(const tagDriveInfo* disk, tagDriveInfo* record);
    // False when entry 0 fits neither walk, so the MBR is read instead.
    bool SearchGuidPartitionTable(tagDriveInfo* disk, const unsigned char* area, long long areaBytes);
    void SearchBootSectorVolume(tagDriveInfo* disk, const unsigned char* area, long long areaBytes);
    void TakeBackupBootSector(const tagDriveInfo* disk, QVector<unsigned char>& area, long long& areaBytes);
    void AddWholeDiskVolume(tagDriveInfo* disk);
    // The disk offered whole (no table names a volume on it), and beside it
    // the APFS container that lies where its first partition began.
    void AddWholeDiskOffer(tagDriveInfo* disk);
    // An APFS container from sector `start` to the disk's end; its volumes
    // are listed from its superblock.
    void AddApfsContainerAt(tagDriveInfo* disk, uint64_t start);
    void ConvertFoundVolumes(tagDriveInfo* disk);
    void AddApfsContainerVolumes(tagDriveInfo* disk, const tagFoundVolume* container);
    // The same for a disk image: every volume is named by its own entry and
    // takes the image's encryption kind; nothing of the machine's disks applies.
    void AddImageApfsVolumes(tagDriveInfo* image, const tagFoundVolume* container);

    // A zero-filled volume record of `disk` with the fields every volume
    // record takes, appended to the volume list; null when memory is short.
    tagDriveInfo* NewVolumeRecord(const tagDriveInfo* disk);
};

// Helpers of the search shared by its steps.
unsigned int SectorUnit(const tagDriveInfo* disk);
QString DevicePathOf(const tagDriveInfo* disk);
// Writes a UTF-16 name into +0 (cleared first) with its byte length.
void SetVolumeName(tagDriveInfo* record, const QString& name);
// +256 takes a copy of +0.
void CopyNameToDisplayName(tagDriveInfo* record);
void SetFileSystemName(tagDriveInfo* record, const char* name);
void SetSizeText(tagDriveInfo* record);
