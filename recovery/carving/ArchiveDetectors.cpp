// Archive detectors: RAR block chains (1.5-4.x and 5), BinHex 4.0 text, ZIP
// local and central records, and the StuffIt header's archive length.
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
// The marker blocks of RAR 1.5-4.x and of RAR 5.
constexpr char kRar4Marker[] = "Rar!\x1a\x07\x00";
constexpr char kRar5Marker[] = "Rar!\x1a\x07\x01\x00";
// The part of a RAR 1.5-4.x block header the walk reads: the common 7 bytes,
// the data size and, for file and service blocks, the high half of it at +32.
constexpr uint64_t kRar4BlockHead = 40;
// A RAR 5 block's CRC, its header size and the numbers the walk reads, each
// at most 10 bytes long.
constexpr uint64_t kRar5BlockHead = 4 + 10 * 5;
// RAR 5 headers are at most 2 MiB long.
constexpr uint64_t kRar5MaxHeader = 2 * 1024 * 1024;

// Moves the window to `v` when `width` bytes there are not all in it.
bool Reach(SourceWindow& w, uint64_t v, uint64_t width)
{
    return w.Contains(v, width) || w.Load(v);
}

// Walks the blocks of a RAR 1.5-4.x archive from behind the marker block to
// the end-of-archive block, which is part of the archive. A block that is no
// block (an unknown type, a header shorter than its fixed part) ends the
// archive in front of it: an archive without an end block (RAR 2 and older
// may leave it out) ends behind its last block. An archive header that
// says the block headers behind it are encrypted sets `encrypted`: their
// sizes can't be read. False on a failed read or a stop request.
bool WalkRar4Blocks(SourceWindow& w, uint64_t& end, bool& encrypted)
{
    uint64_t v = 7;
    for (;;) {
        if (StopRequested() || !Reach(w, v, kRar4BlockHead))
            return false;
        const uint8_t type = w.U8(v + 2);
        const uint16_t flags = w.U16(v + 3, false);
        const uint64_t headerSize = w.U16(v + 5, false);
        // Archive header 0x73 up to end of archive 0x7B.
        if (type < 0x73 || type > 0x7B || headerSize < 7)
            break;
        if (type == 0x73 && (flags & 0x80)) {
            encrypted = true;
            break;
        }
        uint64_t dataSize = 0;
        // The data behind the header is counted only when the header says so.
        if (flags & 0x8000) {
            if (headerSize < 11)
                break;
            dataSize = w.U32(v + 7, false);
        }
        // File and service blocks of 4 GiB and more keep the high half.
        if ((type == 0x74 || type == 0x7A) && (flags & 0x100)) {
            if (headerSize < 36)
                break;
            dataSize |= uint64_t(w.U32(v + 32, false)) << 32;
        }
        v += headerSize + dataSize;
        if (type == 0x7B)
            break;
    }
    end = v;
    return true;
}

// A RAR 5 variable-length number at `at`: 7 bits a byte, low bits first, the
// top bit set on every byte but the last. False when it runs past 10 bytes.
bool ReadRar5Number(const SourceWindow& w, uint64_t& at, uint64_t& value)
{
    value = 0;
    for (int shift = 0; shift < 70; shift += 7) {
        const uint8_t byte = w.U8(at++);
        value |= uint64_t(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            return true;
    }
    return false;
}

// Walks the blocks of a RAR 5 archive: each is a CRC, the header size, the
// header (type, flags, optional extra-area and data sizes) and the data. The
// end-of-archive block (type 5) is the last one counted; anything that is no
// block ends the archive in front of it. An archive encryption header sets
// `encrypted`: the headers behind it, and with them every size, are
// encrypted. False on a failed read or a stop request.
bool WalkRar5Blocks(SourceWindow& w, uint64_t& end, bool& encrypted)
{
    uint64_t v = 8;
    for (;;) {
        if (StopRequested() || !Reach(w, v, kRar5BlockHead))
            return false;
        uint64_t at = v + 4;
        uint64_t headerSize = 0;
        uint64_t type = 0;
        uint64_t flags = 0;
        uint64_t extraSize = 0;
        uint64_t dataSize = 0;
        if (!ReadRar5Number(w, at, headerSize) || headerSize < 2 || headerSize > kRar5MaxHeader)
            break;
        const uint64_t headerEnd = at + headerSize;
        if (!ReadRar5Number(w, at, type) || type < 1 || type > 5 || !ReadRar5Number(w, at, flags))
            break;
        if ((flags & 1) && !ReadRar5Number(w, at, extraSize))
            break;
        if ((flags & 2) && !ReadRar5Number(w, at, dataSize))
            break;
        if (at > headerEnd || extraSize > headerEnd - at)
            break;
        if (type == 4) {
            encrypted = true;
            break;
        }
        v = headerEnd + dataSize;
        if (type == 5)
            break;
    }
    end = v;
    return true;
}

} // namespace

bool RawFileSys::RAR(void* record, QString sourcePath, long long startSector, long long maxKiB)
{
    CarvedResult result(record);
    if (StopRequested())
        return false;
    SourceWindow w(*this, sourcePath, startSector, SectorMultiplier() * kSector);
    if (!w.Load(0))
        return false;
    const bool rar5 = w.Matches(0, kRar5Marker, sizeof kRar5Marker - 1);
    if (!rar5 && !w.Matches(0, kRar4Marker, sizeof kRar4Marker - 1))
        return false;
    w.Resize(kRarWindow, false);
    if (!w.Load(0))
        return false;
    uint64_t end = 0;
    bool encrypted = false;
    if (!(rar5 ? WalkRar5Blocks(w, end, encrypted) : WalkRar4Blocks(w, end, encrypted)))
        return false;
    // Behind encrypted headers nothing tells where the archive ends: it is
    // taken up to the record's limit, as nothing measures it.
    if (encrypted)
        return HeaderWithoutExactSize(record, static_cast<unsigned long>(maxKiB));
    result.SetSize(end);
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
        // Lines end where the source does: zeros past it are no separator,
        // whatever bytes the note put between its parenthesis and colon.
        if (!w.Load(q) || q + k > w.Base() + w.Valid())
            break;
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
