#pragma once

#include <cstdint>

// Low-level reading of one FILE record held in memory. Every access is
// bounded by the record's limit: the smaller of its buffer and its used size.
namespace NtfsRecord {

// "FILE" followed by '0' (NTFS 3.x) or '*' (older records).
bool IsFileRecord(const uint8_t* record);

// Repairs the last two bytes of every 512-byte stride from the record's
// update-sequence array. A stride whose end holds neither the sequence number
// nor its saved bytes marks the record torn: false. Repeated calls on the
// same buffer are harmless.
bool Fixup(uint8_t* record, uint32_t recordBytes);
// The same repair for a block of any kind that carries an update-sequence
// array at the same place (index blocks, "INDX").
bool FixupStrides(uint8_t* block, uint32_t blockBytes);

// The record's own number as NTFS 3.1 records keep it (at 0x2C, behind
// which their update-sequence array starts); `fallback` for older records,
// which keep none.
constexpr uint32_t kUnknownNumber = 0xFFFFFFFFu;
uint32_t OwnNumber(const uint8_t* record, uint32_t fallback = kUnknownNumber);

// Whether the record numbered `number` holds attributes of the file whose
// base record is numbered `base`: it is that base record, or an extension
// record whose base reference (at 0x20) names it. An attribute list may
// still name a record that another file has taken over since. Any record
// passes for a base of unknown number.
bool BelongsTo(const uint8_t* record, uint32_t number, uint32_t base);

// Bytes of a FILE record as its own update-sequence array gives them
// (1024, 2048 or 4096); 0 when the array gives none of these.
uint32_t RecordBytesOf(const uint8_t* record);

// Bytes of the record an attribute walk may reach: its used size when that
// is sound, else `recordBytes`.
uint32_t Limit(const uint8_t* record, uint32_t recordBytes);

struct Attribute
{
    uint32_t pos = 0;
    uint32_t type = 0;
    uint32_t length = 0;
    bool resident = false;
};

// Walks a record's attributes from its first one; at most 29 are examined,
// and an attribute shorter than its header or reaching past the limit ends
// the walk.
class AttributeWalker
{
public:
    AttributeWalker(const uint8_t* record, uint32_t limit);
    // The next attribute; false at the end marker or a malformed attribute.
    bool Next(Attribute& attribute);
    // True when the last Next() stopped at the end marker.
    bool AtEnd() const { return m_atEnd; }
    // Peek at the attribute after `attribute` without moving.
    bool Following(const Attribute& attribute, Attribute& next) const;

private:
    bool At(uint32_t pos, Attribute& attribute) const;
    const uint8_t* m_record;
    uint32_t m_limit;
    uint32_t m_pos;
    int m_count = 0;
    bool m_atEnd = false;
};

// Content of a resident attribute inside the record; null when it does not fit.
const uint8_t* ResidentContent(const uint8_t* record, uint32_t limit, const Attribute& attribute,
                               uint32_t* length);

constexpr int kMaxAttributes = 29;

// One data run: length in clusters, offset field as stored and its width (0 sparse).
struct Run
{
    uint32_t length = 0;
    uint32_t field = 0;
    uint8_t width = 0;
};

// Decodes the run header at `pos` into `run` and the position of the next
// header; false when the header is malformed (length width outside 1 to 4,
// offset width above 4, length 0) or its fields reach past `limit`.
bool RunAt(const uint8_t* record, uint32_t limit, uint32_t pos, Run& run, uint32_t& next);

}  // namespace NtfsRecord
