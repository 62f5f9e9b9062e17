/*
 * Holds what the size detectors share: the sector unit, the decrypt setting, a check against the
 * end of the source and byte-order helpers. Further state lives in the global pApp, so
 * constructing an object also clears the flags and the name text there.
 */
#include "recovery/carving/RawFileSys.h"

#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/results/tagNTDIR.h"

#include <climits>
#include <cstring>
#include <vector>

RawFileSys::RawFileSys()
    : QObject(nullptr)
{
    Initialize();
}

RawFileSys::~RawFileSys() = default;

void RawFileSys::Initialize()
{
    pApp.m_bOfficeBinary = 0;
    pApp.m_bOfficeOpenXml = 0;
    pApp.m_bOfficeWord = 0;
    pApp.m_bOfficeExcel = 0;
    pApp.m_bOfficePowerPoint = 0;
    pApp.m_bPlainZip = 0;
    pApp.m_bEpsTitleFound = 0;
    pApp.m_bIllustratorPdf = 0;
    pApp.m_bPdfTitleFound = 0;
    pApp.m_bMailFlag1 = 0;
    pApp.m_bMailFlag2 = 0;
    pApp.m_bCarveSpare = 0;
    pApp.m_strCarvingName.clear();
}

void RawFileSys::SetPhysicalSectorSize(unsigned int multiplier, bool decrypt)
{
    // A multiplier of 0 would make SourceHolds divide by zero.
    m_nSectorMultiplier = multiplier == 0 ? 1 : multiplier;
    m_bDecryptRead = decrypt ? 1 : 0;
}

bool RawFileSys::SourceHolds(const QString& sourcePath, long long startSector, uint64_t end) const
{
    if (end == 0)
        return true;
    const uint64_t sectorBytes = uint64_t(m_nSectorMultiplier) * 512u;
    // Uses the last byte, not the one behind it: with 512-byte sectors, 1024 bytes end in
    // startSector + 1 and 1025 in startSector + 2.
    const uint64_t sector = uint64_t(startSector) + (end - 1) / sectorBytes;
    if (sector > static_cast<uint64_t>(LLONG_MAX))
        return false;
    std::vector<unsigned char> bytes(sectorBytes);
    // Only the end of the source reads nothing: an unreadable sector still lies inside it.
    return _ReadDisk(m_nSectorMultiplier, sourcePath, static_cast<long long>(sector), bytes.data(),
                     static_cast<unsigned int>(sectorBytes), 0)
           != 0;
}

bool RawFileSys::HeaderWithoutExactSize(void* record, unsigned long maxKiB)
{
    auto* entry = static_cast<tagNTDIR*>(record);
    // Widened before multiplying, so 4194304 KiB gives 4 GiB even where unsigned long has 32 bits.
    entry->llFileSize = static_cast<int64_t>(static_cast<uint64_t>(maxKiB) * 1024u);
    if (entry->pCarveExtra) {
        entry->pCarveExtra->dwPreviewOffset = 0;
        entry->pCarveExtra->dwPreviewLength = static_cast<uint32_t>(entry->llFileSize);
    }
    return true;
}

uint32_t GetDwordValue(const unsigned char* p, unsigned char bigEndianData)
{
    uint32_t stored;
    // p may be unaligned, so the bytes are copied rather than read through a cast pointer.
    std::memcpy(&stored, p, sizeof stored);
    // Only the value 1 means big-endian. On a little-endian host the bytes 00 00 01 00 then give
    // 256.
    return (bigEndianData == 1) == (pApp.m_bPowerPCHost != 0) ? stored : __builtin_bswap32(stored);
}

int16_t GetWordValue(const unsigned char* p, unsigned char bigEndianData)
{
    uint16_t stored;
    std::memcpy(&stored, p, sizeof stored);
    // Swapped while unsigned, then made signed: big-endian FF FE gives -2, so a caller wanting 0
    // to 65535 must cast back.
    return static_cast<int16_t>((bigEndianData == 1) == (pApp.m_bPowerPCHost != 0) ? stored
                                                                                   : __builtin_bswap16(stored));
}
