// Bzip2 streams: blocks of Huffman-coded bits that no length field counts.
// Each block begins with a 48-bit magic number and the stream ends with
// another, both at any bit position; the combined check and the padding to
// a byte follow the end. Streams written one behind the other (parallel
// compressors) make one file.
#include "recovery/carving/CarvedResult.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/carving/SourceWindow.h"
#include "recovery/carving/StopRequest.h"

namespace {

constexpr uint64_t kBlockMagic = 0x314159265359ull;
constexpr uint64_t kEndMagic = 0x177245385090ull;
constexpr uint64_t kMagicMask = (1ull << 48) - 1;
constexpr uint64_t kBzip2Window = 1048576;
// The stream header "BZh" and its block-size digit.
constexpr uint64_t kBzip2StreamHeader = 4;

// Whether a stream starts at `at`: its header, then the magic number of its
// first block or (an empty stream) of its end, at a byte boundary.
bool Bzip2StreamStarts(SourceWindow& w, uint64_t at)
{
    if ((!w.Loaded() || !w.Contains(at, kBzip2StreamHeader + 6)) && !w.Load(at))
        return false;
    const unsigned char* p = w.At(at, kBzip2StreamHeader + 6);
    if (!p || p[0] != 'B' || p[1] != 'Z' || p[2] != 'h' || p[3] < '1' || p[3] > '9')
        return false;
    uint64_t magic = 0;
    for (int i = 0; i < 6; ++i)
        magic = magic << 8 | p[kBzip2StreamHeader + i];
    return magic == kBlockMagic || magic == kEndMagic;
}

} // namespace

bool RawFileSys::BZip2(void* record, QString sourcePath, long long startSector, unsigned long maxKiB, bool* exact)
{
    CarvedResult result(record);
    SourceWindow w(*this, sourcePath, startSector, kBzip2Window);
    if (!Bzip2StreamStarts(w, 0))
        return false;

    uint64_t stream = 0;
    uint64_t end = 0;
    while (end == 0) {
        // A block codes at most the digit's hundreds of kilobytes, and
        // coded it grows by a few percent at most: a stream with no magic
        // number that far is cut off, and nothing tells where it ends.
        const uint64_t blockReach = uint64_t(w.U8(stream + 3) - '0') * 125000 + 65536;
        const uint64_t first = stream + kBzip2StreamHeader;
        uint64_t lastMagic = first;
        uint64_t bits = 0;
        bool ended = false;
        for (uint64_t at = first; !ended;) {
            if (StopRequested())
                return false;
            if (!w.Contains(at, 1) && !w.Load(at))
                return HeaderWithoutExactSize(record, maxKiB);
            // Past the source's end the window holds zeros, no stream.
            const uint64_t read = w.Base() + w.Valid();
            if (at >= read)
                return HeaderWithoutExactSize(record, maxKiB);
            const uint64_t inWindow = read - at;
            const unsigned char* p = w.At(at, inWindow);
            for (uint64_t i = 0; i < inWindow && !ended; ++i, ++at) {
                if (at - lastMagic > blockReach)
                    return HeaderWithoutExactSize(record, maxKiB);
                bits = bits << 8 | p[i];
                // The 48 bits that end k bits before the end of this byte, earliest first.
                for (int k = 7; k >= 0 && at >= first + 5; --k) {
                    const uint64_t value = (bits >> k) & kMagicMask;
                    if (value == kBlockMagic) {
                        lastMagic = at;
                    } else if (value == kEndMagic) {
                        // The 32-bit check behind the magic, then the padding.
                        const uint64_t endBit = (at + 1) * 8 - uint64_t(k) + 32;
                        stream = (endBit + 7) / 8;
                        ended = true;
                        break;
                    }
                }
            }
        }
        if (!Bzip2StreamStarts(w, stream))
            end = stream;
    }
    result.SetSize(end);
    result.FinishExtent();
    if (exact)
        *exact = true;
    return true;
}
