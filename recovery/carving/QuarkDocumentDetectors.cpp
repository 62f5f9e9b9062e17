// QuarkXPress documents of the older layout, in both byte orders: 256-byte
// blocks chained by link words, searched for in one 20 MiB window. The file
// ends a fixed allowance behind the chain's last link.
#include "recovery/carving/CarvedResult.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/carving/SourceWindow.h"
#include "recovery/carving/StopRequest.h"

namespace {

constexpr uint64_t kWindow = 20971520;
constexpr uint64_t kBlock = 256;
// Every block holds one link word, so a chain with more links than the
// window has blocks runs in a circle. The links of all chains one search
// follows share a budget of a few times that: chains that start at every
// block and run on past the window would otherwise take quadratic time.
constexpr uint64_t kMostLinks = 4 * (kWindow / kBlock);
constexpr uint64_t kShortAllowance = 20480;
constexpr uint64_t kKeyedAllowance = 102400;

// The window's bytes; a field outside it reads as zero.
class Bytes
{
public:
    explicit Bytes(const SourceWindow& w)
        : m_data(w.At(0, w.Size()))
        , m_size(m_data ? w.Size() : 0)
    {
    }
    uint64_t Size() const { return m_size; }
    unsigned U8(uint64_t at) const { return at < m_size ? m_data[at] : 0; }
    unsigned U16(uint64_t at, bool big) const
    {
        return big ? U8(at) << 8 | U8(at + 1) : U8(at + 1) << 8 | U8(at);
    }
    uint32_t U32(uint64_t at, bool big) const
    {
        const uint32_t hi = U16(big ? at : at + 2, big);
        const uint32_t lo = U16(big ? at + 2 : at, big);
        return hi << 16 | lo;
    }

private:
    const unsigned char* m_data;
    uint64_t m_size;
};

// Where a chain walk stopped: at the file's end, or past the window.
struct ChainEnd
{
    bool found = false;
    uint64_t size = 0;
};

// The chain of the first document version: FF links count blocks forward,
// 00 links name a block by number.
ChainEnd WalkShortChain(const Bytes& b, uint64_t e, uint64_t& m, uint64_t& links)
{
    m = e + 2;
    uint64_t q = e + kBlock * b.U16(e + 2, true);
    for (; q + 2 < b.Size(); ++links) {
        if (links == kMostLinks)
            return {true, m + kShortAllowance};
        uint64_t next = 0;
        if (b.U8(q) == 0xFF) {
            const unsigned v = b.U16(q + 2, true);
            if (v == 0)
                return {true, q + kShortAllowance + 4};
            m = q + 4;
            next = q + kBlock * v;
        } else if (b.U8(q) == 0x00) {
            const unsigned v = b.U8(q + 1);
            if (v == 0)
                return {true, q + kShortAllowance + 2};
            m = q + 2;
            next = kBlock * v - 2;
        } else {
            return {true, m + kShortAllowance};
        }
        if (next == q)
            return {true, m + kShortAllowance};
        q = next;
    }
    return {};
}

// The keyed chains: `big` for the big-endian documents, whose counts stand
// two bytes further on than the little-endian ones'.
ChainEnd WalkKeyedChain(const Bytes& b, uint64_t t, bool big, uint64_t& m, uint64_t& links)
{
    for (; t + 2 < b.Size(); ++links) {
        if (links == kMostLinks)
            return {true, m + kKeyedAllowance};
        const unsigned word = b.U16(t, big);
        unsigned v = 0;
        uint64_t next = 0;
        uint64_t h = 0;
        if (word == 0x0000) {
            v = big ? b.U16(t + 2, true) : b.U16(t - 2, false);
            next = kBlock * v - (big ? 4 : 2);
            h = t + kKeyedAllowance + 2;
        } else if (word == 0xFFFF) {
            v = b.U16(big ? t + 4 : t + 2, big);
            next = t + kBlock * v;
            h = t + kKeyedAllowance + 4;
        } else {
            return {true, m + kKeyedAllowance};
        }
        m = h - kKeyedAllowance;
        if (v == 0)
            return {true, h};
        if (next == t)
            return {true, m + kKeyedAllowance};
        t = next;
    }
    return {};
}

uint64_t MeasureShortChain(const Bytes& b)
{
    uint64_t m = 0;
    uint64_t links = 0;
    for (uint64_t e = 510; e + 2 < b.Size(); e += kBlock) {
        if (b.U8(e) != 0xFF)
            continue;
        const ChainEnd end = WalkShortChain(b, e, m, links);
        if (end.found)
            return end.size;
    }
    return m;
}

uint64_t MeasureKeyedChainMotorola(const Bytes& b)
{
    const unsigned key = b.U16(128, true);
    uint64_t m = 0;
    uint64_t links = 0;
    for (uint64_t i = 384; i + 2 < b.Size();) {
        if (b.U16(i, true) != key) {
            ++i;
            continue;
        }
        const uint64_t block = i - i % kBlock;
        for (uint64_t j = block; j < block + kBlock; ++j) {
            if (b.U16(j, true) != 0xFFFF)
                continue;
            const ChainEnd end = WalkKeyedChain(b, block + 252, true, m, links);
            if (end.found)
                return end.size;
            break;
        }
        i = block + kBlock;
    }
    return m;
}

uint64_t MeasureKeyedChainIntel(const Bytes& b)
{
    const unsigned key = b.U16(128, false);
    uint64_t m = 0;
    uint64_t links = 0;
    for (uint64_t n = 254; n + 4 <= b.Size();) {
        if (b.U16(n - 2, false) != key) {
            ++n;
            continue;
        }
        const uint64_t block = n - n % kBlock;
        const uint32_t link = b.U32(n, false);
        if (link == 0 || link == 0xFFFF0000u || link == 0x0000FFFFu || link == 0xFFFFFFFFu) {
            const ChainEnd end = WalkKeyedChain(b, block + 254, false, m, links);
            if (end.found)
                return end.size;
        }
        n = block + kBlock;
    }
    return m;
}

} // namespace

bool RawFileSys::QXDMotorola(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    SourceWindow w(*this, sourcePath, startSector, kWindow);
    if (!w.Load(0) || !w.Matches(0, "\0\0MMXPR3", 8))
        return false;
    const bool shortChain = w.Matches(8, "\x00\x39\x00\x38", 4);
    if (!shortChain && !w.Matches(8, "\x00\x41\x00\x41\x44\x43", 6) && !w.Matches(8, "\x00\x42\x00\x42\x44\x43", 6))
        return false;
    if (StopRequested()) {
        result.SetSize(0);
        return true;
    }
    const Bytes b(w);
    result.SetSize(shortChain ? MeasureShortChain(b) : MeasureKeyedChainMotorola(b));
    return true;
}

bool RawFileSys::QXDIntel(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    SourceWindow w(*this, sourcePath, startSector, kWindow);
    if (!w.Load(0) || !w.Matches(0, "\0\0IIXPR3", 8))
        return false;
    if (!w.Matches(8, "\x41\x00\x41\x00\x44\x43", 6) && !w.Matches(8, "\x42\x00\x42\x00\x44\x43", 6))
        return false;
    if (StopRequested()) {
        result.SetSize(0);
        return true;
    }
    result.SetSize(MeasureKeyedChainIntel(Bytes(w)));
    return true;
}
