#pragma once

#include <cstddef>
#include <cstdint>

// One directory entry set of an exFAT directory: a file entry with its stream
// extension and file-name entries, parsed from a directory's bytes.
struct ExFatEntrySet
{
    bool deleted = false;          // the file entry is 0x05
    uint8_t attributes = 0;        // low byte of the file attributes (0x10 folder)
    uint32_t createStamp = 0;      // raw timestamps: date high 16 bits, time low 16 bits
    uint32_t modifyStamp = 0;
    uint16_t createExtra = 0;      // 10 ms increment (low byte) and UTC offset byte (high byte)
    uint16_t modifyExtra = 0;
    bool hasStream = false;
    uint8_t streamFlags = 0;       // 3: contiguous data (no FAT chain)
    uint8_t nameLength = 0;        // characters, from the stream extension
    uint64_t validLength = 0;
    uint64_t dataLength = 0;
    uint32_t firstCluster = 0;
    char16_t name[256] = {};       // zero-terminated, at most 255 units
    unsigned int nameUnits = 0;
    size_t end = 0;                // where the walk goes on

    bool Contiguous() const { return streamFlags == 3; }
};

namespace exfat {

constexpr size_t kEntryBytes = 32;
constexpr uint8_t kFolderAttribute = 0x10;
// A folder is read up to 65,536 entries.
constexpr unsigned long long kLargestFolderBytes = 65536 * kEntryBytes;

// Entry types as the walks take them; bit 7 clear marks a deleted entry.
constexpr uint8_t kFileEntry = 0x85;
constexpr uint8_t kDeletedFileEntry = 0x05;
constexpr uint8_t kStreamEntry = 0xC0;
constexpr uint8_t kDeletedStreamEntry = 0x40;
constexpr uint8_t kNameEntry = 0xC1;
constexpr uint8_t kDeletedNameEntry = 0x41;
constexpr uint8_t kBitmapEntry = 0x81;
constexpr uint8_t kUpcaseEntry = 0x82;
constexpr uint8_t kLabelEntry = 0x83;

// Parses the entry set whose file entry lies at `position` of `data` (`size`
// bytes, the directory as one stream). The set ends after its secondary
// count of stream and name entries, at the first entry of another type or at
// the end of the data. False when `position` holds no file entry.
bool ParseEntrySet(const unsigned char* data, size_t size, size_t position, ExFatEntrySet& set);

// The set whose file entry lies at `position` of `data` (`size` bytes) has
// a stream extension and the checksum its file entry records, over as many
// entries as it counts. A deleted set is summed as it was written, in use.
bool SetChecksumHolds(const unsigned char* data, size_t size, size_t position);

}  // namespace exfat
