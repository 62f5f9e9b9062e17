/*
 * Decodes one file's directory entries, a file entry with the stream and name entries behind it,
 * into an ExFatEntrySet. The caller passes the whole directory with a position and goes on from
 * set.end. No checksum is tested here, so a damaged set is decoded as far as its entry types carry
 * on.
 */
#include "recovery/filesystems/exfat/ExFatEntrySet.h"

#include "recovery/DiskManager/ByteOrder.h"

namespace exfat {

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
    // Low byte: the 10 ms increment. High byte: the UTC offset. The two stamps interleave,
    // creation in bytes 20 and 22, modification in 21 and 23.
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
            nameLeft = e[3];
            set.validLength = LoadLE64(e + 8);
            set.firstCluster = LoadLE32(e + 20);
            set.dataLength = LoadLE64(e + 24);
        } else if (e[0] == kNameEntry || e[0] == kDeletedNameEntry) {
            // A name entry holds 15 units: a name of 20 takes 15 from the first and 5 from the
            // second. Before a stream entry nameLeft is 0, so nothing is taken.
            for (int i = 0; i < 15 && nameLeft > 0 && set.nameUnits < 255; ++i, --nameLeft)
                set.name[set.nameUnits++] = static_cast<char16_t>(LoadLE16(e + 2 + 2 * i));
        } else {
            break;
        }
        p += kEntryBytes;
        if (--remaining == 0)
            break;
    }
    // The name ends at its first zero unit.
    for (unsigned int i = 0; i < set.nameUnits; ++i)
        if (set.name[i] == 0) {
            set.nameUnits = i;
            break;
        }
    set.name[set.nameUnits] = 0;
    set.end = p;
    return true;
}

}  // namespace exfat
