// The segment walks: they read a damaged photo marker by marker and record
// its header segments, its embedded images and the stray bytes of its scan.

#include "photorepair/engine/jpg_repair.h"

#include "photorepair/engine/JpegMarkers.h"
#include "photorepair/engine/JpegRead.h"
#include "photorepair/shell/ZuderazTalwickApp.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

using namespace JpegMarker;

namespace {
// Bytes read at the start of each recorded segment and the size of a record's scratch buffer.
// Append uses only the first four: the marker and the two bytes after it.
constexpr unsigned kSegmentHead = 71;
// Largest DHT length field MainLoop accepts; a greater one clears m_bHuffmanOk, and Append then
// leaves the segment out of m_DhtCount.
constexpr unsigned kDhtLimit = 418;
} // namespace

bool jpg_repair::Stopped() const
{
    return m_app.bStopFlag != 0;
}

bool jpg_repair::ReadDataFromCurrentOffset(FILE* file, long long offset, unsigned char* buffer,
                                           unsigned length)
{
    JpegRead::At(file, offset, buffer, length);
    return true;
}

// Measures by seeking, so the caller's read position is lost: the file is left at offset 0. A null
// file or a failed ftello gives 0.
long long jpg_repair::GetFileSize(FILE* file)
{
    if (!file)
        return 0;
    fseeko(file, 0, SEEK_END);
    const long long size = ftello(file);
    fseeko(file, 0, SEEK_SET);
    return size < 0 ? 0 : size;
}

// Photo and Thumb walks share the main list; only the Raw walk has its own. A call does not
// guarantee a record, since AddList and AddListRaw may turn it down.
void jpg_repair::Record(FILE* file, long long offset, Walk walk)
{
    unsigned char head[kSegmentHead];
    JpegRead::At(file, offset, head, kSegmentHead);
    if (walk == Walk::Raw)
        AddListRaw(&m_app.m_RawListHead, &m_app.m_RawListTail, head, head, offset);
    else
        AddList(&m_app.m_MainListHead, &m_app.m_MainListTail, head, head, offset);
}

// Appends at the tail, so the list keeps the order in which the scan met the bytes. `distance`
// counts from the SOS marker, not from the start of the file.
void jpg_repair::AddStrayByte(long long distance)
{
    auto* node = new tagStrayByte{distance, nullptr};
    if (!m_app.m_NodeListHead)
        m_app.m_NodeListHead = node;
    else
        m_app.m_NodeListTail->pNext = node;
    m_app.m_NodeListTail = node;
}

void jpg_repair::EmptyStrayBytes()
{
    while (m_app.m_NodeListHead) {
        tagStrayByte* next = m_app.m_NodeListHead->pNext;
        delete m_app.m_NodeListHead;
        m_app.m_NodeListHead = next;
    }
    m_app.m_NodeListTail = nullptr;
}

// Counts openings and closings together, so a complete image adds 2. Nesting is not tracked: in a
// photo with one thumbnail the photo's SOI counts 1, the thumbnail's SOI is passed over, its EOI
// makes 2, and the photo's own EOI finds nothing open. Without an SOI at `start` the result is 0.
int jpg_repair::CountImageStarts(FILE* file, long long start)
{
    const long long size = m_app.m_CurrentFileSize;
    if (Stopped() || start >= size || JpegRead::Word(file, start) != SOI)
        return 0;
    int count = 0;
    bool inside = false;
    long long p = start;
    while (p < size && !Stopped()) {
        const unsigned w = JpegRead::Word(file, p);
        if (w == SOI && !inside && IsImageStartFollower(JpegRead::Word(file, p + 2))) {
            ++count;
            inside = true;
            p += 3;
        } else if (w == EOI && inside) {
            ++count;
            inside = false;
            p += 3;
        } else {
            ++p;
        }
    }
    return count;
}

// Chooses between the two walks of a photo. m_CurrentFileSize must be set beforehand; it is also
// kept in m_ScanEnd, from which AddListRaw later restores it. bTraverseState has to be final
// before either walk starts, because Append reads it for every record.
void jpg_repair::TraverseExistingJpgFile(QString, FILE* file, long long start)
{
    m_app.m_ScanEnd = m_app.m_CurrentFileSize;
    m_bHuffmanOk = m_bQuantSeen = m_bSecondImage = 0;
    m_app.bTraverseState = 0;
    // One stray-byte list per image: nothing of an earlier walk stays in it.
    EmptyStrayBytes();
    const long long size = m_app.m_CurrentFileSize;

    bool startsWithSoi = false;
    // Here bTraverseState is only provisional: it says that the SOI at `start` or the EOI in the
    // last two bytes is absent.
    if (start < size && !Stopped()) {
        startsWithSoi = JpegRead::Word(file, start) == SOI;
        if (!startsWithSoi || JpegRead::Word(file, size - 2) != EOI)
            m_app.bTraverseState = 1;
    }
    const int count = CountImageStarts(file, start);
    // A count of 6 takes the damaged walk in any case; a count of 4 takes it only if the closing
    // EOI is absent. Without a leading SOI the count is 0 and MainLoop is not entered either, so
    // nothing is recorded.
    if (count > 5 || (m_app.bTraverseState && (count == 4 || count == 5))) {
        m_app.bTraverseState = 1;
        DamagedModeWalk(file, start);
        return;
    }
    // A missing EOI alone is not the damaged mode; left set, the flag would make Append search
    // only the first image of an SOI record.
    m_app.bTraverseState = 0;
    if (start < size && !Stopped() && startsWithSoi)
        MainLoop(file, start, Walk::Photo);
}

// Records go to the main list, so AddList's conditions apply here too. bTraverseState is not
// reset: Append goes by the value it already has.
void jpg_repair::TraverseTempThumbFile(QString, FILE* file, long long start)
{
    m_bHuffmanOk = m_bQuantSeen = m_bSecondImage = 0;
    // The thumbnail's one-table segments are its own luminance and
    // chrominance tables, counted from the first like the photo's.
    m_app.m_MarkerCount = 0;
    m_app.m_QuantTableCount = 0;
    m_app.m_DqtTableCount = 0;
    EmptyStrayBytes();
    if (start < m_app.m_CurrentFileSize && !Stopped())
        MainLoop(file, start, Walk::Thumb);
}

void jpg_repair::TraverseTempThumbFileRaw(QString, FILE* file, long long start)
{
    m_bHuffmanOk = m_bQuantSeen = m_bSecondImage = 0;
    m_app.m_MarkerCount = 0;
    m_app.m_QuantTableCount = 0;
    m_app.m_DhtCount = 0;
    // Each image of a damaged photo has its own tables: their search starts
    // again at the first one-table segment.
    m_app.m_DqtTableCount = 0;
    EmptyStrayBytes();
    if (start < m_app.m_CurrentFileSize && !Stopped())
        MainLoop(file, start, Walk::Raw);
}

// Runs with bTraverseState set, so Append sends each SOI recorded here to SearchImages for one
// image. The walk moves on 3 bytes and not past the image, so the SOI of a nested thumbnail can
// get a record of its own.
void jpg_repair::DamagedModeWalk(FILE* file, long long start)
{
    const long long size = m_app.m_CurrentFileSize;
    long long d = start;
    // One image per record: the file's images are bounded like a record's.
    int images = 0;
    while (d < size && !Stopped() && images < kImageSlots) {
        if (JpegRead::Word(file, d) == SOI && IsImageStartFollower(JpegRead::Word(file, d + 2))) {
            Record(file, d, Walk::Photo);
            ++images;
            d += 3;
        } else {
            ++d;
        }
    }
}

// Each pass reads the marker at `d` and chooses `f`, the next offset to look at. The walk ends at
// a closing EOI, at the end of the file, on a stop request, or by handing over to ImageDataScan,
// which takes the rest of the file.
void jpg_repair::MainLoop(FILE* file, long long start, Walk walk)
{
    const long long size = m_app.m_CurrentFileSize;
    int starts = 0;
    bool seenDqt = false, seenDht = false, seenSof = false;
    long long d = start;

    // Records a table segment once a table has been seen and returns the
    // offset after it; stray bytes after it are stepped over one by one.
    auto tableStep = [&](long long at) {
        // Before any table has been seen only the two marker bytes are stepped over. Afterwards
        // the whole segment is: a DQT at 20 with length 67 returns 20 + 67 + 2 = 89.
        long long e = at;
        if (m_bHuffmanOk || m_bQuantSeen) {
            Record(file, at, walk);
            e = at + JpegRead::Word(file, at + 2);
        }
        return e + 2;
    };

    while (true) {
        const unsigned b = JpegRead::Byte(file, d);
        const unsigned w = JpegRead::Word(file, d);
        long long f = d + 1;
        if (b != 0xFF) {
            f = d + 1;
        } else if (w == SOI && starts == 0 && d == 0) {
            Record(file, d, walk);
            starts = 1;
            f = 2;
        } else if (w == SOI && starts == 1 && d != 0) {
            // Must be set before Record: it makes Append search from this SOI to the end of the
            // file for every image. With that done, the walk jumps to the last two bytes, where
            // only the closing EOI is left to record.
            m_bSecondImage = 1;
            Record(file, d, walk);
            starts = 2;
            f = size - 2;
        } else if (w == SOI) {
            ++starts;
            f = d + 2;
            if (d != 0 && d + 2 < size && !Stopped()) {
                // A further image start: pass the image that starts here.
                for (long long e = d + 2; e <= size - 3 && !Stopped(); ++e) {
                    if (JpegRead::Word(file, e) == EOI) {
                        f = e + 2;
                        break;
                    }
                }
            }
        } else if (w == DQT) {
            m_bQuantSeen = 1;
            seenDqt = true;
            f = tableStep(d);
        } else if (w == DHT) {
            if (JpegRead::Word(file, d + 2) > kDhtLimit) {
                m_bHuffmanOk = 0;
            } else {
                m_bHuffmanOk = 1;
                seenDht = true;
            }
            f = tableStep(d);
        } else if (w == SOF0 || w == SOF1 || w == SOF2) {
            seenSof = true;
            f = tableStep(d);
        } else if (w == SOS) {
            // An SOS counts as the start of image data only after a DQT, an accepted DHT and a
            // SOF; otherwise just its marker is stepped over and the search for segments goes on.
            if (seenDqt && seenDht && seenSof) {
                ImageDataScan(file, d, walk);
                return;
            }
            f = d + 2;
        } else if (w == EOI) {
            // In a photo an EOI before the last two bytes does not end the walk; the Thumb and Raw
            // walks stop at the first one they meet here.
            if (walk != Walk::Photo || d + 2 >= size) {
                Record(file, d, walk);
                return;
            }
            f = d + 2;
        } else if (IsKnown(w)) {
            // Segments are recorded only after an SOI at offset 0. The jump passes the whole
            // payload, so thumbnails inside are not met by this loop; Append looks for them
            // through ScanEmbedded.
            if (starts == 0)
                return;
            Record(file, d, walk);
            f = d + 2 + JpegRead::Word(file, d + 2);
        }
        // Keeps the walk moving: a second SOI in the last two bytes sets f = size - 2, which
        // equals `d` and would repeat forever.
        if (f <= d)
            f = d + 1;
        if (Stopped() || f >= size)
            return;
        d = f;
    }
}

void jpg_repair::ImageDataScan(FILE* file, long long sos, Walk walk)
{
    const long long size = m_app.m_CurrentFileSize;
    Record(file, sos, walk);
    m_app.m_MarkerOffset = sos;
    // The image data starts after the SOS header: with the marker at 600 and a length field of 12,
    // at 614.
    long long p = sos + 2 + JpegRead::Word(file, sos + 2);
    if (p >= size || Stopped())
        return;
    while (p < size && !Stopped()) {
        const unsigned b = JpegRead::Byte(file, p);
        const unsigned w = JpegRead::Word(file, p);
        // A photo's first EOI ends its scan and starts the search for later images. A thumbnail
        // ends only at an EOI in the last two bytes, and a Raw scan runs on to the end of the
        // file.
        if (w == EOI) {
            if (walk == Walk::Photo) {
                TrailingSearch(file, p);
                return;
            }
            if (walk == Walk::Thumb && p + 2 >= size) {
                Record(file, p, walk);
                return;
            }
        }
        if (b == 0xFF && !IsAllowedInData(w))
            AddStrayByte(p - sos);
        if (walk == Walk::Photo && p + 1 >= size)
            return;
        ++p;
    }
}

// Starts at the EOI that closed the photo's scan. Any SOI is taken without a look at what follows
// it; m_bSecondImage is set before Record so that Append searches for images from there.
void jpg_repair::TrailingSearch(FILE* file, long long p)
{
    const long long size = m_app.m_CurrentFileSize;
    long long t = p;
    bool lastWasSoi = false;
    // Later images are recorded up to the slot count of one record.
    int recorded = 0;
    while (t < size && !Stopped()) {
        if (JpegRead::Word(file, t) == SOI && recorded < kImageSlots) {
            ++recorded;
            m_app.bMarkerMatch = 1;
            m_bSecondImage = 1;
            Record(file, t, Walk::Photo);
            lastWasSoi = true;
            t += 2;
        } else {
            lastWasSoi = false;
            ++t;
        }
    }
    // When the loop reaches the end, t equals the size, so t - 2 is the last two bytes: 4998 in a
    // file of 5000. If those bytes were an SOI just recorded, `t` is used instead, so that it is
    // not recorded twice.
    Record(file, lastWasSoi ? t : t - 2, Walk::Photo);
}

// ---------------------------------------------------------------------------
// Appending records

void jpg_repair::AddList(tagMainList** head, tagMainList** tail, unsigned char*,
                         void* segmentHead, long long offset)
{
    // The first record is always taken; further ones only during a repair, so outside one the list
    // stays at a single record. A tail that already has a successor is refused, since appending
    // there would cut off the rest of the chain.
    if (*head && (!m_app.bRepairInProgress || (*tail)->pNext))
        return;
    Append(head, tail, static_cast<const unsigned char*>(segmentHead), offset, false);
}

void jpg_repair::AddListRaw(tagMainListRaw** head, tagMainListRaw** tail, unsigned char*,
                            void* segmentHead, long long offset)
{
    // Has to precede Append, which takes both the room left and the end of its image search from
    // m_CurrentFileSize. MainLoop keeps its own copy of the size, so its bound does not move.
    if (m_app.bRawThumbScan)
        m_app.m_CurrentFileSize = m_app.m_ScanEnd;
    if (*head && (*tail)->pNext)
        return;
    Append(head, tail, static_cast<const unsigned char*>(segmentHead), offset, true);
}

// Builds a record for either list, fills it by marker and links it at the tail. The segment head
// comes from the walk's file, but all further reads use m_app.m_JpegFile, so `offset` must mean
// the same place in both.
template <typename Rec>
void jpg_repair::Append(Rec** head, Rec** tail, const unsigned char* segmentHead,
                        long long offset, bool raw)
{
    auto* record = new Rec;
    // Comes before any field is set. The image searches only increment their counters and leave
    // the length of an unclosed image untouched, so both rely on starting at zero.
    std::memset(static_cast<void*>(record), 0, sizeof(Rec));
    record->wMarker[0] = segmentHead[0];
    record->wMarker[1] = segmentHead[1];
    record->pScratch = new unsigned char[kSegmentHead]();
    // Points behind the marker, at the length field.
    record->llPosition = offset + 2;

    const unsigned w = JpegRead::Word(segmentHead);
    const unsigned field = JpegRead::Word(segmentHead + 2);
    const long long left = m_app.m_CurrentFileSize - offset;
    // A length reaching the end of the file or beyond is stored as 0: with 100 bytes left from the
    // marker, 99 is kept and 100 becomes 0. The searches below still use the unclipped `field`.
    const uint16_t length = field < left ? static_cast<uint16_t>(field) : 0;
    const bool damaged = m_app.bTraverseState != 0;
    const bool second = m_bSecondImage != 0;

    // The order of the cases matters: once a second image has been seen, an EOI no longer matches
    // here and is caught by the next case, while an SOI goes on to one of the image searches.
    if ((w == SOI || w == EOI) && !damaged && !second) {
        record->wLength = 0;
    } else if (w == EOI && *head) {
        record->wLength = 0;
    } else if (w == APP1 || w == APP2) {
        record->wLength = length;
        ScanEmbedded(record, offset, offset + field,
                     w == APP1 ? record->wApp1Markers : record->wApp2Markers);
    } else if (w == APP13) {
        record->wLength = length;
        ScanEmbedded(record, offset, offset + 2 + field, record->wApp13Markers);
    } else if (w == SOI && second && !damaged) {
        record->wLength = length;
        SearchImages(record, offset, false, false);
    } else if (w == SOI && damaged) {
        record->wLength = length;
        SearchImages(record, offset, true, !raw);
    } else {
        record->wLength = length;
        if (w == SOF0 || w == SOF1 || w == SOF2) {
            unsigned char frame[19];
            JpegRead::At(m_app.m_JpegFile, offset, frame, sizeof frame);
            // In a frame of three components this is the quantization table number of the third:
            // 10 bytes up to the component list, two components of 3 bytes, then the third byte of
            // the last, 10 + 6 + 2 = 18.
            m_app.m_SegmentByte17 = frame[18];
        } else if (w == DQT) {
            NoteQuantSlots(offset, field);
        } else if (w == DHT && m_bHuffmanOk) {
            ++m_app.m_DhtCount;
        }
    }

    record->pNext = nullptr;
    if (!*head)
        *head = record;
    else
        (*tail)->pNext = record;
    *tail = record;
}

void jpg_repair::NoteQuantSlots(long long offset, unsigned length)
{
    // Every table counts, of either precision and however many a segment
    // holds: a 16-bit luminance table beside an 8-bit chrominance one is as
    // sound as two 8-bit tables.
    {
        std::vector<unsigned char> segment(std::size_t(length) + 2);
        JpegRead::At(m_app.m_JpegFile, offset, segment.data(), unsigned(segment.size()));
        // Tables start after the marker and the length field. With length 132 the segment has 134
        // bytes and `p` goes 4, 69, 134: two tables. A table cut off by the segment's end is not
        // counted.
        std::size_t p = 4;
        while (p < segment.size()) {
            const std::size_t next = p + 1 + ((segment[p] >> 4) ? 128 : 64);
            if (next > segment.size())
                break;
            ++m_app.m_QuantTableCount;
            p = next;
        }
    }
    unsigned char bytes[160];
    JpegRead::At(m_app.m_JpegFile, offset, bytes, sizeof bytes);
    // 132 and 197 are the lengths of two and three 8-bit tables, 2 + 65 each. Their values start
    // at 5, 70 and 135, and the first 25 of each are kept; the last copy ends at 160, the size of
    // `bytes`.
    if (length == 132 || length == 197) {
        std::memcpy(m_app.QuantSlot(0), bytes + 5, 25);
        std::memcpy(m_app.QuantSlot(1), bytes + 70, 25);
        if (length == 197)
            std::memcpy(m_app.QuantSlot(2), bytes + 135, 25);
    } else if (length == 67) {
        // Numbers the one-table segments across calls: the first three fill slots 0 to 2, later
        // ones are only counted. The thumbnail walks and EmptyMemoryAllocation start the numbering
        // again.
        ++m_app.m_MarkerCount;
        if (m_app.m_MarkerCount >= 1 && m_app.m_MarkerCount <= 3)
            std::memcpy(m_app.QuantSlot(m_app.m_MarkerCount - 1), bytes + 5, 25);
    }
}

// Images nested in an application segment: an SOI whose next segment looks
// like a real header opens one, the next EOI closes it. At most one record's
// worth of slots is filled, and offsets stay within the slots' 32 bits.
template <typename Rec>
void jpg_repair::ScanEmbedded(Rec* record, long long from, long long to, uint16_t& counter)
{
    FILE* file = m_app.m_JpegFile;
    const long long end = std::min(to, m_app.m_CurrentFileSize);
    int k = 0;
    bool inside = false;
    long long p = from;
    while (p <= end && k < kImageSlots && p < INT_MAX) {
        const unsigned w = JpegRead::Word(file, p);
        if (w == SOI && !inside) {
            if (PassesEmbeddedStart(JpegRead::Word(file, p + 2), JpegRead::Word(file, p + 4))) {
                record->alImagePos[k] = static_cast<int32_t>(p);
                // Openings and closings both count, so an odd total means the last image found no
                // EOI; its position is then set and its length is still 0.
                ++counter;
                inside = true;
            }
            p += 2;
        } else if (w == EOI && inside) {
            // The length includes the EOI: an SOI at 100 and an EOI at 5098 give 5000.
            record->alImageLen[k] = static_cast<int32_t>(p + 2 - record->alImagePos[k]);
            if (record->alImageLen[k] > 0)
                m_app.bThumbFound = 1;
            ++counter;
            ++k;
            inside = false;
            ++p;
        } else {
            ++p;
        }
    }
}

// The image search of an SOI record: every image from the record to the end
// of the file, or only the first one (the damaged mode), which steps over
// application segments so that their thumbnails do not close it.
template <typename Rec>
void jpg_repair::SearchImages(Rec* record, long long from, bool firstOnly, bool skipApps)
{
    FILE* file = m_app.m_JpegFile;
    const long long end = m_app.m_CurrentFileSize;
    int k = 0;
    bool inside = false;
    long long p = from;
    while (p <= end && k < kImageSlots && p < INT_MAX) {
        const unsigned w = JpegRead::Word(file, p);
        if (w == SOI && !inside) {
            if (IsImageStartFollower(JpegRead::Word(file, p + 2))) {
                record->alImagePos[k] = static_cast<int32_t>(p);
                ++record->wSOIMarkers;
                record->wSOIScanned = 1;
                inside = true;
            }
            p += 2;
        } else if (w == EOI && inside) {
            // Whichever EOI comes first closes the image. When application segments are not
            // stepped over, that can be the EOI of a thumbnail inside them.
            record->alImageLen[k] = static_cast<int32_t>(p + 2 - record->alImagePos[k]);
            if (record->alImageLen[k] > 0)
                m_app.bThumbFound = 1;
            ++record->wSOIMarkers;
            ++k;
            inside = false;
            if (firstOnly)
                return;
            ++p;
        } else if (skipApps && firstOnly && (w == APP1 || w == APP2 || w == APP13)) {
            // A length field that leads past the end of the file ends the search, and an image
            // already open keeps length 0.
            p += 2 + JpegRead::Word(file, p + 2);
        } else {
            ++p;
        }
    }
}

// ---------------------------------------------------------------------------
// Releasing

void jpg_repair::EmptyMemoryAllocation()
{
    // The tail pointer is not cleared: AddList and Append look at it only while the head is set,
    // and the next first record replaces it. Each record owns its scratch buffer, which must go
    // before the record.
    while (m_app.m_MainListHead) {
        tagMainList* next = m_app.m_MainListHead->pNext;
        delete[] m_app.m_MainListHead->pScratch;
        delete m_app.m_MainListHead;
        m_app.m_MainListHead = next;
    }
    EmptyStrayBytes();
    // The file is closed here as well, so m_JpegFile must be set again before further records are
    // appended.
    if (m_app.m_JpegFile) {
        std::fclose(m_app.m_JpegFile);
        m_app.m_JpegFile = nullptr;
    }
    m_app.bStandardQuantTables = 1;
    m_app.m_DqtSignature1[0] = 0;
    m_app.m_DqtSignature2[0] = 0;
    m_app.m_DhtSegmentLength = 0;
    m_app.m_DhtCount = 0;
    m_app.m_DhtTableOffsets[0] = m_app.m_DhtTableOffsets[1] = 0;
    m_app.m_DhtTableEnd = 0;
    m_app.m_DqtLength = 0;
    m_app.m_DqtTableCount = 0;
    m_app.m_MarkerCount = 0;
    m_app.m_QuantTableCount = 0;
    m_app.bQuantTablesMatched = 0;
    m_app.m_bQuantTripleFilled = 0;
}

// Releases the raw records alone; the open file, the stray bytes and the table counters stay as
// they are.
void jpg_repair::EmptyMemoryAllocationRaw()
{
    while (m_app.m_RawListHead) {
        tagMainListRaw* next = m_app.m_RawListHead->pNext;
        delete[] m_app.m_RawListHead->pScratch;
        delete m_app.m_RawListHead;
        m_app.m_RawListHead = next;
    }
}
