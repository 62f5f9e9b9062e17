// QuickTime movies, measured by their top-level atoms; the movie atom gives
// the play time, the EXIF block some cameras keep in it, and the title.
#include <algorithm>

#include "recovery/carving/CarvedNameText.h"
#include "recovery/carving/CarvedResult.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/carving/SourceWindow.h"
#include "recovery/carving/StopRequest.h"
#include "recovery/carving/WindowText.h"
#include "recovery/core/GlobalApp.h"

namespace {

constexpr uint64_t kSector = 512;
// A larger movie atom rejects the file, which bounds the window that has to hold the whole atom.
constexpr uint64_t kMovieAtomLimit = 1073741823;
constexpr uint64_t kTitleText = 128;
constexpr uint16_t kTagMake = 0x010F;
constexpr uint16_t kTagModel = 0x0110;
constexpr uint16_t kTagDateTime = 0x0132;

// Camera models whose movies the saver treats on their own, with the bytes
// compared (the terminating zero included).
struct CameraModel
{
    // Comparing the terminating zero as well keeps a short model name from matching a longer one
    // that begins the same.
    const char* text;
    uint64_t bytes;
    uint8_t code;
};
constexpr CameraModel kCameraModels[] = {
    {"Canon EOS 60D", 14, 1},         {"Canon EOS REBEL T3i", 20, 2}, {"Canon EOS 1100D", 16, 3},
    {"Canon PowerShot A2200", 22, 4}, {"Canon PowerShot A810", 21, 5}, {"Canon EOS 650D", 15, 6},
    {"Canon EOS 70D", 14, 7},
};

// Width in bytes of one value of an EXIF field type; an unknown type gives 0, so its field counts
// as empty.
uint64_t TypeBytes(uint16_t type)
{
    switch (type) {
    case 1: case 2: case 6: case 7:
        return 1;
    case 3: case 8:
        return 2;
    case 4: case 9: case 11:
        return 4;
    case 5: case 10: case 12:
        return 8;
    default:
        return 0;
    }
}

// The size of the atom at `at`: a size field of 1 announces a 64-bit size
// behind the type, which movies over 4 GiB need.
uint64_t AtomSize(const SourceWindow& w, uint64_t at)
{
    const uint32_t size = w.U32(at, true);
    if (size != 1)
        return size;
    // The high word comes first and is widened before the shift: words 1 and 16 give 4294967312
    // bytes.
    return uint64_t(w.U32(at + 8, true)) << 32 | w.U32(at + 12, true);
}

// What the movie atom yields for the carved name, kept aside until the file is accepted; 0 and
// empty mean not found.
struct MovieFacts
{
    uint64_t seconds = 0;
    QByteArray date;
};

// The EXIF block behind a "CNDA" atom at `j` of the movie atom's window.
void ReadCameraBlock(const SourceWindow& b, uint64_t j, uint64_t end, tagNTDIR* entry, MovieFacts& facts)
{
    // The TIFF header follows "CNDA", the JPEG and APP1 markers, the segment length and "Exif"
    // with two zeros: 4 + 4 + 2 + 6 = 16 bytes. Value offsets count from here.
    const uint64_t t = j + 16;
    const bool big = b.Matches(t, "MM", 2);
    // The directory is taken to follow the 8-byte TIFF header directly, so its count is at j + 24
    // and its 12-byte entries start at j + 26.
    const uint64_t count = b.U16(j + 24, big);
    for (uint64_t e = j + 26; e < j + 26 + 12 * count && b.Contains(e, 12) && !StopRequested(); e += 12) {
        const uint16_t tag = b.U16(e, big);
        if (tag != kTagMake && tag != kTagModel && tag != kTagDateTime)
            continue;
        const uint64_t size = TypeBytes(b.U16(e + 2, big)) * b.U32(e + 4, big);
        const uint64_t data = t + b.U32(e + 8, big);
        // Offset and length come from the data, so a value reaching the end of the valid bytes is
        // passed over.
        if (data + size >= end || size >= end - b.Base())
            continue;
        if (tag == kTagDateTime) {
            // Colons do not suit file names: "2011:05:03 10:20:30" becomes "2011-05-03 10-20-30".
            facts.date = WindowText(b, data, size).replace(':', '-');
        } else if (tag == kTagModel) {
            // A model outside the table leaves code 0.
            entry->bCameraModel = 0;
            // 22 is the longest comparison in kCameraModels; a longer entry there needs a larger
            // value here.
            if (data + 22 >= end)
                continue;
            for (const CameraModel& m : kCameraModels) {
                if (b.Matches(data, m.text, m.bytes)) {
                    entry->bCameraModel = m.code;
                    // This flag also lets GetMOVFileSize accept the file without having seen both
                    // a movie and a media atom.
                    entry->bTypeFlags |= 0x10;
                }
            }
        }
    }
}

} // namespace

// Walks the top-level atoms from byte 0, adding each size to P, until a stop request, a failed
// load, an unknown type or a zero size. P is then the file size. The file counts as a movie when a
// movie (or free) atom and a media atom were passed, or when a listed camera model was found.
bool RawFileSys::GetMOVFileSize(void* record, QString sourcePath, long long startSector, bool* exact)
{
    CarvedResult result(record);
    tagNTDIR* entry = static_cast<tagNTDIR*>(record);
    // The movie's sectors may hold further files: the core looks at them again.
    if (exact)
        *exact = false;
    const uint64_t S = SectorMultiplier() * kSector;
    // Two sectors leave room for an atom header that begins at the end of the first.
    SourceWindow w(*this, sourcePath, startSector, 2 * S);
    if (!w.Load(0))
        return false;
    uint64_t P = 0;
    if (w.Matches(4, "ftyp", 4)) {
        // "qt  " may stand as the major brand at 8 or as the first compatible brand at 16; any
        // other "ftyp" file is refused here.
        if (!w.Matches(8, "qt  ", 4) && !w.Matches(16, "qt  ", 4))
            return false;
        P = w.U32(0, true);
    }
    // These are stepped over, but count neither as movie nor as media.
    static const char* const kStepped[] = {"ftyp", "wide", "skip", "pict", "junk", "pnot", "uuid", "PICT"};
    bool movie = false;
    bool media = false;
    MovieFacts facts;
    // A reference to the shared carving name, so title, date and play time are written straight
    // into it.
    QString& name = pApp.m_strCarvingName;
    while (!StopRequested() && w.Load(P)) {
        const uint64_t N = AtomSize(w, P);
        bool known = w.Matches(P + 4, "mdat", 4) || w.Matches(P + 4, "free", 4);
        for (const char* type : kStepped)
            known = known || w.Matches(P + 4, type, 4);
        if (w.Matches(P + 4, "moov", 4)) {
            if (N > kMovieAtomLimit)
                return false;
            const uint64_t o = P % S;
            SourceWindow b(*this, sourcePath, startSector, RoundUpToSectors(N, S));
            if (!b.Load(P))
                break;
            // Only what the source really held is searched.
            const uint64_t end = b.Base() + b.Valid();
            // The types are sought at every byte rather than by following atom sizes, so nesting
            // does not matter.
            for (uint64_t j = b.Base(); j + 4 < end; ++j) {
                if (b.Matches(j, "mvhd", 4)) {
                    // Counted from the type, the time scale is at 16 and the duration at 20 in a
                    // version 0 header. A duration of 1500 at scale 600 gives 2 seconds; a zero
                    // scale is skipped to avoid dividing by it.
                    const uint32_t scale = b.U32(j + 16, true);
                    if (scale)
                        facts.seconds = b.U32(j + 20, true) / scale;
                } else if (j + 8 < end && b.Matches(j, "CNDA", 4) && b.Matches(j + 4, "\xFF\xD8\xFF\xE1", 4)) {
                    ReadCameraBlock(b, j, end, entry, facts);
                    // Skips the block's fixed header, which has just been read.
                    j += 24;
                }
            }
            // The title from the user data, read over the whole atom.
            b.Resize(RoundUpToSectors(o + 4 + N, S), false);
            if (b.Load(P)) {
                static const char* const kChildren[] = {"prfl", "clip", "trak", "ctab", "cmov", "rmra", "mvhd"};
                // Steps over the direct children, starting behind the movie atom's own size and
                // type.
                for (uint64_t c = P + 8; b.Contains(c, 8);) {
                    if (b.Matches(c + 4, "udta", 4)) {
                        const uint64_t u = c + 4;
                        if (b.U32(c, true) >= 13
                            && (b.Matches(u + 8, "\xA9nam", 4) || b.Matches(u + 8, "\xA9snk", 4))) {
                            const uint64_t M = b.U32(u + 4, true);
                            // An entry spends 12 bytes on size, type, text length and language, so
                            // M = 20 leaves 8 bytes of text. The test for 12 keeps the subtraction
                            // from wrapping.
                            if (M >= 12 && b.Contains(u + 16, std::min(M - 12, kTitleText)))
                                name = QString::fromUtf8(WindowText(b, u + 16, std::min(M - 12, kTitleText)));
                        }
                        // Only the first user data atom is looked at, whether or not it gave a
                        // title.
                        break;
                    }
                    bool child = false;
                    for (const char* type : kChildren)
                        child = child || b.Matches(c + 4, type, 4);
                    const uint64_t size = b.U32(c, true);
                    // A zero size would keep c on the same child forever.
                    if (!child || size == 0)
                        break;
                    c += size;
                }
            }
            movie = true;
        } else if (w.Matches(P + 4, "mdat", 4)) {
            media = true;
        } else if (w.Matches(P + 4, "free", 4)) {
            // A free atom stands where an edited movie's atom was.
            movie = true;
        } else if (!known) {
            // P stays at the end of the last known atom, so foreign data behind the movie is not
            // counted.
            break;
        }
        // Without a size the walk cannot advance, and this atom adds nothing to P.
        if (N == 0)
            break;
        P += N;
    }
    if (!(movie && media) && !(entry->bTypeFlags & 0x10))
        return false;
    result.SetSize(P);
    if (!facts.date.isEmpty())
        CarvedNameText::AppendDate(name, facts.date);
    // Title "Trip", 95 seconds and start sector 2048 give "Trip-95 sec-2048"; without a play time
    // the sector is left out as well.
    if (facts.seconds) {
        if (!name.isEmpty())
            name += QLatin1Char('-');
        name += QString::number(facts.seconds) + QStringLiteral(" sec");
        name += QLatin1Char('-') + QString::number(startSector);
    }
    return true;
}
