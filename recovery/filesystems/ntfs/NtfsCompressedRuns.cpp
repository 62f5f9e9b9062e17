#include "recovery/filesystems/ntfs/NtfsCompressedRuns.h"

#include "recovery/filesystems/ntfs/Lznt1.h"

#include <algorithm>
#include <cstring>

namespace NtfsCompressedRuns {

namespace {

constexpr uint32_t kUnit = Ntfs::kCompressionUnit;

tagNTCompRun Entry(uint64_t length, int64_t start, bool hasStart, uint8_t compressed, bool sparse)
{
    tagNTCompRun e{};
    e.dwLength = static_cast<uint32_t>(length);
    e.dwOffset = hasStart ? static_cast<uint32_t>(start) : 0;
    e.bOffsetWidth = hasStart ? 4 : 0;
    e.bMarker = hasStart ? 'S' : (sparse ? 'M' : 0);
    e.bCompressed = compressed;
    e.bSparse = sparse ? 1 : 0;
    return e;
}

// Adds an entry, merging it into the previous one where both are plain and
// contiguous or both sparse, so that uncompressed stretches stay one entry.
bool Add(std::vector<tagNTCompRun>& table, const tagNTCompRun& e, size_t maxEntries)
{
    if (!table.empty()) {
        tagNTCompRun& last = table.back();
        const bool plain = e.bCompressed == 0 && !e.bSparse && last.bCompressed == 0 && !last.bSparse
                           && static_cast<uint64_t>(last.dwOffset) + last.dwLength == e.dwOffset;
        const bool sparse = e.bSparse && last.bSparse;
        if ((plain || sparse) && static_cast<uint64_t>(last.dwLength) + e.dwLength <= 0xFFFFFFFFu) {
            last.dwLength += e.dwLength;
            return true;
        }
    }
    if (table.size() >= maxEntries)
        return false;
    table.push_back(e);
    return true;
}

}  // namespace

long long Append(const std::vector<PlainRun>& runs, std::vector<tagNTCompRun>& table, size_t maxEntries)
{
    long long clusters = 0;
    size_t index = 0;
    uint64_t used = 0;   // clusters of runs[index] already given to units
    while (index < runs.size()) {
        // Collect one unit of up to 16 clusters.
        struct Piece
        {
            uint64_t length;
            int64_t start;
            bool sparse;
        };
        Piece pieces[kUnit];
        int pieceCount = 0;
        uint32_t filled = 0;
        uint32_t sparse = 0;
        while (filled < kUnit && index < runs.size()) {
            const PlainRun& run = runs[index];
            const uint64_t take = std::min<uint64_t>(kUnit - filled, run.length - used);
            pieces[pieceCount++] = {take, run.start + static_cast<int64_t>(used), run.sparse};
            filled += static_cast<uint32_t>(take);
            if (run.sparse)
                sparse += static_cast<uint32_t>(take);
            used += take;
            if (used == run.length) {
                ++index;
                used = 0;
            }
        }
        const bool compressed = sparse != 0 && sparse != filled;
        uint8_t mark = 1;
        for (int i = 0; i < pieceCount; ++i) {
            const Piece& p = pieces[i];
            tagNTCompRun e{};
            if (!compressed)
                e = p.sparse ? Entry(p.length, 0, false, 0, true) : Entry(p.length, p.start, true, 0, false);
            else if (p.sparse)
                continue;
            else {
                e = Entry(p.length, p.start, true, mark, false);
                mark = 2;
            }
            if (!Add(table, e, maxEntries))
                return -1;
        }
        if (compressed && !Add(table, Entry(sparse, 0, false, 1, false), maxEntries))
            return -1;
        clusters += filled;
    }
    return clusters;
}

uint64_t Read(const tagNTCompRun* table, size_t count, uint32_t clusterBytes, uint64_t wantBytes,
              const std::function<bool(uint64_t start, uint32_t count, uint8_t* out)>& readClusters,
              std::vector<uint8_t>& out)
{
    out.clear();
    if (!table || clusterBytes == 0)
        return 0;
    const uint64_t unitBytes = static_cast<uint64_t>(kUnit) * clusterBytes;
    std::vector<uint8_t> packed;
    std::vector<uint8_t> unit(unitBytes);
    auto limitReached = [&] { return out.size() >= wantBytes; };
    auto appendZeros = [&](uint64_t bytes) {
        out.resize(out.size() + std::min<uint64_t>(bytes, wantBytes - out.size()), 0);
    };
    auto flushUnit = [&] {
        std::fill(unit.begin(), unit.end(), 0);
        size_t produced = 0;
        Lznt1::Decompress(packed.data(), packed.size(), unit.data(), unit.size(), &produced);
        const uint64_t room = std::min<uint64_t>(unitBytes, wantBytes - out.size());
        out.insert(out.end(), unit.begin(), unit.begin() + static_cast<long>(room));
        packed.clear();
    };
    for (size_t i = 0; i < count && !limitReached(); ++i) {
        const tagNTCompRun& e = table[i];
        const uint64_t bytes = static_cast<uint64_t>(e.dwLength) * clusterBytes;
        if (e.bSparse) {
            appendZeros(bytes);
            continue;
        }
        if (e.bOffsetWidth == 0) {
            // The sparse rest of a compressed unit closes it.
            if (e.bCompressed)
                flushUnit();
            continue;
        }
        if (e.bCompressed == 0) {
            for (uint32_t c = 0; c < e.dwLength && !limitReached(); ++c) {
                const size_t at = out.size();
                out.resize(at + clusterBytes, 0);
                readClusters(static_cast<uint64_t>(e.dwOffset) + c, 1, out.data() + at);
            }
            if (out.size() > wantBytes)
                out.resize(wantBytes);
            continue;
        }
        if (e.bCompressed == 1)
            packed.clear();
        if (packed.size() + bytes > unitBytes)
            continue;   // more than a unit cannot be one compressed unit
        const size_t at = packed.size();
        packed.resize(at + bytes, 0);
        readClusters(e.dwOffset, e.dwLength, packed.data() + at);
    }
    return out.size();
}

}  // namespace NtfsCompressedRuns
