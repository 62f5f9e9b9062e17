#pragma once

#include <cstdint>

// Segment records of the JPEG segment walk: one per recorded marker, in
// singly linked lists whose heads and tails live in the application object.
// In-memory only; the field order is the record's own.

#pragma pack(push, 1)
struct tagMainList
{
    unsigned char wMarker[2];     // marker bytes as they stand in the file
    uint16_t wLength;             // length field; 0 when it runs past the file's end
    int64_t llPosition;           // marker offset + 2
    int32_t alImagePos[1024];     // SOI offsets of the images the record's scan found
    int32_t alImageLen[1024];     // their lengths, SOI to EOI inclusive
    uint16_t wApp1Markers;
    uint16_t wApp2Markers;
    uint16_t wApp13Markers;
    uint16_t wSOIMarkers;
    uint16_t wSOIScanned;
    unsigned char* pScratch;      // 71-byte block owned by the record
    tagMainList* pNext;
};

// The same fields for the segments of the one image that the damaged-mode
// image writer is rebuilding.
struct tagMainListRaw
{
    unsigned char wMarker[2];
    uint16_t wLength;
    int64_t llPosition;
    int32_t alImagePos[1024];
    int32_t alImageLen[1024];
    uint16_t wApp1Markers;
    uint16_t wApp2Markers;
    uint16_t wApp13Markers;
    uint16_t wSOIMarkers;
    uint16_t wSOIScanned;
    unsigned char* pScratch;
    tagMainListRaw* pNext;
};
#pragma pack(pop)

// One invalid marker inside the scan data: its distance from the SOS marker.
struct tagStrayByte
{
    int64_t llDistance;
    tagStrayByte* pNext;
};

// Slots per record for embedded images.
constexpr int kImageSlots = 1024;

// The marker of a record as one big-endian word (0xFFD8 is SOI).
template <typename Record>
inline unsigned MarkerWord(const Record* record)
{
    return (unsigned(record->wMarker[0]) << 8) | record->wMarker[1];
}
