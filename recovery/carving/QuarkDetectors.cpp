// QuarkXPress documents of the later layout, in both byte orders: they have
// no length field; their 1 KiB blocks are chained by link words, and the
// file ends a fixed allowance behind the chain's last link.
#include "recovery/carving/CarvedResult.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/carving/SourceWindow.h"
#include "recovery/carving/StopRequest.h"

namespace {

constexpr uint64_t kSector = 512;
constexpr uint64_t kHeadWindow = 10485760;
constexpr uint64_t kBlock = 1024;
constexpr uint64_t kLargestBlock = 524287999;
// More links than a document of the largest block number can have: a chain
// that runs in a circle ends there.
constexpr uint64_t kMostLinks = 1u << 20;

enum class QxpVersion { None, C, D, E };

QxpVersion Version(const SourceWindow& w, bool big)
{
    if (!w.Matches(12, "X", 1))
        return QxpVersion::None;
    const auto pair = [&](char letter, char pad) {
        const char bytes[4] = {big ? pad : letter, big ? letter : pad, big ? pad : letter, big ? letter : pad};
        return w.Matches(8, bytes, 4);
    };
    for (const auto& [letter, version] :
         {std::pair<char, QxpVersion>{'C', QxpVersion::C}, {'D', QxpVersion::D}, {'E', QxpVersion::E}})
        if (pair(letter, '\0') || pair(letter, ' '))
            return version;
    return QxpVersion::None;
}

bool MeasureQxp(RawFileSys& fs, const QString& path, long long startSector, CarvedResult& result, bool big)
{
    const uint64_t S = fs.SectorMultiplier() * kSector;
    SourceWindow w(fs, path, startSector, kHeadWindow);
    if (!w.Load(0) || !w.Matches(0, big ? "\0\0MMXPR3" : "\0\0IIXPR3", 8))
        return false;
    const QxpVersion version = Version(w, big);
    if (version == QxpVersion::None)
        return false;
    const uint64_t P = w.U32(1052, big);
    uint64_t start = 0;
    uint64_t allowance = 512000;
    if (P < 984) {
        const uint64_t N = w.U32(P + 1060, big);
        start = N * kBlock + (version == QxpVersion::C ? 0 : kBlock);
        allowance = N < 401 ? 102400 : N <= 6000 ? 512000 : 1536000;
    } else {
        const uint64_t at = version == QxpVersion::C ? 25596 : version == QxpVersion::D ? 32764 : 35836;
        start = uint64_t(w.U32(at, big)) * kBlock;
    }
    if (start < 4)
        return false;
    uint64_t v = start - 4;
    w.Resize(4 * S, false);
    for (uint64_t links = 0; !StopRequested(); ++links) {
        if (links == kMostLinks)
            return false;
        if (!w.Load(v))
            return true;
        const uint64_t before = v;
        if (w.U8(big ? v : v + 3) == 0xFF) {
            v += kBlock * w.U16(v + 4, big);
        } else if (w.U32(v, big) == 0) {
            result.SetSize(v + allowance);
            return true;
        } else {
            const uint64_t L = w.U32(v, big);
            if (L > kLargestBlock)
                return false;
            v = L * kBlock - 4;
        }
        // A link to itself would never end.
        if (v == before)
            return false;
    }
    result.SetSize(v);
    return true;
}

} // namespace

bool RawFileSys::QXPMotorola(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    return MeasureQxp(*this, sourcePath, startSector, result, true);
}

bool RawFileSys::QXPIntel(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    return MeasureQxp(*this, sourcePath, startSector, result, false);
}
