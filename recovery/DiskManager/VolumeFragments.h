#pragma once

#include <QString>

#include <vector>

struct tagDriveInfo;

// A volume met inside a file of another volume (a disk image kept as a
// file) lies where that file's fragments lie, not in one run from its first
// sector. While the record of such a volume is the current drive, the read
// family reads its sectors through its fragments; what no fragment holds reads as
// unreadable. Records are told apart by their address alone, so that a read
// never looks into a record the drive list may have let go: every record
// given here is forgotten before it is freed.

// One fragment, in bytes: `bytes` of the volume from `volumeByte` on lie at
// `diskByte` of the disk; of a sparse stretch of the file (`zeros`), none of
// the disk: they read as the zeros the file holds there.
struct VolumeFragment
{
    unsigned long long volumeByte = 0;
    unsigned long long diskByte = 0;
    unsigned long long bytes = 0;
    bool zeros = false;
};

// The fragments of the volume of `record` (its device path, start and sector
// count), replacing any it had. No fragments: none of it can be placed (a
// volume known to lie in fragments that are not known), and none is read.
void SetVolumeFragments(const tagDriveInfo* record, std::vector<VolumeFragment> fragments);
// A copy of a volume's record (a reopened scan's) is read as the volume of
// the same device path, start and size is; one marked as lying in fragments
// (bInFragmentedFile) whose fragments are not known reads nothing.
void TakeVolumeFragmentsFor(const tagDriveInfo* copy);
// Before a record is freed or reused.
void ForgetVolumeRecord(const tagDriveInfo* record);
// Before the volume of `record` is placed anew on its disk: what was known of
// where that volume lies (the same device path, start and size), under this
// record or any other, is dropped, for the disk under that path may be
// another one now.
void ForgetVolumePlacing(const tagDriveInfo* record);
// Whether `record` is read through fragments.
bool ReadInFragments(const tagDriveInfo* record);

// One run of a read: `bytes` at `diskByte`, or none of the disk (`placed`
// false) where no fragment holds them, or zeros where a sparse one does.
struct FragmentRun
{
    unsigned long long diskByte = 0;
    unsigned int bytes = 0;
    bool placed = true;
    bool zeros = false;
};
// The runs a read of `size` bytes at byte `offset` of `path` takes while the
// current drive is read through fragments; empty when it reads as asked.
std::vector<FragmentRun> RunsOfRead(const QString& path, unsigned long long offset, unsigned int size);
