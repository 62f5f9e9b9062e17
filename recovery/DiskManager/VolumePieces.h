#pragma once

#include <QString>

#include <vector>

struct tagDriveInfo;

// A volume met inside a file of another volume (a disk image kept as a
// file) lies where that file's pieces lie, not in one run from its first
// sector. While such a volume is the current drive, the read family reads
// its sectors through its pieces; what no piece holds reads as unreadable.

// One piece, in bytes: `bytes` of the volume from `volumeByte` on lie at
// `diskByte` of the disk.
struct VolumePiece
{
    unsigned long long volumeByte = 0;
    unsigned long long diskByte = 0;
    unsigned long long bytes = 0;
};

// The pieces of the volume of the disk at `devicePath` that starts at byte
// `startByte` and spans `volumeBytes`; they replace any it had.
void SetVolumePieces(const QString& devicePath, unsigned long long startByte, unsigned long long volumeBytes,
                     std::vector<VolumePiece> pieces);
// Drops the pieces of every volume of that disk.
void ForgetVolumePieces(const QString& devicePath);
// Whether `volume` is read through pieces: those set for it, or none at all
// where it is marked as lying in pieces (bInPiecedFile) but they are not
// known (a scan reopened without the search that found them).
bool ReadInPieces(const tagDriveInfo* volume);

// One run of a read: `bytes` at `diskByte`, or none of the disk (`placed`
// false) where no piece holds them.
struct PieceRun
{
    unsigned long long diskByte = 0;
    unsigned int bytes = 0;
    bool placed = true;
};
// The runs a read of `size` bytes at `offset` of `path` takes while the
// current drive is read through pieces; empty when it reads as asked. Of a
// volume marked as in pieces whose pieces are not known, nothing is placed:
// its sectors read as unreadable, never as the sectors behind its start.
std::vector<PieceRun> RunsOfRead(const QString& path, unsigned long long offset, unsigned int size);
