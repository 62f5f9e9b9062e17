// Archive detectors: RAR block chains, BinHex 4.0 text, ZIP local and central
// records, and the StuffIt header's archive length.
#include "recovery/carving/CarvedResult.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/carving/SourceWindow.h"
#include "recovery/carving/StopRequest.h"
#include "recovery/carving/ZipRecords.h"

#include <algorithm>

namespace {

constexpr uint64_t kSector = 512;
constexpr uint64_t kRarWindow = 1048576;
constexpr uint64_t kZipWindow = 8388608;
// The fixed part of a RAR block header read by the walk.
constexpr uint64_t kRarBlockHead = 16;

// Moves the window to `v` when `width` bytes there are not all in it.
bool Reach(SourceWindow& w, uint64_t v, uint64_t width)
{
    return w.Contains(v, width) || w.Load(v);
}

} // namespace

bool RawFileSys::RAR(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    if (StopRequested())
        return false;
    SourceWindow w(*this, sourcePath, startSector, SectorMultiplier() * kSector);
    if (!w.Load(0) || !w.Matches(0, "Rar!", 4))
        return false;
    w.Resize(kRarWindow, false);
    if (!w.Load(0))
        return false;
    // Behind the 7-byte marker block and the 13-byte archive header.
    uint64_t v = 20;
    for (;;) {
        if (StopRequested())
            return false;
        if (!Reach(w, v, kRarBlockHead))
            return false;
        const bool fileBlock = w.U8(v + 2) == 0x74;
        if (!fileBlock && w.U8(v + 15) != 2)
            break;
        const uint64_t headerSize = w.U16(v + 5, false);
        // A header shorter than the fixed part of every block is no block:
        // the archive ends in front of it.
        if (headerSize < 7)
            break;
        v += headerSize + w.U32(v + 7, false);
    }
    result.SetSize(v);
    return true;
}

bool RawFileSys::HQX(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    if (StopRequested())
        return false;
    const uint64_t S = SectorMultiplier() * kSector;
    SourceWindow w(*this, sourcePath, startSector, S);
    if (!w.Load(0) || !w.Matches(0, "(This file must be converted", 28))
        return false;
    // Writers word the rest of the note differently ("with BinHex 4.0",
    // "; you knew that already."): the note ends at its closing parenthesis.
    const unsigned char* head = w.At(0, S);
    const unsigned char* close = std::find(head + 28, head + S, ')');
    if (close == head + S)
        return false;
    const uint64_t behindNote = static_cast<uint64_t>(close - head) + 1;
    // The line separator is what stands between the closing parenthesis and
    // the colon that opens the data.
    const unsigned char* colon = std::find(close, head + S, ':');
    if (colon == head + S)
        return false;
    const uint64_t k = static_cast<uint64_t>(colon - head) - behindNote;
    const QByteArray separator(reinterpret_cast<const char*>(head + behindNote), static_cast<int>(k));

    w.Resize(2 * S, false);
    uint64_t line = behindNote + k + 1;
    uint64_t q = behindNote + k + 64;
    uint64_t stepped = 0;
    // Without a separator the data is one line: only its closing colon counts.
    while (k != 0) {
        if (StopRequested())
            return false;
        w.Load(q);
        const unsigned char* at = w.At(q, k);
        if (!at || at[0] != static_cast<unsigned char>(separator[0]))
            break;
        uint64_t width = k;
        if (!std::equal(at, at + k, separator.constData()))
            width = k >= 2 && at[1] == static_cast<unsigned char>(separator[1]) ? 2 : 1;
        stepped = width;
        line = q + width;
        q += 64 + width;
    }
    // The last line: its closing colon ends the data.
    w.Load(line);
    const unsigned char* from = w.At(line, 1);
    uint64_t size = w.End();
    if (from) {
        const unsigned char* end = w.At(w.Base(), w.Size()) + w.Size();
        const unsigned char* close = std::find(from, end, ':');
        if (close != end)
            size = line + static_cast<uint64_t>(close - from) + 1 + stepped;
    }
    result.SetSize(size);
    return true;
}

bool RawFileSys::Zip(void* record, QString sourcePath, long long startSector, long long, bool* exact)
{
    CarvedResult result(record);
    SourceWindow w(*this, sourcePath, startSector, SectorMultiplier() * kSector);
    if (!w.Load(0) || !w.Matches(0, "PK\x03\x04", 4))
        return false;
    w.Resize(kZipWindow, false);
    if (!w.Load(0))
        return false;
    pApp.m_bOfficeWord = 0;
    pApp.m_bOfficePowerPoint = 0;
    pApp.m_bOfficeExcel = 0;
    pApp.m_bPlainZip = 1;
    if (StopRequested())
        return false;
    // Streamed entries are walked over their data descriptors like any
    // other: a size limit taken instead would reach past the archive, and
    // past the end of the source.
    const ZipWalk walk = WalkZipRecords(w);
    if (walk.readFailed || StopRequested())
        return false;
    pApp.m_bOfficeWord = walk.word;
    pApp.m_bOfficeExcel = walk.excel;
    pApp.m_bOfficePowerPoint = walk.powerPoint;
    if (walk.word || walk.excel || walk.powerPoint)
        pApp.m_bPlainZip = 0;
    if (!walk.central || !pApp.m_bPlainZip)
        return false;
    // Only an archive walked to its end record is known to end there.
    if (walk.ended && exact)
        *exact = true;
    result.SetSize(walk.end);
    return true;
}

bool RawFileSys::SIT(void* record, QString sourcePath, long long startSector)
{
    CarvedResult result(record);
    if (StopRequested())
        return false;
    SourceWindow w(*this, sourcePath, startSector, SectorMultiplier() * kSector);
    if (!w.Load(0))
        return false;
    if (w.Matches(0, "StuffIt (c)199", 14))
        result.SetSize(w.U32(84, true));
    else if (w.Matches(0, "SIT!", 4))
        result.SetSize(w.U32(6, true));
    else
        return false;
    return true;
}
