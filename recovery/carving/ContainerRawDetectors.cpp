// Camera-RAW detectors of files that are no TIFF themselves but carry a JPEG
// preview with an EXIF block: Fujifilm RAF and Sigma X3F.
#include "recovery/carving/CarvedNameText.h"
#include "recovery/carving/CarvedResult.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/carving/TiffDirectory.h"
#include "recovery/core/GlobalApp.h"

#include <algorithm>

using namespace TiffDirectory;

namespace {

constexpr uint64_t kSector = 512;
// This is 20 MiB. MeasureX3f checks its bounds against this figure even when the first pass has
// loaded only 1 MiB.
constexpr uint64_t kX3fWindow = 20971520;
constexpr uint64_t kX3fFirstPass = 1048576;
const char kJpegWithApp1[] = "\xFF\xD8\xFF\xE1";
// The three places lie 8 bytes apart because each holds a 4-byte offset followed by a 4-byte
// length.
constexpr uint64_t kRafJpeg = 84;
constexpr uint64_t kRafCfaHeader = 92;
constexpr uint64_t kRafCfa = 100;

} // namespace

// Once the signature matches, the candidate is accepted whatever else is found: a lacking EXIF
// block costs pieces of the name, not the hit. The size comes from the header's own directory,
// while the name and thumbnail come from the EXIF block of the first JPEG in the window.
bool RawFileSys::FUJI(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    const uint64_t S = SectorMultiplier() * kSector;
    SourceWindow w(*this, sourcePath, startSector, 3 * S);
    if (!w.Load(0) || !w.Matches(0, "FUJIFILM", 8))
        return false;
    const uint64_t W = w.Size();
    CarvedNameText::CameraPieces pieces;
    if (!Stopped()) {
        uint64_t J = 0;
        bool found = false;
        for (; J + 4 < W; ++J) {
            if (w.Matches(J, kJpegWithApp1, 4)) {
                found = true;
                break;
            }
        }
        // The header's directory, big-endian at fixed places: the JPEG, the CFA
        // header and the CFA data, each as offset and length from the file start.
        auto field = [&](uint64_t at) -> uint64_t { return at + 4 <= W ? w.U32(at, true) : 0; };
        // The size is the furthest end of the three areas. A JPEG at 148 with 1000 bytes ends at
        // 1148 and CFA data at 5000 with 20000 bytes ends at 25000, so the size is 25000. A field
        // outside the window counts as 0 and cannot win.
        uint64_t size = 0;
        for (const uint64_t at : {kRafJpeg, kRafCfaHeader, kRafCfa})
            size = std::max(size, field(at) + field(at + 4));
        result.SetSize(size);
        result.extent.dwPreviewOffset = static_cast<uint32_t>(field(kRafJpeg));
        result.extent.dwPreviewLength = static_cast<uint32_t>(field(kRafJpeg + 4));
        const bool exifBe = found && J + 16 < W && w.Matches(J + 12, "MM\x00\x2A", 4);
        if (!found)
            J = 0;
        // The TIFF header follows 12 bytes after the JPEG start: 2 for SOI, 2 for the APP1 marker,
        // 2 for its length and 6 for the Exif identifier. Offsets inside the block count from T.
        // With J = 148, T is 160 and M is read at 164; an M of 8 puts the directory at 168.
        const uint64_t T = J + 12;
        const uint64_t M = J + 20 < W ? w.U32(J + 16, exifBe) : 0;
        SourceWindow d(*this, sourcePath, startSector, 3 * S);
        if (M != 0 && d.Load(T + M)) {
            const uint32_t count = CountAt(d, T + M, exifBe);
            Walk(d, T + M, count, exifBe, [&](const Entry& e, uint64_t at) {
                CaptureNameTag(pieces, d, e, at, T);
                return true;
            });
            // The thumbnail is described by the directory linked after the first one; a link of 0
            // ends the chain.
            const uint64_t N1 = NextAt(d, T + M, count, exifBe);
            if (N1 != 0 && d.Load(T + N1))
                TakeThumbnail(d, T + N1, exifBe, result.extent.nThumbnailOffset, result.extent.nThumbnailLength, T);
        }
    }
    result.FinishExtent();
    QString& name = pApp.m_strCarvingName;
    // Join only appends, so text already in this shared member would end up in front of the new
    // name.
    name.clear();
    pieces.Join(name, startSector, true);
    return true;
}

namespace {

// The X3F measurement over a window whose logical size is kX3fWindow; the
// part loaded may be shorter, and every look past it shows in the window's reach.
void MeasureX3f(const SourceWindow& w, CarvedResult& result, CarvedNameText::CameraPieces& pieces,
                uint32_t& width, uint32_t& height)
{
    const uint64_t W = kX3fWindow;
    const uint64_t L = W - 1;
    static const char kDirectory[] = "SECd\x00\x00\x02\x00";
    static const char kImage[] = "SECi\x00\x00\x02\x00";
    const uint64_t loaded = std::min(w.Size(), W - 1);
    const unsigned char* all = w.At(0, loaded);
    uint64_t d = static_cast<uint64_t>(std::search(all, all + loaded, kDirectory, kDirectory + 8) - all);
    // A failed search leaves d equal to loaded. Noting a reach of the whole window makes Sigma see
    // that the first pass was too short and measure again.
    if (d + 8 > loaded)
        w.NoteReach(0, W);
    // On a full window without the directory mark, d is moved to W - 10. That makes n 0 and the
    // next bound check return, with no size set.
    if (d + 9 >= W)
        d = W >= 10 ? W - 10 : 0;
    const uint64_t n = d + 12 < W ? w.U32(d + 8, false) : 0;
    if (d + 80 + 12 * n >= W)
        return;
    result.SetSize(uint64_t(w.U32(d + 72, false)) + 76);
    // It lives outside the loop because the EXIF block is looked for from the last section offset
    // read.
    uint64_t t = 0;
    if (!Stopped()) {
        for (uint64_t k = 0; k < n; ++k) {
            const uint64_t e = d + 12 + 12 * k;
            if (e + 4 >= W)
                break;
            t = w.U32(e, false);
            if (t + 8 > L)
                break;
            if (!w.Matches(t, kImage, 8))
                continue;
            if (t + 32 > L)
                break;
            // The JPEG starts 28 bytes into the image section, after the fields that hold width
            // and height. Sections with other content are passed over until one matches.
            if (w.Matches(t + 28, kJpegWithApp1, 4)) {
                width = w.U32(t + 16, false);
                height = w.U32(t + 20, false);
                result.extent.dwPreviewOffset = static_cast<uint32_t>(t + 28);
                if (e + 8 < W)
                    result.extent.dwPreviewLength = w.U32(e + 4, false) - 30;
                break;
            }
        }
    }
    // The EXIF block of the JPEG preview.
    const uint64_t T = t + 40;
    // The big-endian test runs only when the "II" test has failed, so be stays false for
    // little-endian blocks. For a section at 1000 the JPEG is at 1028, T is 1040 and the first
    // directory is read at 1048.
    bool be = false;
    const bool tiff = T + 4 < W && (w.Matches(T, "II\x2A\x00", 4) || (be = w.Matches(T, "MM\x00\x2A", 4)));
    if (!tiff || Stopped())
        return;
    bool dng = false;
    uint64_t X = 0;
    Walk(w, T + 8, CountAt(w, T + 8, be), be, [&](const Entry& e, uint64_t at) {
        if (e.tag == DngVersion)
            dng = true;
        else if (e.tag == ExifIfd) {
            X = e.value;
            return false;
        } else if (e.tag == Make || e.tag == Model || e.tag == DateTime)
            CaptureNameTag(pieces, w, e, at, T);
        return true;
    });
    // The date survives here, but the camera text does not, and the maker note is not searched for
    // a thumbnail.
    if (dng) {
        pieces.DropCamera();
        return;
    }
    if (X == 0)
        return;
    uint64_t note = 0;
    Walk(w, T + X, CountAt(w, T + X, be), be, [&](const Entry& e, uint64_t) {
        if (e.tag != MakerNote)
            return true;
        if (w.Contains(T + e.value, 1))
            note = T + e.value;
        return false;
    });
    // The entry count is read 10 bytes into the maker note, yet the thumbnail offset is still
    // taken from T and not from the note. The walk ends at the length entry, so the offset entry
    // has to come before it.
    if (note != 0 && !Stopped())
        Walk(w, note + 10, CountAt(w, note + 10, be), be, [&](const Entry& e, uint64_t) {
            if (e.tag == 0x001A)
                result.extent.nThumbnailOffset = static_cast<int32_t>(T + e.value);
            else if (e.tag == 0x001B) {
                result.extent.nThumbnailLength = static_cast<int32_t>(e.value);
                return false;
            }
            return true;
        });
}

} // namespace

// A matching signature is enough for a hit. If neither pass finds a directory, the size stays 0.
bool RawFileSys::Sigma(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    // The sections of small files lie near their start: a first pass reads
    // 1 MiB, and the whole window is read only when the pass looked past it.
    SourceWindow w(*this, sourcePath, startSector, kX3fFirstPass);
    if (!w.Load(0) || !w.Matches(0, "FOVb", 4))
        return false;
    CarvedNameText::CameraPieces pieces;
    uint32_t width = 0, height = 0;
    MeasureX3f(w, result, pieces, width, height);
    // Everything the first pass wrote is reset before measuring again. Otherwise a preview or
    // camera text from the short window could remain where the second pass finds none.
    if (w.Reach() > w.Size()) {
        result.SetSize(0);
        result.extent = tagExtentInfo{};
        pieces = CarvedNameText::CameraPieces();
        width = height = 0;
        w.Resize(kX3fWindow, false);
        if (w.Load(0))
            MeasureX3f(w, result, pieces, width, height);
    }
    pieces.SetSize(width, height);
    pieces.Join(pApp.m_strCarvingName, startSector);
    result.FinishExtent();
    return true;
}
