// Archive detectors: RAR block chains, BinHex 4.0 text, ZIP local and central
// records, and the StuffIt header's archive length.
#include "recovery/carving/CarvedResult.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/carving/SourceWindow.h"
#include "recovery/carving/StopRequest.h"

#include <algorithm>
#include <tuple>

namespace {

constexpr uint64_t kSector = 512;
constexpr uint64_t kRarWindow = 1048576;
constexpr uint64_t kZipWindow = 8388608;
// The fixed part of a RAR block header read by the walk.
constexpr uint64_t kRarBlockHead = 16;
constexpr uint64_t kZipLocalHead = 30;
constexpr uint64_t kZipCentralHead = 46;
constexpr uint64_t kZipEndRecord = 22;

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
    if (!w.Load(0) || !w.Matches(0, "(This file", 10) || !w.Matches(34, "BinHex 4.0", 10))
        return false;
    // The line separator is what stands between the closing parenthesis and
    // the colon that opens the data.
    const unsigned char* head = w.At(0, S);
    const unsigned char* colon = std::find(head + 45, head + S, ':');
    if (colon == head + S)
        return false;
    const uint64_t k = static_cast<uint64_t>(colon - head) - 45;
    const QByteArray separator(reinterpret_cast<const char*>(head + 45), static_cast<int>(k));

    w.Resize(2 * S, false);
    uint64_t line = 45 + k + 1;
    uint64_t q = 45 + k + 64;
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

bool RawFileSys::Zip(void* record, QString sourcePath, long long startSector, long long maxKiB, bool* exact)
{
    CarvedResult result(record);
    SourceWindow w(*this, sourcePath, startSector, SectorMultiplier() * kSector);
    if (!w.Load(0) || !w.Matches(0, "PK\x03\x04", 4))
        return false;
    // Sizes kept in a data descriptor behind the data: the walk cannot step
    // over the data, so the record's limit is taken.
    const auto streamed = [&] {
        result.SetSize(static_cast<uint64_t>(std::max<long long>(maxKiB, 0)) * 1024);
        return true;
    };
    if (w.U8(6) == 8)
        return streamed();
    w.Resize(kZipWindow, false);
    if (!w.Load(0))
        return false;
    pApp.m_bOfficeWord = 0;
    pApp.m_bOfficePowerPoint = 0;
    pApp.m_bOfficeExcel = 0;
    pApp.m_bPlainZip = 1;
    if (StopRequested())
        return false;

    auto localLength = [&w](uint64_t v) {
        return kZipLocalHead + uint64_t(w.U32(v + 18, false)) + w.U16(v + 26, false) + w.U16(v + 28, false);
    };
    uint64_t v = localLength(0);
    bool central = false;
    bool ended = false;
    for (;;) {
        if (StopRequested())
            return false;
        if (!Reach(w, v, kZipCentralHead))
            return false;
        if (w.Matches(v, "PK\x03\x04", 4)) {
            if (w.U8(v + 6) == 8)
                return streamed();
            // Office Open XML parts are named by their application's folder.
            const uint16_t nameLength = w.U16(v + 26, false);
            if (!Reach(w, v, kZipLocalHead + std::min<uint64_t>(nameLength, 4)))
                return false;
            auto named = [&](const char* prefix, uint64_t width) {
                return nameLength >= width && w.Matches(v + kZipLocalHead, prefix, width);
            };
            for (auto [prefix, width, flag] : {std::make_tuple("word", 4, &pApp.m_bOfficeWord),
                                               std::make_tuple("xl", 2, &pApp.m_bOfficeExcel),
                                               std::make_tuple("ppt", 3, &pApp.m_bOfficePowerPoint)}) {
                if (named(prefix, static_cast<uint64_t>(width))) {
                    *flag = 1;
                    pApp.m_bPlainZip = 0;
                }
            }
            v += localLength(v);
        } else if (w.Matches(v, "PK\x01\x02", 4)) {
            v += kZipCentralHead + uint64_t(w.U16(v + 28, false)) + w.U16(v + 30, false) + w.U16(v + 32, false);
            central = true;
            if (!Reach(w, v, kZipEndRecord))
                return false;
            if (w.Matches(v, "PK\x05\x06", 4)) {
                v += kZipEndRecord + w.U16(v + 20, false);
                ended = true;
                break;
            }
        } else {
            break;
        }
    }
    if (!central || pApp.m_bOfficeWord || pApp.m_bOfficeExcel || pApp.m_bOfficePowerPoint)
        return false;
    // Only an archive walked to its end record is known to end there.
    if (ended && exact)
        *exact = true;
    result.SetSize(v);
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
