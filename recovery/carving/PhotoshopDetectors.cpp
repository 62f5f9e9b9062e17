// Photoshop documents, measured by hopping over their sections to the image
// data, and InDesign documents, measured from their page count to the end
// of the XMP packet behind the last page.
#include <algorithm>

#include "recovery/carving/CarvedNameText.h"
#include "recovery/carving/CarvedResult.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/carving/SourceWindow.h"
#include "recovery/carving/StopRequest.h"
#include "recovery/core/GlobalApp.h"

namespace {

// Sizes two kinds of document by following lengths stored in their own bytes, reading each through
// a movable window whose offsets count from the start of the file. PSD adds up section lengths
// until it reaches the image data, then works out how long that data is. INDD derives a page
// number, looks behind that page for a metadata packet and accepts the document only if the
// packet's closing tag stands where its length says. Both give the size to a CarvedResult tied to
// the caller's record.
constexpr uint64_t kSector = 512;
constexpr uint64_t kPsdWindowSectors = 10;
// Large enough for the whole packet search after one Load: 50 pages of 4096 bytes are 204800.
constexpr uint64_t kInddWindowPerMultiplier = 256000;
constexpr uint64_t kInddPage = 4096;
constexpr uint64_t kInddPacketPages = 50;
constexpr uint16_t kSlicesResource = 0x041A;
constexpr uint64_t kGroupNameUnits = 128;

// Moves the window only when the bytes are not already in it. The second Contains matters because
// a successful load may still hold too few bytes near the end of the source.
bool Reach(SourceWindow& w, uint64_t at, uint64_t width)
{
    return w.Contains(at, width) || (w.Load(at) && w.Contains(at, width));
}

// The group name of the slices resource, when the image resources hold one.
void ReadSlicesName(SourceWindow& w, uint64_t block, QString& name)
{
    while (!StopRequested() && Reach(w, block, 6)) {
        if (!w.Matches(block, "8BIM", 4) && !w.Matches(block + 1, "8BIM", 4))
            return;
        const uint16_t id = w.U16(block + 4, true);
        const uint64_t length = w.U32(block + 8, true);
        if (id == kSlicesResource && w.U16(block + 6, true) == 0) {
            if (!Reach(w, block + 34, 2))
                return;
            // The count is in two-byte characters; the cap bounds the loop when a damaged count is
            // huge.
            const uint64_t units = std::min<uint64_t>(w.U16(block + 34, true), kGroupNameUnits);
            QByteArray text;
            for (uint64_t i = 0; i < units && Reach(w, block + 36 + 2 * i, 2); ++i) {
                // Big-endian characters keep their low byte second, hence 37 rather than 36.
                const char c = static_cast<char>(w.U8(block + 37 + 2 * i));
                if (c == '\0')
                    break;
                text += c;
            }
            name = QString::fromLatin1(text);
            return;
        }
        // Data is padded to an even length: 5 bytes advance the block by 12 + 5 + 1 = 18.
        block += 12 + length + (length & 1);
    }
}

} // namespace

bool RawFileSys::PSD(void* record, QString sourcePath, long long startSector, bool* exact)
{
    CarvedResult result(record);
    if (StopRequested())
        return false;
    QString& name = pApp.m_strCarvingName;
    // Appends the sector to the shared name on hits and misses alike, so it must run after
    // ReadSlicesName, which replaces that name.
    const auto finish = [&](bool hit) {
        CarvedNameText::AppendSector(name, startSector);
        return hit;
    };
    SourceWindow w(*this, sourcePath, startSector, kPsdWindowSectors * SectorMultiplier() * kSector);
    if (!w.Load(0) || !w.Matches(0, "8BPS", 4))
        return finish(false);
    const uint64_t channels = w.U16(12, true);
    const uint64_t height = w.U32(14, true);
    const uint64_t width = w.U32(18, true);
    const uint64_t depth = w.U16(22, true);
    const uint64_t B = w.U32(26, true);
    if (!Reach(w, B + 30, 8) || !w.Matches(B + 34, "8BIM", 4))
        return finish(false);
    const uint64_t R = w.U32(B + 30, true);
    if (!Reach(w, B + 34 + R, 4))
        return finish(false);
    const uint64_t L = w.U32(B + 34 + R, true);
    // Each section is preceded by its own four-byte length, so the offsets build on one another
    // and must be read in this order.
    const uint64_t D = B + 38 + R + L;
    if (!Reach(w, D, 2))
        return finish(false);
    const uint16_t compression = w.U16(D, true);
    uint64_t data = 0;
    if (compression == 0) {
        // Samples of 1, 8, 16 or 32 bits, rows padded to whole bytes.
        const uint64_t rowBytes = depth == 1 ? (width + 7) / 8 : width * std::max<uint64_t>(depth / 8, 1);
        data = height * channels * rowBytes;
    } else if (compression == 1) {
        // A table of two-byte row lengths precedes the packed rows. Two rows of 5 and 7 bytes give
        // 4 + 12 = 16.
        const uint64_t rows = height * channels;
        data = 2 * rows;
        for (uint64_t r = 0; r < rows; ++r) {
            if (StopRequested() || !Reach(w, D + 2 + 2 * r, 2))
                return finish(false);
            data += w.U16(D + 2 + 2 * r, true);
        }
    } else {
        return finish(false);
    }
    result.SetSize(D + 2 + data);
    if (exact)
        *exact = true;
    if (!StopRequested())
        ReadSlicesName(w, B + 34, name);
    return finish(true);
}

bool RawFileSys::INDD(void* record, QString sourcePath, long long startSector, bool*)
{
    CarvedResult result(record);
    if (StopRequested())
        return false;
    const uint64_t S = SectorMultiplier() * kSector;
    SourceWindow w(*this, sourcePath, startSector, kInddWindowPerMultiplier * SectorMultiplier());
    if (!w.Load(0) || !w.Matches(16, "DOCUMENT", 8))
        return false;
    const bool big = w.U8(24) != 1;
    uint64_t pages = 0;
    for (const uint64_t at : {uint64_t(32768), uint64_t(36864)}) {
        if (StopRequested())
            break;
        if (!w.Load(at))
            return false;
        for (uint64_t o = 128; o <= 4088; o += 4)
            pages = std::max<uint64_t>(pages, w.U32(at + o, false));
    }
    // The largest word found counts as a page number, so 9 puts P at 10 * 4096 = 40960.
    const uint64_t P = (pages + 1) * kInddPage;
    if (!w.Load(P))
        return false;
    uint64_t i = 36 + kInddPacketPages * kInddPage;
    uint64_t h = 0;
    if (StopRequested()) {
        i = 36;
    } else {
        for (uint64_t k = 0; k < kInddPacketPages; ++k) {
            const uint64_t at = P + 36 + k * kInddPage;
            if (!w.Contains(at, 16))
                return false;
            if (w.Matches(at, "<?xpacket begin=", 16)) {
                i = 36 + k * kInddPage;
                // The packet's length stands in the four bytes before its text, in the byte order
                // read from the header.
                h = w.U32(at - 4, big);
                break;
            }
        }
    }
    const uint64_t X = P + i + h;
    // The closing tag is 19 bytes long. If X lies fewer than 19 bytes into a sector, the tag
    // begins in the sector before, so loading starts there: with 512-byte sectors, X = 1030 loads
    // from 1011.
    if (X < 19 || !w.Load(X % S < 19 ? X - 19 : X) || !w.Matches(X - 19, "<?xpacket end=", 14))
        return false;
    // The document is whole database pages: it ends at the page boundary
    // behind the packet's end, whatever the sector size of the source.
    result.SetSize(RoundUpToSectors(X, kInddPage));
    return true;
}
