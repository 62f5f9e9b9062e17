#include "recovery/filesystems/common/ExFatEntrySet.h"

#include "recovery/DiskManager/ByteOrder.h"

namespace exfat {

namespace {

constexpr unsigned int kMaxNameUnits = 255;

// Secondary entries have bit 6 of their type set, in use or not.
bool IsSecondary(unsigned char type)
{
    return (type & 0x40) != 0;
}

// Appends the units of one name entry while the name asks for more; a zero
// unit ends the name.
void TakeNameEntry(const unsigned char* e, ExFatEntrySet& set, unsigned int& nameLeft)
{
    for (int i = 0; i < 15 && nameLeft > 0 && set.nameUnits < kMaxNameUnits; ++i, --nameLeft) {
        const auto unit = static_cast<char16_t>(LoadLE16(e + 2 + 2 * i));
        if (unit == 0) {
            nameLeft = 0;
            break;
        }
        set.name[set.nameUnits++] = unit;
    }
}

}  // namespace

bool ParseEntrySet(const unsigned char* data, size_t size, size_t position, ExFatEntrySet& set)
{
    set = ExFatEntrySet{};
    if (position + kEntryBytes > size)
        return false;
    const unsigned char* file = data + position;
    if (file[0] != kFileEntry && file[0] != kDeletedFileEntry)
        return false;
    set.deleted = file[0] == kDeletedFileEntry;
    set.attributes = file[4];
    set.createStamp = LoadLE32(file + 8);
    set.modifyStamp = LoadLE32(file + 12);
    set.createExtra = static_cast<uint16_t>(file[20] | (file[22] << 8));
    set.modifyExtra = static_cast<uint16_t>(file[21] | (file[23] << 8));
    // A count of 0 is counted down as a byte: the set then runs until another
    // entry type or the end, which is still at most 256 entries.
    auto remaining = static_cast<uint8_t>(file[1]);
    unsigned int nameLeft = 0;
    size_t p = position + kEntryBytes;
    while (p + kEntryBytes <= size) {
        const unsigned char* e = data + p;
        if (e[0] == kStreamEntry || e[0] == kDeletedStreamEntry) {
            set.hasStream = true;
            set.streamFlags = e[1];
            set.nameLength = e[3];
            // A length of 0 cannot be the file's: the name entries then
            // hold the name up to its first zero unit.
            nameLeft = e[3] ? e[3] : kMaxNameUnits;
            set.validLength = LoadLE64(e + 8);
            set.firstCluster = LoadLE32(e + 20);
            set.dataLength = LoadLE64(e + 24);
        } else if (e[0] == kNameEntry || e[0] == kDeletedNameEntry) {
            TakeNameEntry(e, set, nameLeft);
        } else if (!IsSecondary(e[0])) {
            break;   // a primary entry, or the end of the directory
        }
        // Secondaries of other types (vendor extensions, types of later
        // versions) belong to the set and are passed over.
        p += kEntryBytes;
        if (--remaining == 0)
            break;
    }
    // A count too small for the name: the name entries that follow still
    // spell it, as far as its length asks.
    const unsigned char ownName = set.deleted ? kDeletedNameEntry : kNameEntry;
    while (remaining == 0 && nameLeft > 0 && set.nameUnits < kMaxNameUnits && p + kEntryBytes <= size
           && data[p] == ownName) {
        TakeNameEntry(data + p, set, nameLeft);
        p += kEntryBytes;
    }
    set.name[set.nameUnits] = 0;
    set.end = p;
    return true;
}

bool SetChecksumHolds(const unsigned char* data, size_t size, size_t position)
{
    if (position + kEntryBytes > size)
        return false;
    const unsigned char* file = data + position;
    const size_t bytes = kEntryBytes * (size_t{file[1]} + 1);
    if (file[1] < 1 || bytes > size - position || (file[0] | 0x80) != kFileEntry
        || (file[kEntryBytes] | 0x80) != kStreamEntry)
        return false;
    uint16_t sum = 0;
    for (size_t i = 0; i < bytes; ++i) {
        if (i == 2 || i == 3)
            continue;   // the checksum itself
        const unsigned char b = i % kEntryBytes == 0 ? static_cast<unsigned char>(file[i] | 0x80) : file[i];
        sum = static_cast<uint16_t>(((sum & 1) ? 0x8000 : 0) + (sum >> 1) + b);
    }
    return sum == LoadLE16(file + 2);
}

}  // namespace exfat
