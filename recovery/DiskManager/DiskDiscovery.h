#pragma once

#include <QString>

#include <cstdint>

struct DiskFact;

// Block size in bytes of the disk examined last.
extern uint32_t SectorSize;

// Throws the old drive list away and lists every whole disk a user may
// recover from, after rebuilding the APFS, model/serial and CoreStorage side
// lists. Runs only inside a drive-list build.
void GetDisk();
// Rebuilds the model/serial list from the system's disk registry.
void GetSerialNumberInfo();

// 0 other, 1 block storage, 2 CD medium, 4 DVD medium; 0 for no medium.
unsigned int GetDiskType(const DiskFact* medium);
// Block size from the disk tool; 512 for no path or no readable answer.
unsigned int GetSectorSize(const char* path);

// Disks that must not be listed; each takes "/dev/r" + BSD name.
bool IsSystemImageVolume(QString path);
bool DiskForOSUseOnly(QString path);
bool RecoveryRAMDisk(QString path);

// The APFS and CoreStorage side lists, rebuilt from the disk tool.
void GetAPFSDriveList();
void GetEFSDriveList();
