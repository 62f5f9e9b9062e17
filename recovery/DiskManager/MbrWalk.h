#pragma once

#include <QChar>

#include <cstdint>

// Walk state of ReturnLogicalDrivesInfo, shared by its recursion. The caller
// sets the first three to 0 and DriveCounter to 1, then walks from sector 0.
extern uint64_t dwSectorNo;            // boot record being read
extern uint64_t dwFirstExtendedOffset; // start of the outermost extended partition
extern unsigned char myExtended;       // nesting depth
extern uint32_t DriveCounter;          // number in the next volume's name

// Reads the boot record at `sector` and appends a found volume for each FAT,
// NTFS, exFAT or HFS+ entry, following extended boot records. True when any
// entry was recognised or followed.
bool ReturnLogicalDrivesInfo(unsigned int multiplier, QChar* path, unsigned long sector);

// Longest chain of extended boot records followed.
constexpr int kMaxExtendedDepth = 128;
