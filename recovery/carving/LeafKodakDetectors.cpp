// Leaf MOS and Kodak camera-RAW detectors. Both find their tags by the two
// bytes as stored, so they measure big-endian files.
#include "recovery/carving/CarvedNameText.h"
#include "recovery/carving/CarvedResult.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/carving/TiffDirectory.h"
#include "recovery/core/GlobalApp.h"

using TiffDirectory::Stopped;

namespace {

// Recognises two families of TIFF-based RAW file at a candidate start sector and works out where
// each file ends. Both methods move a SourceWindow from the header to the first directory and then
// along the offsets found there, which count from the file's start. MOSFileSize steps through the
// entries 12 bytes at a time, while Kodak searches its directories with FindTag and checks the
// maker's text before it follows any sub-IFD. Size and preview reach the record through
// CarvedResult, and MOSFileSize also extends the application-wide carving name.
constexpr uint64_t kSector = 512;

// The first place in [from, to) where `tag` stands as stored with its whole
// 12-byte entry inside the window; 0 when there is none.
uint64_t FindTag(const SourceWindow& w, uint64_t from, uint64_t to, const char* tag)
{
    // The scan moves by single bytes, not by entries. The first match decides: if its 12 bytes
    // leave the window the answer is 0, and no later match is tried.
    for (uint64_t i = from; i < to && w.Contains(i, 2); ++i) {
        if (w.Matches(i, tag, 2))
            return w.Contains(i, 12) ? i : 0;
    }
    // 0 can mean "none" because callers start at a directory's offset plus 2, so a place that is
    // found is never 0.
    return 0;
}

} // namespace

bool RawFileSys::MOSFileSize(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    const uint64_t S = SectorMultiplier() * kSector;
    SourceWindow w(*this, sourcePath, startSector, S);
    if (!w.Load(0))
        return false;
    // Files with neither TIFF header are read as little-endian.
    const bool be = w.Matches(0, "MM\x00\x2A", 4);
    // Tag 0x0100 is stored differently in the two byte orders. The height tag 0x0101 reads the
    // same both ways, so one pattern serves it below.
    const char* widthTag = be ? "\x01\x00" : "\x00\x01";
    const uint64_t k = w.U32(4, be);
    w.Resize(3 * S, false);
    if (!w.Load(k))
        return false;
    const uint64_t n = w.U16(k, be);
    uint32_t width = 0, height = 0;
    uint64_t z = 0, P = 0;
    if (w.Contains(k + 4, 1) && !Stopped()) {
        for (uint64_t i = k + 2; i < k + 2 + 12 * n && w.Contains(i, 2); i += 12) {
            // An entry cut off by the window's end yields 0.
            const uint32_t value = w.Contains(i + 8, 4) ? w.U32(i + 8, be) : 0;
            if (w.Matches(i, widthTag, 2)) {
                width = value;
            } else if (w.Matches(i, "\x01\x01", 2)) {
                height = value;
            } else if (w.Matches(i, "\x01\x44", 2)) {
                // The offset is stored here and the byte count added by the next branch, which
                // relies on TIFF's ascending tag order. Offset 4000 and count 90000 give z =
                // 94000; in reverse order the offset would overwrite the count.
                z = value;
            } else if (w.Matches(i, "\x01\x45", 2)) {
                z += value;
            } else if (w.Matches(i, "\x06\x86", 2)) {
                z = uint64_t(w.U32(i + 4, be)) + value;
                P = 0;
                break;
            } else if (w.Matches(i, "\x86\x06", 2)) {
                P = value;
                break;
            }
        }
    }
    // The Leaf packet list must open with the camera profile.
    if (!w.Load(P) || !(w.Matches(P, "PKTS\x00\x00\x00\x01" "camera_profile", 22)
                        || w.Matches(P, "STKP\x01\x00\x00\x00" "camera_profile", 22)))
        return false;
    // A packet is a 52-byte header, whose last four bytes hold the data length, followed by the
    // data. With P = 1000 and a length of 200 the next packet starts at 1252.
    const uint64_t P2 = P + 52 + w.U32(P + 48, be);
    if (w.Load(P2) && w.Matches(P2, "PKTS", 4)) {
        const uint64_t P3 = P2 + 52 + w.U32(P2 + 48, be);
        // The third packet counts as a preview if its data opens with the JPEG marker FF D8, or if
        // the window ends before those two bytes can be checked.
        if (w.Load(P3) && w.Matches(P3, "PKTS", 4)
            && (w.Matches(P3 + 52, "\xFF\xD8", 2) || !w.Contains(P3 + 52, 2))) {
            result.extent.dwPreviewOffset = static_cast<uint32_t>(P3 + 52);
            if (w.Contains(P3 + 48, 4))
                result.extent.dwPreviewLength = w.U32(P3 + 48, be);
        }
    }
    result.SetSize(z);
    QString& name = pApp.m_strCarvingName;
    CarvedNameText::AppendSize(name, width, height);
    CarvedNameText::AppendSector(name, startSector);
    result.FinishExtent();
    return true;
}

bool RawFileSys::Kodak(void* record, QString sourcePath, long long startSector, unsigned char kind)
{
    CarvedResult result(record);
    const uint64_t S = SectorMultiplier() * kSector;
    if (Stopped())
        return false;
    SourceWindow w(*this, sourcePath, startSector, S);
    if (!w.Load(0))
        return false;
    const uint64_t ifd0 = w.U32(4, true);
    if (Stopped())
        return false;

    // A directory's window: from its sector, its entries and two sectors more.
    enum class Read { Ok, Failed, Bad };
    // Failed means the source could not be read or a stop was requested; Bad means the entry count
    // lies outside the window. The sub-IFD steps below answer the two differently, so keep them
    // apart.
    auto loadDirectory = [&](SourceWindow& d, uint64_t at, uint64_t& E) {
        d.Resize(S, false);
        if (!d.Load(at))
            return Read::Failed;
        if (!d.Contains(at + 2, 1))
            return Read::Bad;
        // The length is kept to 16 bits, which also bounds the window: 5462 entries give 65544 %
        // 65536 = 8.
        E = (12 * uint64_t(d.U16(at, true))) % 65536;
        // With S = 512 and E = 600 this is 512 + 1024 = 1536 bytes. The two extra sectors cover
        // the directory's position inside its first sector, the 2-byte count and the remainder of
        // E.
        d.Resize(E - E % S + 2 * S, false);
        return d.Load(at) && !Stopped() ? Read::Ok : Read::Failed;
    };
    SourceWindow d(*this, sourcePath, startSector, S);
    uint64_t E = 0;
    if (loadDirectory(d, ifd0, E) != Read::Ok)
        return false;
    const uint64_t from = ifd0 + 2, to = ifd0 + 2 + E;
    const uint64_t subfile = FindTag(d, from, to, "\x00\xFE");
    if (subfile == 0)
        return false;
    // A subfile type of 1 marks a reduced-resolution image, which must then carry compression,
    // strip offsets and strip byte counts. Other values skip this test.
    if (d.U32(subfile + 8, true) == 1
        && (!FindTag(d, from, to, "\x01\x03") || !FindTag(d, from, to, "\x01\x11")
            || !FindTag(d, from, to, "\x01\x17")))
        return false;
    const uint64_t model = FindTag(d, from, d.End(), "\x01\x10");
    const uint64_t subIfds = FindTag(d, from, to, "\x01\x4A");
    if (model == 0 || subIfds == 0)
        return false;
    const uint64_t M = d.U32(model + 8, true);
    const uint64_t T = d.U16(subIfds + 2, true);
    const uint64_t C = d.U32(subIfds + 4, true);
    const uint64_t V = d.U32(subIfds + 8, true);

    if (Stopped())
        return false;
    SourceWindow t(*this, sourcePath, startSector, S);
    if (!t.Load(M) || !t.Contains(M + 10, 1))
        return false;
    // The maker's text may also stand just before the model text. The window begins at the sector
    // holding M, so those earlier bytes are looked at only when M lies at least 8 bytes into it.
    const bool maker = t.Matches(M, "KODAK", 5) || t.Matches(M, "Kodak", 5)
                       || (M % S >= 8
                           && (t.Matches(M - 8, "Kodak", 5) || t.Matches(M - 6, "KODAK", 5)
                               || t.Matches(M - 6, "Kodak", 5)));
    const bool variant = (kind == 1 && t.Matches(M, "KODAK DC25", 10)) || (kind == 2 && t.Matches(M, "DCS Pro ", 8))
                         || (kind == 3 && t.Matches(M, "Kodak", 5));
    if (!maker || !variant)
        return false;

    uint64_t A = V, B = 0;
    if (C != 1) {
        // The type code T doubles as the element size, which fits LONG, whose code and width are
        // both 4. V = 1000, C = 3 and T = 4 give 1012, so A is read from the second slot at 1004
        // and B from the last at 1008.
        const uint64_t lastAt = V + C * T;
        if (lastAt < 4)
            return true;
        SourceWindow a(*this, sourcePath, startSector, S);
        // A failed read or a stop accepts the file without setting a size here, whereas a slot
        // outside the window refuses it.
        if (!a.Load(V + 4) || Stopped())
            return true;
        if (!a.Contains(V + 4, 4))
            return false;
        A = a.U32(V + 4, true);
        if (!a.Load(lastAt - 4) || Stopped())
            return true;
        if (!a.Contains(lastAt - 4, 4))
            return false;
        B = a.U32(lastAt - 4, true);
    }

    // The strip of a sub-IFD: its offset and byte count.
    auto strip = [&](uint64_t at, bool needSubfile, uint64_t& end) {
        SourceWindow s(*this, sourcePath, startSector, S);
        uint64_t e = 0;
        const Read read = loadDirectory(s, at, e);
        if (read != Read::Ok)
            return read;
        const uint64_t first = at + 2, last = at + 2 + e;
        const uint64_t offsets = FindTag(s, first, last, "\x01\x11");
        const uint64_t counts = FindTag(s, first, last, "\x01\x17");
        if ((needSubfile && !FindTag(s, first, last, "\x00\xFE")) || !offsets || !counts)
            return Read::Bad;
        end = uint64_t(s.U32(offsets + 8, true)) + s.U32(counts + 8, true);
        return Read::Ok;
    };
    uint64_t end = 0;
    Read read = strip(A, true, end);
    // A sub-IFD that could not be read still accepts the file; one that lacks a required tag
    // refuses it.
    if (read != Read::Ok)
        return read == Read::Failed;
    // This size stands if there is no second strip to read, or if reading B's directory fails
    // below.
    result.SetSize(end);
    result.extent.dwPreviewOffset = 0;
    result.extent.dwPreviewLength = static_cast<uint32_t>(end);
    if (C == 1)
        return true;
    read = strip(B, false, end);
    if (read != Read::Ok)
        return read == Read::Failed;
    result.SetSize(end + 1);
    result.extent.dwPreviewLength = static_cast<uint32_t>(end + 1);
    return true;
}
