// Office documents: compound files of Office 97-2004, confirmed by their
// root directory entry and an application stream and measured from their
// sector allocation table, and Office Open XML archives, measured by their
// ZIP records. The part flags they set give the carved file its extension.
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "recovery/carving/CarvedResult.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/carving/SourceWindow.h"
#include "recovery/carving/StopRequest.h"
#include "recovery/carving/ZipRecords.h"
#include "recovery/core/GlobalApp.h"

namespace {

constexpr uint64_t kSector = 512;
constexpr uint64_t kHeaderArrayEnd = 512;
// The header's list of FAT sectors runs from here to its end.
constexpr uint64_t kHeaderFatList = 76;
constexpr uint64_t kNoFatPattern = 20971520;
constexpr uint64_t kLargestDocument = 1073741824;
constexpr uint64_t kOpenXmlWindow = 4194304;
constexpr uint32_t kFreeSector = 0xFFFFFFFFu;
constexpr uint32_t kFirstSpecial = 0xFFFFFFFCu;

// Stream names as a directory entry stores them (UTF-16LE); the high byte of
// the last character is not compared.
struct StreamName
{
    const char* bytes;
    uint64_t width;
    unsigned char GlobalApp::*flag;
};
const StreamName kStreams[] = {
    {"W\0o\0r\0d\0D\0o\0c\0u\0m\0e\0n\0t", 23, &GlobalApp::m_bOfficeWord},
    {"P\0o\0w\0e\0r\0P\0o\0i\0n\0t\0 \0D\0o\0c", 27, &GlobalApp::m_bOfficePowerPoint},
    {"P\0i\0c\0t\0u\0r\0e\0s", 15, &GlobalApp::m_bOfficePowerPoint},
    {"W\0o\0r\0k\0b\0o\0o\0k", 15, &GlobalApp::m_bOfficeExcel},
};

// The compound file's own sector size from the header's sector shift:
// 512 bytes in version 3, 4096 in version 4.
uint64_t CompoundSectorBytes(const SourceWindow& w)
{
    const uint16_t shift = w.U16(30, false);
    return shift == 12 ? 4096 : 512;
}

} // namespace

namespace {

// The end estimate from allocation entries from `from` up to `limit`: the
// sector after the last link, plus one per end-of-chain, FAT or DIFAT entry
// behind it. Fewer than five special entries show no allocation table.
uint64_t FatEstimate(const SourceWindow& w, uint64_t from, uint64_t limit, uint64_t sectorBytes)
{
    uint64_t last = 0;
    uint64_t specials = 0;
    uint64_t sinceLast = 0;
    bool inRun = false;
    for (uint64_t p = from; w.Contains(p, 4) && p < (inRun ? limit : limit - 4); p += 4) {
        const uint32_t entry = w.U32(p, false);
        if (entry >= kFirstSpecial) {
            ++specials;
            if (entry != kFreeSector)
                ++sinceLast;
            inRun = true;
        } else {
            last = entry;
            sinceLast = 0;
            inRun = false;
        }
    }
    if (specials < 5)
        return kNoFatPattern;
    return (last + 1 + sinceLast) * sectorBytes;
}

} // namespace

uint64_t RawFileSys::SizeJumpOffset(QString sourcePath, long long startSector, uint64_t offset, uint64_t sectorBytes)
{
    if (StopRequested())
        return 0;
    const uint64_t S = SectorMultiplier() * kSector;
    SourceWindow w(*this, sourcePath, startSector, 2 * S + sectorBytes);
    if (!w.Load(offset))
        return 0;
    // Over the header only its FAT sector list counts; a FAT sector is read whole.
    return FatEstimate(w, offset, offset + (offset == 0 ? kHeaderArrayEnd : sectorBytes), sectorBytes);
}

bool RawFileSys::RootVerification(QString sourcePath, long long startSector, uint64_t directory, uint64_t limit)
{
    pApp.m_bOfficeWord = 0;
    pApp.m_bOfficePowerPoint = 0;
    pApp.m_bOfficeExcel = 0;
    if (StopRequested())
        return false;
    const uint64_t S = SectorMultiplier() * kSector;
    SourceWindow w(*this, sourcePath, startSector, 8 * S);
    if (!w.Load(directory))
        return false;
    uint64_t p = directory;
    if (!w.Matches(p, "R\0o\0o\0t\0 \0E\0n\0t\0r\0y", 19) && !w.Matches(p, "\0R\0\0", 4))
        return false;
    p += 19;
    if (w.Matches(p, "\0R\0\0", 4))
        p += 4;
    for (uint64_t i = 0; i < limit && w.Contains(p + i, 27); ++i) {
        for (const StreamName& s : kStreams) {
            if (w.Matches(p + i, s.bytes, s.width)) {
                pApp.*s.flag = 1;
                return true;
            }
        }
    }
    return false;
}

namespace {

// The end of the last sector in use by the compound file's sector
// allocation tables (FAT sectors from the header and the DIFAT chain); 0 when
// a table cannot be read.
uint64_t SectorTableEnd(const RawFileSys& fs, const QString& sourcePath, long long startSector,
                        const SourceWindow& header, uint64_t sectorBytes)
{
    // The FAT sectors in order: the header's list, then the DIFAT chain's.
    std::vector<uint32_t> fatSectors;
    const uint64_t listed = kHeaderArrayEnd - kHeaderFatList;
    for (uint64_t at = kHeaderFatList; at < kHeaderFatList + listed; at += 4) {
        const uint32_t sector = header.U32(at, false);
        if (sector < kFirstSpecial)
            fatSectors.push_back(sector);
    }
    const uint64_t perSector = sectorBytes / 4;
    SourceWindow table(fs, sourcePath, startSector, sectorBytes + fs.SectorMultiplier() * kSector);
    uint32_t difat = header.U32(68, false);
    for (uint32_t n = header.U32(72, false); n > 0 && difat < kFirstSpecial && !StopRequested(); --n) {
        const uint64_t at = (uint64_t(difat) + 1) * sectorBytes;
        if (!table.Load(at) || !table.Contains(at, sectorBytes))
            return 0;
        for (uint64_t i = 0; i + 1 < perSector; ++i) {
            const uint32_t sector = table.U32(at + 4 * i, false);
            if (sector < kFirstSpecial)
                fatSectors.push_back(sector);
        }
        difat = table.U32(at + sectorBytes - 4, false);
    }
    // The last FAT sector with an entry in use holds the last sector of the file.
    for (size_t k = fatSectors.size(); k-- > 0 && !StopRequested();) {
        const uint64_t at = (uint64_t(fatSectors[k]) + 1) * sectorBytes;
        if (!table.Load(at) || !table.Contains(at, sectorBytes))
            return 0;
        for (uint64_t i = perSector; i-- > 0;) {
            if (table.U32(at + 4 * i, false) != kFreeSector)
                return (k * perSector + i + 2) * sectorBytes;
        }
    }
    return 0;
}

} // namespace

bool RawFileSys::MSOffice2004(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    const uint64_t S = SectorMultiplier() * kSector;
    SourceWindow w(*this, sourcePath, startSector, 2 * S);
    if (!w.Load(0) || !w.Matches(0, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        return false;
    pApp.m_bOfficeBinary = 1;
    pApp.m_bOfficeOpenXml = 0;
    const uint64_t sectorBytes = CompoundSectorBytes(w);
    const uint64_t D = (uint64_t(w.U32(48, false)) + 1) * sectorBytes;
    const uint64_t m = SectorMultiplier();

    // The last FAT sector: listed in the header, or, in a large file, in
    // the last sector of the DIFAT chain, which is followed for as many
    // sectors as the header counts.
    uint64_t J = 0;
    const uint32_t difatSectors = w.U32(72, false);
    if (difatSectors == 0) {
        J = SizeJumpOffset(sourcePath, startSector, 0, sectorBytes);
    } else {
        uint32_t difat = w.U32(68, false);
        SourceWindow chain(*this, sourcePath, startSector, 2 * S + sectorBytes);
        uint64_t at = (uint64_t(difat) + 1) * sectorBytes;
        if (!chain.Load(at))
            return false;
        // A chain that comes back to a sector it passed (damage, or zeros
        // past the end of the source) ends there: the count in the header
        // may be billions.
        std::unordered_set<uint32_t> passed{difat};
        for (uint32_t n = 1; n < difatSectors && !StopRequested(); ++n) {
            const uint32_t next = chain.U32(at + sectorBytes - 4, false);
            if (next >= kFirstSpecial || !passed.insert(next).second)
                break;
            difat = next;
            at = (uint64_t(difat) + 1) * sectorBytes;
            if (!chain.Load(at))
                return false;
        }
        // The pointer that closes a DIFAT sector is no FAT sector number.
        J = FatEstimate(chain, at, at + sectorBytes - 4, sectorBytes);
    }
    if (J == D)
        return false;
    uint64_t F = 0;
    if (J > D) {
        if (!RootVerification(sourcePath, startSector, D, 4096 * m))
            return false;
        F = SizeJumpOffset(sourcePath, startSector, J, sectorBytes);
    } else {
        F = SizeJumpOffset(sourcePath, startSector, J, sectorBytes);
        if (!RootVerification(sourcePath, startSector, D, 5120 * m))
            return false;
    }
    // The sector tables name every sector in use: the file ends with the
    // last of them. The estimate above stays for tables that cannot be read.
    const uint64_t tablesEnd = SectorTableEnd(*this, sourcePath, startSector, w, sectorBytes);
    if (tablesEnd > D)
        F = tablesEnd;
    if (F < D)
        F = D + 5120 * m;
    if (F > kLargestDocument) {
        result.SetSize(0);
        result.extent.dwPreviewOffset = 0;
        result.extent.dwPreviewLength = 0;
        return false;
    }
    result.SetSize(F);
    return true;
}

bool RawFileSys::MSOffice2008(void* record, QString sourcePath, long long startSector, bool* exact)
{
    CarvedResult result(record);
    if (StopRequested())
        return false;
    SourceWindow w(*this, sourcePath, startSector, SectorMultiplier() * kSector);
    if (!w.Load(0) || !w.Matches(0, "PK\x03\x04", 4))
        return false;
    w.Resize(kOpenXmlWindow, false);
    if (!w.Load(0))
        return false;
    pApp.m_bPlainZip = 1;
    pApp.m_bOfficeWord = 0;
    pApp.m_bOfficePowerPoint = 0;
    pApp.m_bOfficeExcel = 0;
    if (StopRequested())
        return false;
    const ZipWalk walk = WalkZipRecords(w);
    if (walk.word || walk.excel || walk.powerPoint) {
        pApp.m_bOfficeWord = walk.word;
        pApp.m_bOfficeExcel = walk.excel;
        pApp.m_bOfficePowerPoint = walk.powerPoint;
        pApp.m_bPlainZip = 0;
        pApp.m_bOfficeBinary = 0;
        pApp.m_bOfficeOpenXml = 1;
    }
    if (walk.readFailed || !walk.central || pApp.m_bPlainZip)
        return false;
    // Only an archive walked to its end record is known to end there.
    if (exact)
        *exact = walk.ended;
    result.SetSize(walk.end);
    return true;
}
