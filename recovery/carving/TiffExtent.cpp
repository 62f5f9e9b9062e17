/*
 * Finds how far a TIFF-structured file extends by following its directories and taking the highest
 * end of any table, out-of-line value, strip, tile or JPEG thumbnail they name. Directories wait
 * on a stack that grows as next links, and on request sub-directories, turn up; a set of visited
 * offsets keeps loops from running on. Besides the end, the result tells whether strip lengths
 * were seen and whether a next link failed. NamedRawEnd adds a check that the source really holds
 * that many bytes.
 */
#include "recovery/carving/TiffExtent.h"

#include "recovery/carving/RawFileSys.h"
#include "recovery/carving/SourceWindow.h"
#include "recovery/carving/TiffDirectory.h"

#include <QSet>

#include <algorithm>
#include <utility>
#include <vector>

using namespace TiffDirectory;

namespace {

// Most directories followed in one file, and most strips or tiles of one.
constexpr int kMostDirectories = 4096;
// Bounds the memory a damaged count can claim: 1048576 values of 4 bytes make 4 MiB per list.
constexpr uint32_t kMostStrips = 1u << 20;
// The type TIFF gives offsets of directories (as LONG).
constexpr uint16_t kIfdType = 13;

} // namespace

TiffExtent MeasureTiff(const RawFileSys& fs, const QString& path, long long startSector, uint64_t o0,
                       uint64_t exifIfd, bool bigEndian, bool subDirectories)
{
    TiffExtent result;
    QSet<uint64_t> visited;
    // Directories still to read, each with whether a next-directory link named it.
    std::vector<std::pair<uint64_t, bool>> pending{{o0, false}};
    if (exifIfd != 0)
        pending.push_back({exifIfd, false});
    SourceWindow dir(fs, path, startSector, 0);
    // Arrays are loaded through separate windows so that `dir` keeps the current table, which is
    // still needed for further entries, inline arrays and the next link.
    SourceWindow scratch(fs, path, startSector, 0);
    SourceWindow scratch2(fs, path, startSector, 0);
    while (!pending.empty() && visited.size() < kMostDirectories && !Stopped()) {
        const uint64_t at = pending.back().first;
        const bool linked = pending.back().second;
        pending.pop_back();
        if (visited.contains(at)) {
            // A next link back to a known directory is a loop and marks the file as broken. An
            // Exif or sub-directory offset met twice is merely skipped.
            result.broken = result.broken || linked;
            continue;
        }
        visited.insert(at);
        // The table's length is unknown until its count is read, so a small load fetches the count
        // and a second one the whole table.
        dir.Resize(2 + dir.SectorBytes(), true);
        const bool read = dir.Load(at) && at + 2 <= dir.Base() + dir.Valid();
        const uint32_t count = read ? dir.U16(at, bigEndian) : 0;
        // Count field, entries and next link: a directory at 8 with 10 entries ends at 8 + 2 + 120
        // + 4 = 134.
        const uint64_t tableEnd = at + 2 + 12ull * count + 4;
        if (read) {
            dir.Resize(tableEnd - at + dir.SectorBytes(), true);
        }
        if (!read || !dir.Load(at)) {
            result.broken = result.broken || linked;
            continue;
        }
        result.end = std::max(result.end, tableEnd);
        struct Pair
        {
            Entry e;
            // Position of the entry, needed because ValuesOf reads a short array from the value
            // field at + 8.
            uint64_t at = 0;
            bool found = false;
        } offsets[3], counts[3]; // strips, tiles, JPEG thumbnail
        for (uint32_t k = 0; k < count && !Stopped(); ++k) {
            const uint64_t e = at + 2 + 12ull * k;
            if (!dir.Contains(e, 12))
                break;
            Entry v = EntryAt(dir, e, bigEndian);
            if (subDirectories && v.tag == SubIFDs) {
                // Offsets of directories are LONGs, whichever type names them.
                if (v.type == kIfdType)
                    v.type = 4;
                for (const uint32_t sub : ValuesOf(scratch, dir, v, e, bigEndian, kMostDirectories))
                    if (sub != 0)
                        pending.push_back({sub, false});
            }
            const uint64_t bytes = ValueBytes(v.type, v.count);
            // Larger values lie outside the table: 10 LONGs at offset 5000 move the end to at
            // least 5040.
            if (bytes > 4)
                result.end = std::max(result.end, uint64_t(v.value) + bytes);
            const int slot = v.tag == StripOffsets || v.tag == StripByteCounts ? 0
                             : v.tag == TileOffsets || v.tag == TileByteCounts ? 1
                             : v.tag == JpegOffset || v.tag == JpegLength ? 2 : -1;
            if (slot < 0)
                continue;
            const bool isCount = v.tag == StripByteCounts || v.tag == TileByteCounts || v.tag == JpegLength;
            Pair& p = isCount ? counts[slot] : offsets[slot];
            // The first occurrence of a tag counts; duplicates are ignored.
            if (!p.found)
                p = {v, e, true};
            if (v.tag == StripByteCounts)
                result.strips = true;
        }
        // Done after the entry loop because a range needs both its offsets and its lengths; a slot
        // with one of them missing adds nothing.
        for (int slot = 0; slot < 3; ++slot) {
            if (!offsets[slot].found || !counts[slot].found)
                continue;
            const std::vector<uint32_t> starts =
                ValuesOf(scratch, dir, offsets[slot].e, offsets[slot].at, bigEndian, kMostStrips);
            const std::vector<uint32_t> lengths =
                ValuesOf(scratch2, dir, counts[slot].e, counts[slot].at, bigEndian, kMostStrips);
            // Offsets and lengths are paired by index, and a surplus in either list is ignored. A
            // start of 134 with length 8000 ends at 8134. An empty strip is passed over, so its
            // offset cannot raise the end.
            for (size_t i = 0; i < std::min(starts.size(), lengths.size()); ++i) {
                if (lengths[i] != 0)
                    result.end = std::max(result.end, uint64_t(starts[i]) + lengths[i]);
            }
        }
        if (dir.Contains(tableEnd - 4, 4)) {
            const uint32_t next = dir.U32(tableEnd - 4, bigEndian);
            // Zero ends the chain; any other value is remembered as linked, so failing to read it
            // marks the file as broken.
            if (next != 0)
                pending.push_back({next, true});
        }
    }
    return result;
}

// Sub-directories are included here. An end the source does not hold gives 0 instead of a
// shortened length, and the strip and broken flags play no part.
uint64_t NamedRawEnd(const RawFileSys& fs, const QString& path, long long startSector, uint64_t o0, uint64_t exifIfd,
                     bool bigEndian)
{
    const uint64_t end = MeasureTiff(fs, path, startSector, o0, exifIfd, bigEndian, true).end;
    return fs.SourceHolds(path, startSector, end) ? end : 0;
}
