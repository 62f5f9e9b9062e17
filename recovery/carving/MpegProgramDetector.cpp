// MPEG-1/2 program streams, followed pack by pack and packet by packet, and
// MPEG video elementary streams, which end at their sequence end code or
// their last whole picture.
#include <algorithm>

#include "recovery/carving/CarvedResult.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/carving/SourceWindow.h"
#include "recovery/carving/StopRequest.h"

namespace {

constexpr uint64_t kSector = 512;
constexpr uint64_t kWindow = 20971520;
// Longer than any picture's slice: a stream without a start code over this
// many bytes has ended.
constexpr uint64_t kLongestUnit = 1048576;
// Longer than any header of a video stream (a sequence header with both
// matrices, extensions, a picture's user data).
constexpr uint64_t kLongestHeader = 4096;

// A window read at some file offset, looked at by its own index.
class IndexedWindow
{
public:
    explicit IndexedWindow(SourceWindow& w)
        : m_w(w)
    {
    }
    uint64_t Size() const { return m_w.Size(); }
    bool Is(uint64_t i, const char* code) const { return m_w.Matches(m_w.Base() + i, code, 4); }
    bool StartCode(uint64_t i) const { return m_w.Matches(m_w.Base() + i, "\x00\x00\x01", 3); }
    bool Pack(uint64_t i) const { return Is(i, "\x00\x00\x01\xBA"); }
    bool Zero(uint64_t i) const { return m_w.Contains(m_w.Base() + i, 4) && m_w.U32(m_w.Base() + i, true) == 0; }
    // A 16-bit length; one whose bytes lie outside the window leaves the
    // last one read.
    void Length(uint64_t i, uint64_t& D) const
    {
        if (i + 2 <= Size())
            D = m_w.U16(m_w.Base() + i, true);
    }

private:
    SourceWindow& m_w;
};

// Slice start codes carry the slice's row, 1 to 175.
bool Slice(unsigned char code)
{
    return code >= 0x01 && code <= 0xAF;
}

// Start codes of a video elementary stream: pictures, slices, user data,
// sequence headers, errors, extensions, end codes and groups. The others
// are system codes (packs, packets) or reserved: no part of the stream.
bool VideoCode(unsigned char code)
{
    return code <= 0xAF || (code >= 0xB2 && code <= 0xB5) || (code >= 0xB7 && code <= 0xB8);
}

// Whether the picture start code at `at` opens a picture header: its coding
// type, behind the ten bits of the temporal reference, is I, P, B or D. A
// JFIF header of density 1 holds the code with type 0: a photo behind the
// stream, not a picture of it.
bool PictureHeader(const unsigned char* data, uint64_t at, uint64_t size)
{
    if (at + 6 > size)
        return true;
    const unsigned type = (data[at + 5] >> 3) & 0x07u;
    return type >= 1 && type <= 4;
}

// The length of the sequence header at the start of `w`: its twelve bytes
// and the 64 of each quantiser matrix it loads. The intra matrix's flag is
// the second lowest bit of byte 11; the other matrix's flag follows the
// intra matrix, or stands in its place.
uint64_t SequenceHeaderBytes(const SourceWindow& w)
{
    constexpr uint64_t kFixed = 12;
    constexpr uint64_t kMatrix = 64;
    const bool intra = (w.U8(kFixed - 1) & 0x02) != 0;
    const bool nonIntra = (w.U8(kFixed - 1 + (intra ? kMatrix : 0)) & 0x01) != 0;
    return kFixed + (intra ? kMatrix : 0) + (nonIntra ? kMatrix : 0);
}

// The first 20 MiB of a video elementary stream: the end is the last
// sequence end code not followed by another sequence's header. Encoders
// that leave the end code off give a stream whose last slice has no end
// mark: the stream then ends at its last whole picture, the one behind
// which the next picture's headers begin and lead to its first slice (the
// last picture, which nothing closes, is left out). The stream ends in
// front of a start code that is no video code, of a header longer than any
// (what follows it is no part of the stream) and of a sequence header of
// another stream: other sizes, rates or buffer (its first eight bytes), or
// MPEG-2's extension where the first had none or the other way round. 0
// when neither end is found.
uint64_t MeasureVideoStream(const SourceWindow& w)
{
    const unsigned char* data = w.At(0, w.Size());
    const uint64_t W = data ? std::min(w.Size(), w.Valid()) : 0;
    constexpr uint64_t kSequenceFields = 8;
    uint64_t size = 0;
    uint64_t last = 0;
    uint64_t wholePictures = 0;
    bool inSlices = false;
    // Where the headers behind a picture's slices begin, until the next
    // picture's first slice shows them the stream's.
    bool closing = false;
    uint64_t closedAt = 0;
    // The sequence header met last, until the start code behind it shows
    // whether it is this stream's.
    bool sequencePending = false;
    uint64_t sequenceAt = 0;
    int mpeg2 = -1;
    for (uint64_t i = 0; i + 4 <= W; ++i) {
        if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1)
            continue;
        if (i - last > kLongestUnit || (!inSlices && i - last > kLongestHeader))
            break;
        last = i;
        const unsigned char code = data[i + 3];
        if (sequencePending) {
            sequencePending = false;
            const bool extended = code == 0xB5;
            const bool same = sequenceAt + 4 + kSequenceFields <= W
                              && std::equal(data + 4, data + 4 + kSequenceFields, data + sequenceAt + 4);
            if (mpeg2 < 0)
                mpeg2 = extended ? 1 : 0;
            else if (extended != (mpeg2 == 1) || !same)
                break;
        }
        if (!VideoCode(code) || (code == 0x00 && !PictureHeader(data, i, W)))
            break;
        if (Slice(code) && closing) {
            wholePictures = closedAt;
            closing = false;
        } else if (!Slice(code) && inSlices) {
            closing = true;
            closedAt = i;
        }
        if (code == 0xB3) {
            sequencePending = true;
            sequenceAt = i;
        }
        inSlices = Slice(code);
        if (code != 0xB7)
            continue;
        size = i + 4;
        closing = false;
        if (i + 8 > W || !w.Matches(i + 4, "\x00\x00\x01\xB3", 4))
            return size;
        i += 3;
    }
    return std::max(size, wholePictures);
}

} // namespace

bool RawFileSys::MPEG(void* record, QString sourcePath, long long startSector, bool* exact)
{
    CarvedResult result(record);
    const uint64_t S = SectorMultiplier() * kSector;
    SourceWindow window(*this, sourcePath, startSector, kWindow);
    if (!window.Load(0))
        return false;
    if (window.Matches(0, "\x00\x00\x01\xB3", 4)) {
        // Behind the sequence header and its matrices come a group, user
        // data, or (MPEG-2) the sequence extension.
        const auto opens = [&](uint64_t at) {
            return window.Matches(at, "\x00\x00\x01\xB8", 4) || window.Matches(at, "\x00\x00\x01\xB2", 4)
                   || window.Matches(at, "\x00\x00\x01\xB5", 4);
        };
        if (!opens(12) && !opens(SequenceHeaderBytes(window)) && !window.Matches(76, "\x00\x00\x01\xB2", 4))
            return false;
        const uint64_t size = StopRequested() ? 0 : MeasureVideoStream(window);
        result.SetSize(size);
        if (exact && size != 0)
            *exact = true;
        return true;
    }
    if (!window.Matches(0, "\x00\x00\x01\xBA", 4) || StopRequested())
        return false;

    const IndexedWindow w(window);
    const uint64_t W = w.Size();
    uint64_t m = 0;
    uint64_t o = 0;
    uint64_t D = 0;
    bool sys = false;
    bool res = false;
    const auto found = [&] {
        res = true;
        if (exact)
            *exact = true;
    };
    for (;;) {
        if (m + 24 >= W) {
            if (!window.Load(o))
                return res;
            m = o % S;
            if (m + 24 > W - 1)
                break;
        }
        bool packet = false;
        if (w.Pack(m)) {
            m += 12;
            o += 12;
        } else if (w.Pack(m + 20)) {
            m += 32;
            o += 32;
        } else if (w.Is(m, "\x00\x00\x01\xBB")) {
            w.Length(m + 4, D);
            m += D + 6;
            o += D + 6;
            sys = true;
        } else if (w.Is(m, "\x00\x00\x01\xB9")) {
            o += 4;
            if (m + 28 > W - 1)
                break;
            if (!w.Pack(m + 4) && !w.Pack(m + 24)) {
                found();
                break;
            }
            m += 4;
        } else if (w.StartCode(m)) {
            packet = true;
            w.Length(m + 4, D);
            const uint64_t e = m + D + 6;
            if (e + 24 > W - 1 || w.StartCode(e) || w.Pack(e + 20) || w.StartCode(e + 20)) {
                m = e;
                o += D + 6;
            } else if (res && w.Is(m, "\x00\x00\x01\xBE")) {
                // Multiplexers fill the last pack with a padding packet:
                // with nothing of the stream behind it, it ends the stream.
                result.SetSize(o + D + 6);
                return true;
            } else if (w.Zero(e) && w.Zero(e + 20)) {
                if (res)
                    result.SetSize(o + D + 6);
                return res;
            } else {
                // Resynchronise on the next audio or video packet inside
                // this one's reach, counting the packs and system headers
                // met on the way.
                uint64_t v = m + 6;
                uint64_t H = 2;
                uint64_t o2 = o + 6;
                bool resumed = false;
                if (!StopRequested() && v < W) {
                    while (v < m + 10 + D) {
                        uint64_t v2 = v;
                        if (w.Pack(v)) {
                            o2 += 12;
                            v2 = v + 12;
                        }
                        if ((w.Is(v2, "\x00\x00\x01\xC0") || w.Is(v2, "\x00\x00\x01\xE0")) && v2 + 6 <= W) {
                            uint64_t D2 = 0;
                            w.Length(v2 + 4, D2);
                            m = v2 + 6 + D2;
                            o = o2 + H + D2 + 6;
                            resumed = true;
                            break;
                        }
                        if (w.Is(v2, "\x00\x00\x01\xBB")) {
                            w.Length(v2 + 4, D);
                            o2 += D + 6;
                            sys = true;
                            v2 += 6 + D;
                        }
                        v = v2 + 1;
                        ++H;
                        if (v >= W)
                            break;
                    }
                }
                if (!resumed) {
                    m = v;
                    o = o2;
                }
            }
        } else if (w.StartCode(m + 20)) {
            packet = true;
            w.Length(m + 24, D);
            m += D + 26;
            o += D + 26;
        } else {
            break;
        }
        if (packet && sys)
            found();
        if (StopRequested())
            break;
    }
    if (res)
        result.SetSize(o);
    return res;
}
