// 7-Zip archives: the start header gives the place and length of the header
// that ends the archive.
#include "recovery/carving/CarvedResult.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/carving/SourceWindow.h"

#include <zlib.h>

namespace {

constexpr uint64_t kSevenZipSignatureHeader = 32;

uint64_t SevenZipU64(const SourceWindow& w, uint64_t at)
{
    return uint64_t(w.U32(at + 4, false)) << 32 | w.U32(at, false);
}

} // namespace

bool RawFileSys::SevenZip(void* record, QString sourcePath, long long startSector, unsigned long maxKiB,
                          bool* exact)
{
    CarvedResult result(record);
    SourceWindow w(*this, sourcePath, startSector, SectorMultiplier() * 512u);
    if (!w.Load(0) || !w.Matches(0, "7z\xBC\xAF\x27\x1C", 6))
        return false;
    const unsigned char* startHeader = w.At(12, 20);
    const uint64_t offset = SevenZipU64(w, 12);
    const uint64_t length = SevenZipU64(w, 20);
    const uint64_t end = kSevenZipSignatureHeader + offset + length;
    // A start header that its check does not confirm (an archive still being
    // written leaves it zero) tells nothing: the record's limit is taken, as
    // for any archive nothing measures.
    if (!startHeader || crc32(0, startHeader, 20) != w.U32(8, false) || offset > end || length > end)
        return HeaderWithoutExactSize(record, maxKiB);
    result.SetSize(end);
    result.FinishExtent();
    if (exact)
        *exact = true;
    return true;
}
