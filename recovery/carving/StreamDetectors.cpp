// JPEG 2000 files and raw DV video streams, measured by walking their boxes,
// marker segments and frames.
#include "recovery/carving/CarvedNameText.h"
#include "recovery/carving/CarvedResult.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/carving/SourceWindow.h"
#include "recovery/core/GlobalApp.h"

namespace {

constexpr uint64_t kSector = 512;
// No multiple of 512: with 512-byte sectors the second frame starts 192 bytes into the sector 234
// past the start.
constexpr uint64_t kDvFrameBytes = 120000;

bool Stopped()
{
    return pApp.m_bStopProcess != 0;
}

} // namespace

bool RawFileSys::JP2(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    if (Stopped())
        return false;
    const uint64_t S = SectorMultiplier() * kSector;
    // Two sectors, because a load begins at the sector holding p: even with p on that sector's
    // last byte, a whole sector follows for the fields read below.
    SourceWindow w(*this, sourcePath, startSector, 2 * S);
    static const char* const kWalkedBoxes[] = {"jP  ", "ftyp", "jp2h", "xml ", "uuid", "jp2i", "rreq"};
    uint64_t p = 0;
    uint32_t width = 0, height = 0;
    bool ended = false;
    while (!Stopped() && w.Load(p) && w.Contains(p, 8)) {
        bool box = false;
        for (const char* type : kWalkedBoxes)
            box = box || w.Matches(p + 4, type, 4);
        if (box) {
            const uint64_t length = w.U32(p, true);
            // A box shorter than its own header would never move the walk on.
            if (length < 8)
                break;
            // Counted from the box start, the first inner box has its type at 12, its height at 16
            // and its width at 20. When ihdr is not that first box, this step leaves both values
            // as they were, 0 at the start.
            if (w.Matches(p + 4, "jp2h", 4) && w.Matches(p + 12, "ihdr", 4)) {
                height = w.U32(p + 16, true);
                width = w.U32(p + 20, true);
            }
            p += length;
        } else if (w.Matches(p + 4, "jp2c", 4)) {
            // Stepped into, not over: the walk goes on with the markers inside, past the FF 4F
            // that opens them.
            p += w.Matches(p + 8, "\xFF\x4F", 2) ? 10 : 8;
        } else if (w.U8(p) == 0xFF && (w.U8(p + 1) == 0x51 || w.U8(p + 1) == 0x52 || w.U8(p + 1) == 0x5C
                                       || w.U8(p + 1) == 0x64 || w.U8(p + 1) == 0x5D)) {
            // The length field counts itself but not the two marker bytes, so a length of 47 moves
            // the walk 49 bytes.
            p += 2 + uint64_t(w.U16(p + 2, true));
        } else if (w.Matches(p, "\xFF\x90", 2)) {
            // One tile part is enough to accept the file, even if no FF D9 follows. Its length
            // counts from its own marker, so it is added as it stands.
            ended = true;
            const uint64_t tilePart = w.U32(p + 6, true);
            if (tilePart == 0)
                break;
            p += tilePart;
        } else if (w.Matches(p, "\xFF\xD9", 2)) {
            ended = true;
            // The walk does not stop here, so known boxes behind the code stream still add to the
            // size.
            p += 2;
        } else {
            break;
        }
    }
    if (!ended)
        return false;
    result.SetSize(p);
    QString& name = pApp.m_strCarvingName;
    CarvedNameText::AppendSize(name, width, height);
    CarvedNameText::AppendSector(name, startSector);
    result.FinishExtent();
    return true;
}

bool RawFileSys::DV(void* record, QString sourcePath, long long startSector, bool* exact)
{
    CarvedResult result(record);
    const uint64_t S = SectorMultiplier() * kSector;
    SourceWindow w(*this, sourcePath, startSector, 2 * S);
    if (Stopped())
        return false;
    uint64_t p = 0;
    bool found = false;
    // Frames are counted from the start sector; a stream that runs to the
    // end of the source keeps the frames counted.
    while (!Stopped() && w.Load(p)) {
        // The second pattern leaves the byte at p + 1 open. Each match adds a full frame without a
        // look at the rest of it: three matches give 360000 bytes.
        const bool frame = w.Matches(p, "\x1F\x07\x00\x3F", 4) || (w.U8(p) == 0x1F && w.Matches(p + 2, "\x00\x80", 2));
        if (!frame)
            break;
        p += kDvFrameBytes;
        found = true;
    }
    if (!found)
        return false;
    result.SetSize(p);
    if (exact)
        *exact = true;
    return true;
}
