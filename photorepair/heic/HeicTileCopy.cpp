#include "photorepair/heic/HeicTileCopy.h"

#include "photorepair/heic/HeicTiles.h"
#include "photorepair/raw/RawSource.h"

#include <algorithm>
#include <vector>

namespace HeicTileCopy {

namespace {

// Copies [from, from + count) of the source to `out`; false when a piece
// could not be read or written.
bool CopyRange(RawSource& source, uint64_t from, uint64_t count, FILE* out)
{
    std::vector<unsigned char> buffer(std::min<uint64_t>(count, 1 << 20));
    while (count > 0) {
        const unsigned piece = unsigned(std::min<uint64_t>(count, buffer.size()));
        if (!source.Read(from, buffer.data(), piece)
            || std::fwrite(buffer.data(), 1, piece, out) != piece)
            return false;
        from += piece;
        count -= piece;
    }
    return true;
}

// The tiles of a block copied whole, walked as the census walks them: from
// length prefix to length prefix, every step at least the prefix long.
void TilesOfBlock(RawSource& source, uint64_t start, uint64_t end, const std::atomic<unsigned char>& stop,
                  std::vector<Extent>& tiles, size_t listed)
{
    for (uint64_t p = start; p + 4 <= end && tiles.size() < listed && !stop;) {
        const uint64_t length = source.U32Big(p);
        if (p + 4 + length <= end && HeicTiles::SliceStartAt(source, p + 4))
            tiles.push_back({p - start, uint32_t(length + 4)});
        p += 4 + length;
    }
}

} // namespace

uint64_t Append(RawSource& damaged, HeicState& state, FILE* out, const std::atomic<unsigned char>& stop,
                std::vector<Extent>& tiles, size_t listed)
{
    const uint64_t size = damaged.Size();
    state.m_nFileSize = uint32_t(std::min<uint64_t>(size, UINT32_MAX));

    // The first tile, whose length prefix must lie in the file.
    bool found = false;
    uint64_t p = 4;
    for (; p < size && !stop; ++p)
        if (HeicTiles::SliceStartAt(damaged, p)) {
            found = true;
            break;
        }
    state.m_nTileDataStart = uint32_t(std::min<uint64_t>(found ? p - 4 : p, UINT32_MAX));
    if (!found)
        return 0;
    const uint64_t start = p - 4;

    uint64_t written = 0;
    if (state.scanHeader_Iphone) {
        if (start < size && CopyRange(damaged, start, size - start, out)) {
            written = size - start;
            TilesOfBlock(damaged, start, size, stop, tiles, listed);
        }
        state.tileCount = 0;
        state.scanHeader_Iphone = 0;
    } else if (state.scanHeader_Android) {
        uint32_t copied = 0;
        const uint32_t wanted = state.tileCount >= 2 ? state.tileCount - 1 : 0;
        for (uint64_t m = start + 4; copied < wanted && m + 4 <= size; ) {
            if (!HeicTiles::SliceStartAt(damaged, m, true)) {
                ++m;
                continue;
            }
            // A tile whose length leads past the end of the file ends the copy.
            const uint64_t length = damaged.U32Big(m - 4);
            if (m + length > size || !CopyRange(damaged, m - 4, length + 4, out))
                break;
            if (tiles.size() < listed)
                tiles.push_back({written, uint32_t(length + 4)});
            written += length + 4;
            ++copied;
            m += length + 1;
        }
        state.tileCount = 0;
        state.scanHeader_Android = 0;
    }
    return written;
}

} // namespace HeicTileCopy
