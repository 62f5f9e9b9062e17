#include "recovery/filesystems/optical/CDFilesys.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/core/OwnThreadCount.h"
#include "recovery/filesystems/optical/CCDInfo.h"
#include "recovery/filesystems/optical/IsoBytes.h"
#include "recovery/filesystems/optical/RockRidgeEntries.h"
#include "recovery/filesystems/optical/UnreadableDiscFolders.h"
#include "recovery/results/OpticalTree.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"

#include <QMutexLocker>
#include <QTextCodec>

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr uint64_t kSector = 2048;
constexpr uint64_t kLargestDirectory = 16ull * 1024 * 1024;   // no real directory comes near
constexpr uint64_t kLargestPathTable = 4ull * 1024 * 1024;
constexpr int kDeepest = 1024;
constexpr int kMinRecord = 34;
constexpr int kEntriesPerReport = 64;
// Sectors a continuation area may span (writers keep it in one).
constexpr uint64_t kContinuationSectors = 4;

uint32_t Extent(const unsigned char* r)
{
    const uint32_t le = IsoLe32(r + 2);
    return le < 16 ? IsoBe32(r + 6) : le;
}

uint32_t DataLength(const unsigned char* r)
{
    const uint32_t le = IsoLe32(r + 10);
    return le ? le : IsoBe32(r + 14);
}

char* NewText(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    auto* copy = static_cast<char*>(std::calloc(size_t(utf8.size()) + 1, 1));
    if (copy)
        std::memcpy(copy, utf8.constData(), size_t(utf8.size()));
    return copy;
}

// Drops the ";1" version suffix (and a control character before it), or a
// trailing control character. An ISO 9660 file identifier always holds the
// "." between name and extension: a name without an extension loses it.
// The length is worked out first and the name cut once.
void DropVersion(QString& name, bool isoIdentifier)
{
    const QChar* units = name.constData();
    int n = name.size();
    if (n >= 2 && units[n - 2] == QLatin1Char(';')) {
        n -= 2;
        if (n > 0 && units[n - 1].unicode() < 0x20)
            --n;
    } else if (n >= 1 && units[n - 1].unicode() < 0x20) {
        --n;
    }
    if (isoIdentifier && n > 1 && units[n - 1] == QLatin1Char('.'))
        --n;
    if (n < name.size())
        name.truncate(n);
}

// The names below are written into the caller's string: the walk of a
// directory keeps one block for the names of all its entries.

// Each byte a unit.
void SetLatin1Name(QString& name, const unsigned char* p, int bytes)
{
    name.resize(bytes);
    QChar* out = name.data();
    for (int i = 0; i < bytes; ++i)
        out[i] = QChar(p[i]);
}

// UCS-2 big-endian units up to the first zero unit. The units are turned
// all at once, noting whether any is zero, and that one is looked for only
// then: a loop without an early way out, which the compiler runs many units
// a step.
void SetUcs2Name(QString& name, const unsigned char* p, int bytes)
{
    const int units = bytes / 2;
    name.resize(units);
    char16_t* out = reinterpret_cast<char16_t*>(name.data());
    bool zero = false;
    for (int i = 0; i < units; ++i) {
        out[i] = char16_t(p[2 * i] << 8 | p[2 * i + 1]);
        zero |= out[i] == 0;
    }
    if (!zero)
        return;
    int length = 0;
    while (out[length])
        ++length;
    name.truncate(length);
}

// UTF-8 where the bytes are, else Latin-1.
void SetEightBitName(QString& name, const char* p, int bytes)
{
    // Most names are plain ASCII, the same in either reading: no decoder.
    unsigned char high = 0;
    for (int i = 0; i < bytes; ++i)
        high |= static_cast<unsigned char>(p[i]);
    if (high < 0x80) {
        SetLatin1Name(name, reinterpret_cast<const unsigned char*>(p), bytes);
        return;
    }
    static QTextCodec* const codec = QTextCodec::codecForName("UTF-8");
    QTextCodec::ConverterState state;
    const QString utf8 = codec->toUnicode(p, bytes, &state);
    if (state.invalidChars)
        SetLatin1Name(name, reinterpret_cast<const unsigned char*>(p), bytes);
    else
        name = utf8;
}

// Whether a view's names are UCS-2 (Joliet's) rather than 8-bit: the
// enhanced descriptor of a level-4 disc (version 2) is a supplementary one
// too, with the writer's own bytes as names.
bool UcsNames(unsigned char type, const _VOL_DESCRIPTOR_RECORDS& record)
{
    return type == 2 && record.bVersion != 2;
}

// 2 when the third record of a directory (its first entry after "." and
// "..") has a UCS-2 name (every even byte 0), else 1.
unsigned char NameTypeOf(const unsigned char* b)
{
    const int third = b[0] + b[b[0]];
    if (third + kMinRecord > int(kSector) || b[third] < kMinRecord || third + b[third] > int(kSector))
        return 1;
    const int n = b[third + 32];
    bool ucs2 = n > 0 && 33 + n <= b[third];
    for (int i = 0; i < n && ucs2; i += 2)
        ucs2 = b[third + 33 + i] == 0;
    return ucs2 ? 2 : 1;
}

} // namespace

QString IsoUcs2Name(const unsigned char* p, int bytes)
{
    QString name;
    SetUcs2Name(name, p, bytes);
    return name.isEmpty() ? QString() : name;
}

bool CDFilesys::IdentifyRootDir(const unsigned char* b, uint32_t extent, unsigned char& nameType)
{
    const int dot = b[0];
    if (dot < kMinRecord || dot + kMinRecord > int(kSector))
        return false;
    const unsigned char* up = b + dot;
    if (up[0] < kMinRecord || dot + up[0] > int(kSector))
        return false;
    if (IsoLe32(b + 2) != extent || IsoBe32(b + 6) != extent || IsoLe32(up + 2) != extent || IsoBe32(up + 6) != extent)
        return false;
    const bool each = IsoLe32(b + 10) == IsoBe32(b + 14) && IsoLe32(up + 10) == IsoBe32(up + 14);
    const bool between = IsoLe32(b + 10) == IsoLe32(up + 10) && IsoBe32(b + 14) == IsoBe32(up + 14);
    if (!each && !between)
        return false;
    nameType = NameTypeOf(b);
    return true;
}

bool CDFilesys::VerifyDir(const unsigned char* b, uint32_t extent, uint64_t& dataLength, unsigned char& nameType)
{
    const int dot = b[0];
    if (dot < kMinRecord || dot + kMinRecord > int(kSector))
        return false;
    const unsigned char* up = b + dot;
    if (up[0] < kMinRecord || dot + up[0] > int(kSector))
        return false;
    if (IsoLe32(b + 2) != extent || IsoBe32(b + 6) != extent)
        return false;
    if (IsoLe32(b + 10) != IsoBe32(b + 14) || IsoLe32(up + 10) != IsoBe32(up + 14))
        return false;
    // ".." names its parent in both byte orders. Writers differ in where the
    // parent lies (a later session's folder can lie behind an earlier one's,
    // and one writer's Joliet folders name themselves there): loops are kept
    // out by the directories already walked, not by the order.
    if (IsoLe32(up + 2) != IsoBe32(up + 6) || IsoLe32(up + 2) == 0)
        return false;
    nameType = NameTypeOf(b);
    ++(nameType == 2 ? m_nSessionUcsDirs : m_nSessionIsoDirs);
    dataLength = IsoLe32(b + 10);
    return true;
}

bool CDFilesys::CheckForRockRidge(_VOL_DESCRIPTOR_RECORDS* record)
{
    const uint32_t root = Extent(record->abyRootRecord);
    if (root == 0)
        return false;
    std::vector<unsigned char> b(2352);
    unsigned char type = 0;
    if (!ReadIso(root, 1, b.data()) || !IdentifyRootDir(b.data(), root, type))
        return false;
    // The root's "." record opens its System Use area with the sharing
    // protocol's indicator; a POSIX attributes entry follows among the others.
    const int length = b[0];
    if (length <= 48 || b[32] != 1 || b[34] != 'S' || b[35] != 'P' || b[36] != 7)
        return false;
    for (int at = 34; at + 4 <= length;) {
        const int size = b[at + 2];
        if (size < 4 || at + size > length)
            break;
        if (b[at] == 'P' && b[at + 1] == 'X')
            return true;
        at += size;
    }
    return false;
}

bool CDFilesys::ReadContinuation(uint32_t sector, uint32_t offset, uint32_t length, QByteArray* out)
{
    const uint64_t first = uint64_t(sector) + offset / kSector;
    const uint64_t within = offset % kSector;
    const uint64_t count = (within + length + kSector - 1) / kSector;
    if (count > kContinuationSectors)
        return false;
    // Writers gather the continuation areas of many records in one sector:
    // the sectors read last are kept for the next record.
    if (first != m_continuationStart || count > m_continuationCount) {
        m_continuation.assign(size_t(count * 2352), 0);
        m_continuationCount = 0;
        if (!ReadIso(first, count, m_continuation.data()))
            return false;
        m_continuationStart = first;
        m_continuationCount = count;
    }
    *out = QByteArray(reinterpret_cast<const char*>(m_continuation.data() + within), int(length));
    return true;
}

QByteArray CDFilesys::LinkTarget(uint64_t entryId) const
{
    return m_linkTargets.value(entryId);
}

void CDFilesys::FillRootDirAndPathTables(_VOL_DESCRIPTOR_RECORDS* record, int rockRidge)
{
    m_nDirectoryCounter = 0;
    m_visited.clear();   // every view walks the directories once
    m_continuationCount = 0;
    pApp.m_pResultsWindow = pApp.m_pScanResults;
    // A further view of the disc (Rock Ridge, Joliet) lists about as many
    // entries as the view before it: the indexes make room for them, and for
    // those of the views that follow, at once instead of growing step by step.
    const uint64_t found = pApp.m_nEntriesFound;
    if (found > m_nEntriesAtViewStart)
        pApp.m_pResultsWindow->ReserveFoundEntries((found - m_nEntriesAtViewStart) * m_nViewsAhead);
    m_nEntriesAtViewStart = found;
    m_nViewsAhead = 1;
    const unsigned char type = rockRidge ? 4 : record->bType;

    bool pathTable = false;
    if (!rockRidge && record->dwPathTableSize) {
        const uint64_t bytes = std::min<uint64_t>(record->dwPathTableSize, kLargestPathTable);
        const uint64_t sectors = (bytes + kSector - 1) / kSector;
        std::vector<unsigned char> table(size_t(sectors * 2352));
        bool big = false;
        bool read = ReadIso(record->dwLPathTable, sectors, table.data());
        if (!read) {
            big = true;
            read = ReadIso(record->dwMPathTable, sectors, table.data());
        }
        if (!read) {
            ReportReadError(QStringLiteral("Path table "), record->dwMPathTable);
        } else if (!(table[0] == 0 && IsoLe32(table.data() + 2) == 0 && IsoLe16(table.data() + 6) == 0)) {
            pathTable = true;
            _PATH_TABLE_NODE** link = &record->pPathTable;
            uint16_t number = 0;
            for (uint64_t at = 0; at + 8 <= bytes;) {
                const unsigned char* p = table.data() + at;
                const int n = p[0];
                const uint32_t extent = big ? IsoBe32(p + 2) : IsoLe32(p + 2);
                const uint16_t parent = big ? IsoBe16(p + 6) : IsoLe16(p + 6);
                if (n == 0 || (extent == 0 && parent == 0) || at + 8 + n > bytes || number == 0xFFFF)
                    break;
                auto* node = static_cast<_PATH_TABLE_NODE*>(std::calloc(1, sizeof(_PATH_TABLE_NODE)));
                if (!node)
                    break;
                node->bNameLength = uint8_t(n);
                node->dwExtent = extent;
                node->wParent = parent;
                node->wNumber = ++number;
                QString name;
                if (UcsNames(type, *record))
                    name = IsoUcs2Name(p + 8, n);
                else
                    SetEightBitName(name, reinterpret_cast<const char*>(p + 8), n);
                node->pName = NewText(name);
                *link = node;
                link = &node->pNext;
                at += 8 + uint64_t(n) + (n % 2);
            }
        }
    }

    const uint32_t extent = Extent(record->abyRootRecord);
    const uint64_t length = std::min<uint64_t>(DataLength(record->abyRootRecord), kLargestDirectory);
    auto fallBack = [&] {
        if (pathTable)
            CreateDirTreeFromPathTable(record, type);
    };
    if (extent == 0 || length == 0) {
        fallBack();
        return;
    }
    const uint64_t sectors = (length + kSector - 1) / kSector;
    std::vector<unsigned char> buffer(size_t(sectors * 2352));
    unsigned char nameType = 0;
    if (!ReadIso(extent, sectors, buffer.data())) {
        ReportReadError(QStringLiteral("Root directory "), extent);
        NameUnreadableFolder();
        fallBack();
        return;
    }
    if (!IdentifyRootDir(buffer.data(), extent, nameType)) {
        NameUnreadableFolder();
        fallBack();
        return;
    }
    m_visited.Insert(extent, sectors);
    ListDirectory(buffer.data(), sectors * kSector, extent, uint64_t(g_FileSystemID), record, type, rockRidge, 0);
}

void CDFilesys::ListDirectory(const unsigned char* buffer, uint64_t length, uint32_t ownExtent, uint64_t parentId,
                              _VOL_DESCRIPTOR_RECORDS* record, unsigned char type, int rockRidge, int depth)
{
    if (!record)
        return;
    const QString entriesFound = QLatin1Char(' ') + tr("Entries Found");
    // The progress text is written into this one string: no new heap block
    // for the count and another for the whole text each time.
    QString progressText;
    // The count is told every so many entries and when the directory ends:
    // each report crosses to the window, and no one reads a count that
    // changes some hundred thousand times a second.
    int unreported = 0;
    const auto report = [&] {
        unreported = 0;
        emit SetProgressValue(static_cast<unsigned long>(pApp.m_nProgressCount));
        emit SetStatusMsg(false);
        char digits[24];
        char* first = digits + sizeof digits;
        for (unsigned long long n = pApp.m_nEntriesFound;; n /= 10) {
            *--first = char('0' + n % 10);
            if (n < 10)
                break;
        }
        progressText.resize(0);
        progressText.append(QLatin1String(first, int(digits + sizeof digits - first))).append(entriesFound);
        emit ProcessInfo(progressText);
    };
    // The sink's lock is held over a run of entries rather than taken for
    // each: it is let go before anything that reads the disc (a continuation
    // area, a folder below) and whenever the count is told, so that the
    // window never waits on a read and never long.
    QMutexLocker held(&FoundEntryLock());
    held.unlock();
    QString name;
    RockRidgeEntries rr;
    const bool ucs2 = UcsNames(type, *record);
    int index = 0;
    for (uint64_t at = 0; at < length && !Stopped();) {
        const unsigned char* r = buffer + at;
        const int size = r[0];
        const uint64_t inSector = at % kSector;
        if (size == 0 || size < kMinRecord || inSector + uint64_t(size) > kSector) {
            at = (at / kSector + 1) * kSector;   // the rest of this sector is padding
            continue;
        }
        const int n = r[32];
        if (n == 0 || 33 + n > size)
            break;
        if (index++ < 2) {   // "." and ".."
            at += uint64_t(size);
            continue;
        }
        uint32_t extent = Extent(r);
        const uint32_t dataLength = DataLength(r);
        if (extent == ownExtent) {
            at += uint64_t(size);
            continue;
        }

        bool folder = (r[25] & 0x02) != 0;
        bool named = false;   // by Rock Ridge
        if (rockRidge) {
            ReadRockRidgeEntries(r, size,
                                 [this, &held](uint32_t sector, uint32_t offset, uint32_t bytes, QByteArray* out) {
                                     held.unlock();
                                     return ReadContinuation(sector, offset, bytes, out);
                                 },
                                 rr);
            // A moved folder is listed at the place it was moved from, where
            // a file stands for it, and not where it was moved to.
            if (rr.relocated && folder) {
                at += uint64_t(size);
                continue;
            }
            if (rr.childLink && !folder) {
                folder = true;
                extent = rr.childLink;
            }
            if (!rr.name.isEmpty()) {
                SetEightBitName(name, rr.name.constData(), rr.name.size());
                named = !name.isEmpty();
            }
        }
        if (!named) {
            if (ucs2)
                SetUcs2Name(name, r + 33, n);
            else   // d-characters, or the writer's own bytes on a level-4 disc
                SetEightBitName(name, reinterpret_cast<const char*>(r + 33), n);
            DropVersion(name, !ucs2 && !folder);
        }
        // A file of 4 GiB or more is recorded in pieces: one record for each
        // extent, all but the last marked as continued, one after another
        // under the same name. It is one file, listed once, of all of them.
        uint64_t fileBytes = dataLength;
        uint64_t after = at + uint64_t(size);
        std::vector<std::pair<uint32_t, uint64_t>> pieces;
        if (!folder && (r[25] & 0x80))
            after = MultiExtentPieces(buffer, length, at, pieces);
        if (pieces.size() > 1) {
            fileBytes = 0;
            for (const auto& piece : pieces)
                fileBytes += piece.second;
        }
        // What the walk of a folder below needs of its record: nothing of it
        // is kept, the found entry holds the rest.
        _ROOT_DIR_RECORDS directory{};
        directory.dwExtent = extent;
        directory.dwDataLength = dataLength;
        directory.dwEntryId = uint32_t(m_nNextEntryId);

        tagNTDIR entry{};
        entry.bAttributes = folder ? 0x10 : 0x20;
        entry.llFileSize = int64_t(fileBytes);
        entry.qwStartLocation = extent;
        entry.qwEntryId = m_nNextEntryId++;
        entry.qwParentId = parentId;
        entry.bDiscFileSystem = type;
        FillEntry(entry);
        if (pieces.size() > 1)
            KeepPieces(pieces, fileBytes, &entry);
        // The recording date, or the file's modification time that Rock
        // Ridge keeps, in local time.
        const IsoRecordingDates::Local local = m_recordingDates.Convert(rr.hasModified ? rr.modified : r + 18);
        if (local.valid) {
            entry.qwModifyDate = entry.qwCreateDate = local.date;
            entry.qwModifyTime = entry.qwCreateTime = local.time;
        }
        // A symbolic link is saved as one: the path it leads to is kept.
        if (rr.isLink && !folder && !rr.linkTarget.isEmpty())
            m_linkTargets.insert(entry.qwEntryId, rr.linkTarget);
        AddOwnCount(folder ? pApp.m_nFoldersFound : pApp.m_nFilesFound, 1);
        AddOwnCount(pApp.m_nEntriesFound, 1);
        if (!folder)
            AddOwnCount(pApp.m_nBytesFound, fileBytes);
        held.relock();
        pApp.m_pResultsWindow->AddDirsToTreeLocked(&entry, name);
        ++pApp.m_nProgressCount;
        if (++unreported == kEntriesPerReport) {
            if (m_bGrowIdIndexesAhead)
                GrowIdIndexesAhead();
            held.unlock();
            report();
        }
        if (folder) {
            held.unlock();
            m_walkPath << name;
            GenerateDirTree(&directory, type, rockRidge, depth + 1);
            m_walkPath.removeLast();
        }
        at = after;
    }
    held.unlock();
    if (unreported)
        report();
}

uint64_t CDFilesys::MultiExtentPieces(const unsigned char* buffer, uint64_t length, uint64_t at,
                                      std::vector<std::pair<uint32_t, uint64_t>>& pieces)
{
    const unsigned char* first = buffer + at;
    const int n = first[32];
    pieces.emplace_back(Extent(first), DataLength(first));
    uint64_t after = at + first[0];
    for (uint64_t p = after; p < length;) {
        const unsigned char* r = buffer + p;
        const int size = r[0];
        if (size == 0 || size < kMinRecord || p % kSector + uint64_t(size) > kSector) {
            p = (p / kSector + 1) * kSector;   // the rest of this sector is padding
            continue;
        }
        // A record of another name ends the file where it stands; that record
        // is listed on its own.
        if (r[32] != n || 33 + n > size || std::memcmp(r + 33, first + 33, size_t(n)) != 0 || (r[25] & 0x02))
            break;
        pieces.emplace_back(Extent(r), DataLength(r));
        p += uint64_t(size);
        after = p;
        if (!(r[25] & 0x80))
            break;
    }
    return after;
}

void CDFilesys::KeepPieces(const std::vector<std::pair<uint32_t, uint64_t>>& pieces, uint64_t total, tagNTDIR* entry)
{
    CCDInfo* info = pApp.m_pCDInfo;
    std::vector<std::pair<uint64_t, uint64_t>> places;
    for (const auto& piece : pieces)
        places.emplace_back(uint64_t(piece.first) * kSector, piece.second);
    if (info && info->AddFragment(total, places))
        entry->bTypeFlags |= 0x10;
}

// The first of three views of the same files: the indexes by id will hold
// about three times the entries this view ends with. Doubled step by step
// while it is walked, they would move every key and lay out a table given up
// at the next step, again and again; grown four-fold just before a doubling
// instead, they reach the size the three views fill with a third of that
// work, and never pass it. Called with FoundEntryLock held.
void CDFilesys::GrowIdIndexesAhead()
{
    if (pApp.m_hashNTDirById.keyRoom() >= size_t(kEntriesPerReport))
        return;
    const uint64_t inView = pApp.m_nEntriesFound - m_nEntriesAtViewStart;
    pApp.m_pResultsWindow->ReserveFoundEntries(inView * 3);
}

bool CDFilesys::ReadDirectorySectors(uint32_t sector, uint64_t count, unsigned char* out)
{
    const bool read = ReadIso(sector, count, out);
    // The buffer is used again from directory to directory: what the read
    // did not give is zero, as in a buffer of its own, and lists nothing.
    const uint64_t wanted = count * kSector;
    const uint64_t given = std::min<uint64_t>(pApp.m_nCDReadLength, wanted);
    std::memset(out + given, 0, size_t(wanted - given));
    return read;
}

void CDFilesys::GenerateDirTree(_ROOT_DIR_RECORDS* directory, unsigned char type, int rockRidge, int depth)
{
    const uint32_t extent = directory->dwExtent;
    // A directory already walked in this view (a loop) or a chain deeper than
    // any real disc holds is not walked again.
    if (depth > kDeepest || m_visited.Contains(extent) || Stopped())
        return;
    // The directories being listed at the same time lie one a depth: each
    // depth keeps its buffer for the next directory there, rather than the
    // heap handing out (and faulting in) a new one for every directory.
    while (m_directoryBuffers.size() <= size_t(depth))
        m_directoryBuffers.emplace_back();
    std::vector<unsigned char>& buffer = m_directoryBuffers[size_t(depth)];
    // The folder's record in its parent tells its length: the sectors it
    // names come in one read with the first. The folder's own "." record
    // decides what is listed; where the two differ, or the one read fails,
    // the first sector is read alone and then the rest.
    const uint64_t named = std::min<uint64_t>(directory->dwDataLength, kLargestDirectory);
    uint64_t read = std::max<uint64_t>((named + kSector - 1) / kSector, 1);
    if (buffer.size() < read * 2352)
        buffer.resize(size_t(read * 2352));
    if (read > 1 && !ReadDirectorySectors(extent, read, buffer.data()))
        read = 0;
    if (read <= 1 && !ReadDirectorySectors(extent, 1, buffer.data())) {
        ReportReadError(QStringLiteral("Directory "), extent);
        NameUnreadableFolder();
        ++m_nDirectoryCounter;
        return;
    }
    uint64_t length = 0;
    unsigned char nameType = 0;
    if (!VerifyDir(buffer.data(), extent, length, nameType)) {
        NameUnreadableFolder();
        ++m_nDirectoryCounter;
        return;
    }
    length = std::min(std::max<uint64_t>(length, kSector), kLargestDirectory);
    const uint64_t sectors = (length + kSector - 1) / kSector;
    if (buffer.size() < sectors * 2352)
        buffer.resize(size_t(sectors * 2352));
    if (sectors > read && !ReadDirectorySectors(extent + 1, sectors - 1, buffer.data() + kSector)) {
        ReportReadError(QStringLiteral("Directory "), extent + 1);
        NameUnreadableFolder();
        ++m_nDirectoryCounter;
    }
    m_visited.Insert(extent, sectors);
    ListDirectory(buffer.data(), sectors * kSector, extent, directory->dwEntryId, m_pSessionTail
                  ? (type == 2 ? &m_pSessionTail->svd : &m_pSessionTail->pvd) : nullptr,
                  type, rockRidge, depth);
}

void CDFilesys::CreateDirTreeFromPathTable(_VOL_DESCRIPTOR_RECORDS* record, unsigned char type)
{
    std::vector<_ROOT_DIR_RECORDS*> top;
    for (_PATH_TABLE_NODE* node = record->pPathTable ? record->pPathTable->pNext : nullptr; node && !Stopped();
         node = node->pNext) {
        if (node->wParent != 1)
            continue;
        auto* dir = static_cast<_ROOT_DIR_RECORDS*>(std::calloc(1, sizeof(_ROOT_DIR_RECORDS)));
        if (!dir)
            return;
        const QString name = QString::fromUtf8(node->pName);
        dir->dwExtent = node->dwExtent;
        dir->dwDataLength = 2048;
        dir->pName = NewText(name);
        dir->dwParentId = uint32_t(g_FileSystemID);
        dir->dwEntryId = uint32_t(m_nNextEntryId);
        dir->bFlags = 0x02;
        dir->pNext = record->pDirectories;
        record->pDirectories = dir;

        tagNTDIR entry{};
        entry.bAttributes = 0x10;
        entry.llFileSize = 2048;
        entry.qwStartLocation = node->dwExtent;
        entry.qwEntryId = m_nNextEntryId++;
        entry.qwParentId = uint64_t(g_FileSystemID);
        entry.bDiscFileSystem = type;
        FillEntry(entry);
        ++pApp.m_nFoldersFound;
        ++pApp.m_nEntriesFound;
        pApp.m_pResultsWindow->AddDirsToTree(&entry, name);
        emit SetProgressValue(static_cast<unsigned long>(++pApp.m_nProgressCount));
        emit ProcessInfo(QString::number(pApp.m_nEntriesFound) + QLatin1Char(' ') + tr("Entries Found"));
        m_walkPath = QStringList{name};
        GenerateDirTree(dir, type, 0, 1);
        m_walkPath.clear();
    }
}

void CDFilesys::NameUnreadableFolder()
{
    NameUnreadableDiscFolder(m_viewTitle, m_walkPath);
}
