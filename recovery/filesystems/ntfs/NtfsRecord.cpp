/*
 * Decodes FILE records in memory without trusting the numbers they contain. A caller repairs a
 * record with Fixup first, gets its usable size from Limit, and passes that to AttributeWalker,
 * ResidentContent and RunAt, which check positions against it before reading. Failure is reported
 * by false or null, and nothing is allocated: returned pointers lead into the caller's buffer.
 */
#include "recovery/filesystems/ntfs/NtfsRecord.h"

#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/filesystems/common/NtfsRecordSize.h"

#include <cstring>

namespace NtfsRecord {

namespace {
constexpr uint32_t kStride = 512;
constexpr uint32_t kHeaderBytes = 24;   // attribute header common to both forms
}

bool IsFileRecord(const uint8_t* record)
{
    // The fifth byte is also the low byte of the update-sequence array's offset: '0' is 0x30 and
    // '*' is 0x2A.
    return record && std::memcmp(record, "FILE", 4) == 0 && (record[4] == '0' || record[4] == '*');
}

bool Fixup(uint8_t* record, uint32_t recordBytes)
{
    // The signature is tested first, so a buffer that holds no FILE record is left untouched.
    return IsFileRecord(record) && FixupStrides(record, recordBytes);
}

uint32_t OwnNumber(const uint8_t* record, uint32_t fallback)
{
    // An array starting at 0x30 leaves the four bytes at 0x2C for the number. One starting at 0x2A
    // covers them itself, so they must not be read as a number.
    return LoadLE16(record + 4) >= 0x30 ? LoadLE32(record + 0x2C) : fallback;
}

bool BelongsTo(const uint8_t* record, uint32_t number, uint32_t base)
{
    if (base == kUnknownNumber || number == base)
        return true;
    // The base reference: the record number in its low 48 bits, the base
    // record's sequence number above them (which changes when a deleted
    // file's record is freed, so it is not compared).
    const uint64_t reference = LoadLE64(record + 0x20) & 0xFFFFFFFFFFFFull;
    // Extension records name their base here. A base record holds 0 in this field, so the base
    // itself is recognised by its number above.
    return reference == base;
}

uint32_t RecordBytesOf(const uint8_t* record)
{
    return NtfsRecordBytesOf(record);
}

bool FixupStrides(uint8_t* record, uint32_t recordBytes)
{
    if (recordBytes < kStride)
        return false;
    const uint32_t arrayPos = LoadLE16(record + 4);
    const uint32_t entries = LoadLE16(record + 6);
    // The array needs the sequence number and at least one saved pair, and must lie within the
    // first stride. A 1024-byte record has 3 entries: at 0x30 they end at byte 54.
    if (entries < 2 || arrayPos < 8 || arrayPos + 2 * entries > kStride)
        return false;
    const uint32_t strides = entries - 1;
    if (strides * kStride > recordBytes)
        return false;
    const uint8_t* sequence = record + arrayPos;
    // For 1024 bytes the pairs at 510 and 1022 are handled. A pair equal to the sequence number is
    // replaced by its saved bytes; one that already holds them was repaired before. When a later
    // stride proves torn, the earlier ones stay repaired.
    for (uint32_t k = 1; k <= strides; ++k) {
        uint8_t* end = record + k * kStride - 2;
        const uint8_t* saved = sequence + 2 * k;
        if (std::memcmp(end, sequence, 2) == 0)
            std::memcpy(end, saved, 2);
        else if (std::memcmp(end, saved, 2) != 0)
            return false;
    }
    return true;
}

uint32_t Limit(const uint8_t* record, uint32_t recordBytes)
{
    const uint32_t used = LoadLE32(record + 24);
    const uint32_t first = LoadLE16(record + 20);
    // A used size that ends before the first attribute or beyond the buffer is ignored. With the
    // first attribute at 56 in a 1024-byte record, 416 is taken, while 0 or 5000 gives 1024.
    if (used > first && used <= recordBytes)
        return used;
    return recordBytes;
}

AttributeWalker::AttributeWalker(const uint8_t* record, uint32_t limit)
    : m_record(record), m_limit(limit), m_pos(LoadLE16(record + 20))
{
}

bool AttributeWalker::At(uint32_t pos, Attribute& attribute) const
{
    // Attributes start on 8-byte boundaries. Only 8 bytes are required here, because the end
    // marker is shorter than a full attribute header.
    if (pos < kHeaderBytes || pos % 8 != 0 || pos + 8 > m_limit)
        return false;
    attribute.pos = pos;
    attribute.type = LoadLE32(m_record + pos);
    // The end marker is a success with length 0; its other fields have no meaning, so `resident`
    // is not set.
    if (attribute.type == 0xFFFFFFFF) {
        attribute.length = 0;
        return true;
    }
    attribute.length = LoadLE32(m_record + pos + 4);
    // Compared by subtraction, which cannot wrap since pos is below the limit. The minimum length
    // also guarantees that a walk moves forward.
    if (attribute.length < kHeaderBytes || attribute.length > m_limit - pos)
        return false;
    attribute.resident = m_record[pos + 8] == 0;
    return true;
}

bool AttributeWalker::Next(Attribute& attribute)
{
    // The cap ends a walk without setting m_atEnd, as a malformed attribute does, so AtEnd tells a
    // complete walk from a broken one.
    if (m_atEnd || m_count >= kMaxAttributes)
        return false;
    ++m_count;
    if (!At(m_pos, attribute))
        return false;
    if (attribute.type == 0xFFFFFFFF) {
        m_atEnd = true;
        return false;
    }
    m_pos += attribute.length;
    return true;
}

bool AttributeWalker::Following(const Attribute& attribute, Attribute& next) const
{
    return At(attribute.pos + attribute.length, next) && next.type != 0xFFFFFFFF;
}

const uint8_t* ResidentContent(const uint8_t* record, uint32_t limit, const Attribute& attribute, uint32_t* length)
{
    if (!attribute.resident)
        return nullptr;
    const uint32_t size = LoadLE32(record + attribute.pos + 16);
    const uint32_t offset = LoadLE16(record + attribute.pos + 20);
    // The offset is checked before it is subtracted, so the difference cannot wrap. An attribute
    // of 96 bytes with its content at 24 may hold at most 72.
    if (offset < kHeaderBytes || offset > attribute.length || size > attribute.length - offset
        || attribute.pos + attribute.length > limit)
        return nullptr;
    // Written only on success, so a caller's starting value survives a null result.
    if (length)
        *length = size;
    return record + attribute.pos + offset;
}

bool RunAt(const uint8_t* record, uint32_t limit, uint32_t pos, Run& run, uint32_t& next)
{
    if (pos >= limit)
        return false;
    const uint8_t header = record[pos];
    // The low four bits give the bytes of the length, the high four those of the offset. The bytes
    // 21 18 34 56 (hex) mean length 0x18, offset field 0x5634, next header 4 bytes on. A header of
    // 0, which ends a run list, fails here.
    const uint8_t lengthWidth = header & 0x0F;
    run.width = header >> 4;
    if (lengthWidth < 1 || lengthWidth > 4 || run.width > 4 || pos + 1u + lengthWidth + run.width > limit)
        return false;
    run.length = 0;
    for (uint8_t i = 0; i < lengthWidth; ++i)
        run.length |= static_cast<uint32_t>(record[pos + 1 + i]) << (8 * i);
    // Kept without sign extension. The offset is a signed difference, so whoever uses it needs the
    // width to extend it.
    run.field = 0;
    for (uint8_t i = 0; i < run.width; ++i)
        run.field |= static_cast<uint32_t>(record[pos + 1 + lengthWidth + i]) << (8 * i);
    next = pos + 1 + lengthWidth + run.width;
    return run.length != 0;
}

}  // namespace NtfsRecord
