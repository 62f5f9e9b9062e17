#include "recovery/filesystems/ntfs/NtfsCompressedRuns.h"

#include "recovery/filesystems/ntfs/Lznt1.h"

#include <algorithm>
#include <utility>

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
bool Add(tagNTCompRun* table, size_t* count, const tagNTCompRun& e, size_t maxEntries)
{
    if (*count != 0) {
        tagNTCompRun& last = table[*count - 1];
        const bool plain = e.bCompressed == 0 && !e.bSparse && last.bCompressed == 0 && !last.bSparse
                           && static_cast<uint64_t>(last.dwOffset) + last.dwLength == e.dwOffset;
        const bool sparse = e.bSparse && last.bSparse;
        if ((plain || sparse) && static_cast<uint64_t>(last.dwLength) + e.dwLength <= 0xFFFFFFFFu) {
            last.dwLength += e.dwLength;
            return true;
        }
    }
    if (*count >= maxEntries)
        return false;
    table[(*count)++] = e;
    return true;
}

// Takes the last `open` clusters of the table back as runs, shortening or
// dropping the entries that held them.
void TakeBack(tagNTCompRun* table, size_t* count, uint32_t open, std::vector<PlainRun>& taken)
{
    size_t at = *count;
    while (open != 0 && at != 0) {
        tagNTCompRun& e = table[at - 1];
        const uint32_t take = std::min(open, e.dwLength);
        PlainRun run;
        run.length = take;
        // The sparse rest of a compressed unit is sparse clusters as well.
        run.sparse = e.bSparse || e.bOffsetWidth == 0;
        run.start = run.sparse ? 0 : static_cast<int64_t>(e.dwOffset) + (e.dwLength - take);
        taken.insert(taken.begin(), run);
        open -= take;
        e.dwLength -= take;
        if (e.dwLength == 0)
            --at;
    }
    *count = at;
}

}  // namespace

long long Append(const std::vector<PlainRun>& runs, tagNTCompRun* table, size_t* count, size_t maxEntries)
{
    if (*count > maxEntries)
        return 0;
    // Units are counted from the table's first cluster: a table that ends
    // inside a unit (a run list that goes on in a further record) has that
    // unit completed by the first clusters of `runs`.
    uint64_t held = 0;
    for (size_t i = 0; i < *count; ++i)
        held += table[i].dwLength;
    const uint32_t open = static_cast<uint32_t>(held % kUnit);
    // The entries a failed append gives back: the open unit's, and the one
    // before them that a merge may lengthen.
    const size_t keptCount = *count;
    size_t keptFrom = *count;
    for (uint64_t covered = 0; keptFrom != 0 && covered < open;)
        covered += table[--keptFrom].dwLength;
    if (keptFrom != 0)
        --keptFrom;
    const std::vector<tagNTCompRun> kept(table + keptFrom, table + keptCount);
    std::vector<PlainRun> pieces;
    TakeBack(table, count, open, pieces);
    pieces.insert(pieces.end(), runs.begin(), runs.end());

    long long clusters = 0;
    // The table as it stood after the last whole unit.
    size_t goodCount = *count;
    tagNTCompRun goodLast = goodCount ? table[goodCount - 1] : tagNTCompRun{};
    long long goodClusters = 0;
    auto undo = [&]() -> long long {
        if (goodClusters == 0) {
            std::copy(kept.begin(), kept.end(), table + keptFrom);
            *count = keptCount;
            return 0;
        }
        *count = goodCount;
        table[goodCount - 1] = goodLast;
        return goodClusters - open;
    };
    size_t index = 0;
    uint64_t used = 0;   // clusters of pieces[index] already given to units
    while (index < pieces.size()) {
        // Collect one unit of up to 16 clusters.
        struct Piece
        {
            uint64_t length;
            int64_t start;
            bool sparse;
        };
        Piece unit[kUnit];
        int pieceCount = 0;
        uint32_t filled = 0;
        uint32_t sparse = 0;
        while (filled < kUnit && index < pieces.size()) {
            const PlainRun& run = pieces[index];
            const uint64_t take = std::min<uint64_t>(kUnit - filled, run.length - used);
            unit[pieceCount++] = {take, run.start + static_cast<int64_t>(used), run.sparse};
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
            const Piece& p = unit[i];
            tagNTCompRun e{};
            if (!compressed)
                e = p.sparse ? Entry(p.length, 0, false, 0, true) : Entry(p.length, p.start, true, 0, false);
            else if (p.sparse)
                continue;
            else {
                e = Entry(p.length, p.start, true, mark, false);
                mark = 2;
            }
            if (!Add(table, count, e, maxEntries))
                return undo();
        }
        if (compressed && !Add(table, count, Entry(sparse, 0, false, 1, false), maxEntries))
            return undo();
        clusters += filled;
        if (filled == kUnit) {
            goodCount = *count;
            goodLast = table[goodCount - 1];
            goodClusters = clusters;
        }
    }
    return clusters - open;
}

Stream::Stream(const tagNTCompRun* table, size_t count, uint32_t clusterBytes, uint64_t wantBytes,
               ClusterReader readClusters)
    : m_table(clusterBytes ? table : nullptr), m_count(table && clusterBytes ? count : 0),
      m_clusterBytes(clusterBytes), m_want(wantBytes), m_read(std::move(readClusters))
{
}

bool Stream::Give(const uint8_t* data, uint64_t bytes, const uint8_t** out, size_t* size)
{
    const uint64_t piece = std::min(bytes, m_want - m_given);
    m_given += piece;
    *out = data;
    *size = static_cast<size_t>(piece);
    return true;
}

bool Stream::Next(const uint8_t** data, size_t* size)
{
    const uint64_t unitBytes = static_cast<uint64_t>(kUnit) * m_clusterBytes;
    while (m_given < m_want && m_index < m_count) {
        const tagNTCompRun& e = m_table[m_index];
        const bool clusterWise = e.bSparse || (e.bOffsetWidth != 0 && e.bCompressed == 0);
        if (clusterWise && m_cluster < e.dwLength) {
            m_piece.assign(m_clusterBytes, 0);
            if (!e.bSparse)
                m_read(static_cast<uint64_t>(e.dwOffset) + m_cluster, 1, m_piece.data());
            ++m_cluster;
            return Give(m_piece.data(), m_clusterBytes, data, size);
        }
        ++m_index;
        m_cluster = 0;
        if (clusterWise)
            continue;
        if (e.bOffsetWidth == 0) {
            // The sparse rest of a compressed unit closes it.
            if (!e.bCompressed)
                continue;
            m_piece.assign(unitBytes, 0);
            size_t produced = 0;
            Lznt1::Decompress(m_packed.data(), m_packed.size(), m_piece.data(), m_piece.size(), &produced);
            m_packed.clear();
            return Give(m_piece.data(), unitBytes, data, size);
        }
        const uint64_t bytes = static_cast<uint64_t>(e.dwLength) * m_clusterBytes;
        if (e.bCompressed == 1)
            m_packed.clear();
        if (m_packed.size() + bytes > unitBytes)
            continue;   // more than a unit cannot be one compressed unit
        const size_t at = m_packed.size();
        m_packed.resize(at + bytes, 0);
        m_read(e.dwOffset, e.dwLength, m_packed.data() + at);
    }
    return false;
}

uint64_t Read(const tagNTCompRun* table, size_t count, uint32_t clusterBytes, uint64_t wantBytes,
              const ClusterReader& readClusters, std::vector<uint8_t>& out)
{
    out.clear();
    Stream stream(table, count, clusterBytes, wantBytes, readClusters);
    const uint8_t* piece = nullptr;
    size_t size = 0;
    while (stream.Next(&piece, &size))
        out.insert(out.end(), piece, piece + size);
    return out.size();
}

}  // namespace NtfsCompressedRuns
