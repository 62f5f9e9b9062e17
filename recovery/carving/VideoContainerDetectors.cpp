// Matroska and WebM, DivX and Xvid AVI, Ogg video and MXF: containers
// measured by their segment size, chunks, pages and KLV packets.
#include <algorithm>

#include "recovery/carving/CarvedNameText.h"
#include "recovery/carving/CarvedResult.h"
#include "recovery/carving/OggPages.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/carving/SourceWindow.h"
#include "recovery/carving/StopRequest.h"
#include "recovery/carving/WindowText.h"
#include "recovery/core/GlobalApp.h"

namespace {

constexpr uint64_t kSector = 512;
constexpr uint64_t kDivxWindow = 16777216;
constexpr uint64_t kMkvNameText = 20;

// The length of the KLV packet at `at`: its 16-byte key, the BER length
// (the short form, or 0x80 + n and n bytes) and the value. 0 for a length
// of more than eight bytes, which no file of this kind has.
uint64_t MxfPacketLength(const SourceWindow& w, uint64_t at)
{
    const uint8_t ber = w.U8(at + 16);
    if (ber < 0x80)
        return 17 + uint64_t(ber);
    const uint64_t n = ber & 0x7F;
    if (n == 0 || n > 8)
        return 0;
    uint64_t value = 0;
    for (uint64_t i = 0; i < n; ++i)
        value = value << 8 | w.U8(at + 17 + i);
    return 17 + n + value;
}

// An EBML size field at `at`: its length marker bit gives the field's width
// (0 when no marker is in the first byte), `open` tells a field of all ones.
struct EbmlSize
{
    int width = 0;
    uint64_t value = 0;
    bool open = false;
};

EbmlSize ReadEbmlSize(const SourceWindow& w, uint64_t at)
{
    EbmlSize field;
    const uint8_t lead = w.U8(at);
    int width = 1;
    while (width <= 8 && !(lead & (0x80 >> (width - 1))))
        ++width;
    if (width > 8)
        return field;
    field.width = width;
    field.value = lead & (0xFF >> width);
    field.open = field.value == (0xFFu >> width);
    for (int i = 1; i < width; ++i) {
        const uint8_t b = w.U8(at + static_cast<uint64_t>(i));
        field.value = field.value << 8 | b;
        field.open = field.open && b == 0xFF;
    }
    return field;
}

} // namespace

bool RawFileSys::MKVFileSize(void* record, QString sourcePath, long long startSector, unsigned long maxKiB)
{
    CarvedResult result(record);
    const uint64_t S = SectorMultiplier() * kSector;
    SourceWindow w(*this, sourcePath, startSector, 2 * S);
    if (!w.Load(0) || !w.Matches(0, "\x1A\x45\xDF\xA3", 4))
        return false;
    // The Segment follows the EBML header, whose length depends on its
    // document type: 40 for "matroska", 36 for "webm" as common writers
    // leave them.
    const EbmlSize header = ReadEbmlSize(w, 4);
    uint64_t s = 0;
    if (header.width != 0 && w.Matches(4 + header.width + header.value, "\x18\x53\x80\x67", 4))
        s = 4 + header.width + header.value;
    else if (w.Matches(40, "\x18\x53\x80\x67", 4))
        s = 40;
    else if (w.Matches(24, "\x18\x53\x80\x67", 4))
        s = 24;
    else
        return false;
    // A Segment size of all ones leaves the size open (a live recording):
    // then only the record's limit bounds the file.
    const EbmlSize segment = ReadEbmlSize(w, s + 4);
    if (segment.width == 0)
        return false;
    result.SetSize(segment.open ? uint64_t(maxKiB) * 1024 : s + 4 + static_cast<uint64_t>(segment.width) + segment.value);

    QString& name = pApp.m_strCarvingName;
    uint64_t p = s + 23;
    if (!w.Matches(p, "\x15\x49\xA9\x66", 4))
        return true;
    const uint64_t v = w.U16(s + 30, true);
    if (s + v + 26 >= 2 * S) {
        if (!w.Load(s + v + 26))
            return true;
        p = w.Base() + (s + v + 12) % S;
        if (!w.Matches(p, "\x15\x49\xA9\x66", 4))
            return true;
    }
    const uint64_t L = w.Contains(p + 5, 1) ? w.U8(p + 5) : v;
    if (StopRequested())
        return true;
    for (uint64_t i = p; i <= p + L && w.Contains(i, 2) && !StopRequested();) {
        if (w.Matches(i, "\x44\x89", 2)) {
            // The text before the Duration element, from inside the window only.
            const uint64_t from = std::max<uint64_t>(i >= kMkvNameText ? i - kMkvNameText : 0, w.Base());
            name = QString::fromUtf8(WindowText(w, from, i - from));
            ++i;
        } else {
            i += w.Matches(i, "\x7B\xA9", 2) ? 4 : 1;
        }
    }
    return true;
}

bool RawFileSys::DIVxFileSize(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    SourceWindow w(*this, sourcePath, startSector, kDivxWindow);
    if (!w.Load(0) || !w.Matches(0, "RIFF", 4))
        return false;
    const bool divx = w.Matches(112, "DIVX", 4) || w.Matches(112, "divx", 4) || w.Matches(112, "xvid", 4);
    if (!divx || StopRequested())
        return false;
    uint64_t o = 12;
    bool walked = false;
    for (;;) {
        if (!w.Load(o))
            return walked;
        if (w.Matches(o, "LIST", 4) || w.Matches(o, "JUNK", 4) || w.Matches(o, "MTDA", 4)) {
            o += 8 + uint64_t(w.U32(o + 4, false));
            walked = true;
            if (StopRequested())
                break;
        } else if (w.Matches(o, "idx1", 4)) {
            // The index itself is not counted.
            result.SetSize(o);
            return true;
        } else {
            break;
        }
    }
    if (!walked)
        return false;
    result.SetSize(o);
    return true;
}

bool RawFileSys::GetOGMFileSize(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    const uint64_t S = SectorMultiplier() * kSector;
    SourceWindow w(*this, sourcePath, startSector, 2 * S);
    if (!w.Load(0))
        return false;
    const bool video = w.Matches(29, "theora", 6) || w.Matches(29, "video", 5) || w.Matches(28, "fish", 4)
                       || w.Matches(14, "\x60\xAE\xA6\x46", 4) || OggCarriesVideo(w);
    if (!video || StopRequested())
        return false;
    OggComments comments;
    uint64_t pos = 0;
    bool walked = false;
    for (;;) {
        if (!w.Load(pos) || !w.Matches(pos, "OggS", 4))
            break;
        const uint64_t next = OggPageEnd(w, pos);
        walked = true;
        if (!comments.Taken())
            comments.Read(w, pos);
        pos = next;
        if (StopRequested())
            break;
    }
    if (!walked)
        return false;
    comments.Name(pApp.m_strCarvingName);
    result.SetSize(pos);
    return true;
}

bool RawFileSys::MXF(void* record, QString sourcePath, long long startSector, bool* exact)
{
    CarvedResult result(record);
    const uint64_t S = SectorMultiplier() * kSector;
    SourceWindow w(*this, sourcePath, startSector, 2 * S);
    if (!w.Load(0) || !w.Matches(0, "\x06\x0E\x2B\x34\x02\x05\x01\x01", 8))
        return false;
    uint64_t h = MxfPacketLength(w, 0);
    if (StopRequested())
        return false;
    w.Resize(4 * S, false);
    bool walked = false;
    while (h != 0) {
        if (!w.Load(h))
            return false;
        if (!w.Matches(h, "\x06\x0E\x2B\x34", 4) && !w.Matches(h, "\x80\x53\x08\x00", 4)
            && !w.Matches(h, "\x96\x13\xB3\x8A", 4))
            break;
        const uint64_t length = MxfPacketLength(w, h);
        if (length == 0)
            break;
        h += length;
        walked = true;
        if (StopRequested())
            break;
    }
    if (!walked || h == 0)
        return false;
    result.SetSize(h);
    if (exact)
        *exact = true;
    return true;
}
