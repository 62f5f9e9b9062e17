// Streams without an overall length, followed packet by packet: DVD video
// objects, transport streams (AVCHD's and Blu-ray's 192-byte packets and
// plain 188-byte ones), and AAC audio in ADTS frames.
#include <algorithm>
#include <array>

#include "recovery/carving/CarvedNameText.h"
#include "recovery/carving/CarvedResult.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/carving/SourceWindow.h"
#include "recovery/carving/StopRequest.h"
#include "recovery/core/GlobalApp.h"

namespace {

constexpr uint64_t kSector = 512;
constexpr uint64_t kPackHeader = 14;
constexpr uint64_t kM2tsPacket = 192;
constexpr uint64_t kTsPacket = 188;
constexpr uint64_t kStampBytes = 4;
constexpr uint64_t kM2tsWindowSectors = 8000;
// Packets whose sync bytes and time stamps show what kind of stream it is.
constexpr uint64_t kCheckedPackets = 4;
// Program ids are 13 bits; the highest is that of stuffing packets.
constexpr unsigned kTransportPids = 8192;
constexpr uint64_t kAacWindowSectors = 64;
// Fewer frames in a row than this are a chance match of the sync bits.
constexpr uint64_t kFewestAdtsFrames = 3;

// The fixed and variable header of an ADTS frame of AAC audio.
class AdtsHeader
{
public:
    static constexpr uint64_t kBytes = 7;
    // A copy of the bytes: the window they came from is read again.
    explicit AdtsHeader(const unsigned char* bytes)
        : m_present(bytes != nullptr)
    {
        if (bytes)
            std::copy(bytes, bytes + kBytes, m_b.begin());
    }
    // The sync bits, layer 0, a sampling rate of the table and a frame
    // longer than its header.
    bool Valid() const
    {
        return m_present && m_b[0] == 0xFF && (m_b[1] & 0xF6) == 0xF0 && (m_b[2] >> 2 & 0x0F) < 13
               && FrameBytes() > kBytes;
    }
    // Frames of one stream share version, profile, sampling rate and channels.
    bool SameStream(const AdtsHeader& o) const
    {
        return (m_b[1] & 0xFE) == (o.m_b[1] & 0xFE) && (m_b[2] & 0xFD) == (o.m_b[2] & 0xFD)
               && (m_b[3] & 0xC0) == (o.m_b[3] & 0xC0);
    }
    uint64_t FrameBytes() const { return uint64_t(m_b[3] & 0x03) << 11 | uint64_t(m_b[4]) << 3 | m_b[5] >> 5; }

private:
    bool m_present;
    std::array<unsigned char, kBytes> m_b{};
};

bool Reach(SourceWindow& w, uint64_t at, uint64_t width)
{
    return w.Contains(at, width) || (w.Load(at) && w.Contains(at, width));
}

} // namespace

bool RawFileSys::GetVOBFileSize(void* record, QString sourcePath, long long startSector, bool* exact)
{
    CarvedResult result(record);
    const uint64_t S = SectorMultiplier() * kSector;
    SourceWindow w(*this, sourcePath, startSector, 2 * S);
    if (!w.Load(0) || !w.Matches(0, "\x00\x00\x01\xBA", 4) || StopRequested())
        return false;
    uint64_t h = kPackHeader;
    uint64_t D = 0;
    bool res = false;
    while (!StopRequested()) {
        if (!Reach(w, h, 4))
            return res;
        if (w.Matches(h, "\x00\x00\x01\xBA", 4)) {
            h += kPackHeader;
            continue;
        }
        if (!w.Matches(h, "\x00\x00\x01", 3))
            break;
        // The program end code has no length: the stream ends behind it.
        if (w.U8(h + 3) == 0xB9) {
            h += 4;
            res = true;
            break;
        }
        if (Reach(w, h, 6))
            D = w.U16(h + 4, true);
        res = true;
        h += D + 6;
    }
    if (!res)
        return false;
    result.SetSize(h);
    if (exact)
        *exact = true;
    return true;
}

namespace {

// The arrival time stamp is the low 30 bits of a packet's first four bytes,
// a 27 MHz counter that starts again from 0 every 39.8 seconds. A stamp
// follows another when it is higher, or when the counter went round to a
// low value within a second of the earlier one.
constexpr uint32_t kStampMask = 0x3FFFFFFF;

// Whether a stamp comes within a second after another, the counter going
// round or not.
bool SoonAfter(uint32_t earlier, uint32_t later)
{
    constexpr uint32_t kSecond = 27000000;
    const uint32_t gap = (later - earlier) & kStampMask;
    return gap != 0 && gap <= kSecond;
}

bool StampFollows(uint32_t earlier, uint32_t later)
{
    earlier &= kStampMask;
    later &= kStampMask;
    if (later > earlier)
        return true;
    return SoonAfter(earlier, later);
}

} // namespace

bool RawFileSys::MTSFileSize(void* record, QString sourcePath, long long startSector, bool* exact)
{
    CarvedResult result(record);
    const uint64_t m = SectorMultiplier();
    SourceWindow w(*this, sourcePath, startSector, kM2tsWindowSectors / m * m * kSector);
    if (!w.Load(0))
        return false;
    // AVCHD and Blu-ray packets are 192 bytes: a four-byte arrival time
    // stamp, then the sync byte. A plain transport stream's are the 188
    // bytes from the sync byte on.
    const bool stamped = w.Matches(4, "\x47\x40", 2);
    if (!stamped && !w.Matches(0, "\x47\x40", 2))
        return false;
    const uint64_t packet = stamped ? kM2tsPacket : kTsPacket;
    const uint64_t sync = stamped ? kStampBytes : 0;
    // A camera names its format in the second packet's program map; any
    // other writer's stream shows itself by its first packets' sync bytes
    // (its first packet may be the service table, not the program table).
    bool synced = true;
    for (uint64_t k = 1; k < kCheckedPackets && synced; ++k)
        synced = w.U8(k * packet + sync) == 0x47;
    if (!(stamped && (w.Matches(215, "HDMV", 4) || w.Matches(215, "HDPR", 4))) && !synced)
        return false;
    // A camera's arrival time stamps rise from packet to packet, so a drop
    // starts a new recording; other writers' stamps follow no order and
    // then end nothing.
    bool rising = stamped;
    for (uint64_t k = 1; k < kCheckedPackets && rising; ++k)
        rising = StampFollows(w.U32((k - 1) * packet, true), w.U32(k * packet, true));
    // The clip ends before the first packet without its sync byte. One byte
    // in 256 of what follows a clip is that sync byte by chance: a packet
    // with no synced one behind it is the clip's only where its program id
    // is one the clip carried before (or the table or stuffing id a writer
    // may end with).
    std::array<bool, kTransportPids> carried{};
    uint64_t u = 0;
    uint32_t previous = 0;
    while (!StopRequested()) {
        if (!Reach(w, u, packet) || u + packet > w.Base() + w.Valid())
            break;
        if (w.U8(u + sync) != 0x47)
            break;
        const uint32_t t = w.U32(u, true);
        const uint64_t next = u + packet;
        const unsigned pid = ((w.U8(u + sync + 1) & 0x1Fu) << 8) | w.U8(u + sync + 2);
        const bool last = Reach(w, next, sync + 1) && next + sync + 1 <= w.Base() + w.Valid()
                          && w.U8(next + sync) != 0x47;
        // A camera's last packet may carry a program id of its own (a
        // table written once at the end): its stamp, soon after the one
        // before, and a header without the error flag and with a payload
        // or adaptation field show it is the clip's.
        const bool own = rising && u != 0 && SoonAfter(previous, t) && (w.U8(u + sync + 1) & 0x80) == 0
                         && (w.U8(u + sync + 3) & 0x30) != 0;
        if (u != 0 && last && !carried[pid] && pid != 0 && pid != kTransportPids - 1 && !own)
            break;
        carried[pid] = true;
        previous = t;
        u = next;
        if (rising && Reach(w, next, 5) && !StampFollows(t, w.U32(next, true)))
            break;
    }
    if (u == 0)
        return false;
    CarvedNameText::AppendSector(pApp.m_strCarvingName, startSector);
    result.SetSize(u);
    if (exact)
        *exact = true;
    return true;
}

bool RawFileSys::AAC(void* record, QString sourcePath, long long startSector, bool* exact)
{
    CarvedResult result(record);
    const uint64_t S = SectorMultiplier() * kSector;
    SourceWindow w(*this, sourcePath, startSector, kAacWindowSectors * S);
    if (!w.Load(0) || StopRequested())
        return false;
    // Frame by frame by the length each ADTS header states; the stream ends
    // in front of the first frame that is not one of it.
    const AdtsHeader first(w.At(0, AdtsHeader::kBytes));
    if (!first.Valid())
        return false;
    uint64_t p = 0;
    uint64_t frames = 0;
    while (!StopRequested() && Reach(w, p, AdtsHeader::kBytes)) {
        const AdtsHeader h(w.At(p, AdtsHeader::kBytes));
        if (!h.Valid() || !h.SameStream(first))
            break;
        // The frame must lie whole in the source.
        const uint64_t last = p + h.FrameBytes() - 1;
        if (!Reach(w, last, 1) || last >= w.Base() + w.Valid())
            break;
        p += h.FrameBytes();
        ++frames;
    }
    if (frames < kFewestAdtsFrames)
        return false;
    result.SetSize(p);
    if (exact)
        *exact = true;
    return true;
}
