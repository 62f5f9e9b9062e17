// The APFS and T2/Apple-silicon engines' part of a scan-information file:
// the extents of every found file, by the low 32 bits of its entry id, then
// the compression attributes of the compressed ones, then what a save makes
// beside a file's bytes: link targets and extended attributes, the resource
// fork among them.
#include "recovery/scaninfo/ThreadForSavingScanInfo.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/core/RecordList.h"
#include "recovery/core/WipeText.h"
#include "recovery/filesystems/apfs/ApfsAttributes.h"
#include "recovery/filesystems/apfs/ApfsRecords.h"
#include "recovery/filesystems/apfs/QAPFS.h"
#include "recovery/filesystems/apfs/T2M1ChipEngine.h"
#include "recovery/scaninfo/ScanInfoReader.h"
#include "recovery/scaninfo/ScanInfoWriter.h"

#include <QHash>

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

using namespace ScanInfoFormat;

namespace {

constexpr uint64_t kLengthMask = 0x00FFFFFFFFFFFFFFull;

// A chain as stored: the file keeps no logical offsets, so the extents are
// laid one after the other in file order. A stretch no extent covers (a
// hole) becomes an extent of block 0, which reads as zeros, and an extent
// that starts inside those before it (a repeat) is left out; a node
// without block and length ends the chain, as it ends a read.
std::vector<const _APFSFileExtent*> StoredExtents(const _APFSFileExtent* chain, std::vector<_APFSFileExtent>& holes)
{
    std::vector<const _APFSFileExtent*> stored;
    holes.clear();
    std::vector<std::pair<size_t, uint64_t>> gaps;   // before the stored extent, bytes
    uint64_t end = 0;
    for (const _APFSFileExtent* e = chain; e; e = e->pNext) {
        const uint64_t length = e->qwLengthAndFlags & kLengthMask;
        if (e->qwPhysicalBlock == 0 && length == 0)
            break;
        if (length == 0 || e->qwLogicalOffset < end)
            continue;
        if (e->qwLogicalOffset > end)
            gaps.emplace_back(stored.size(), e->qwLogicalOffset - end);
        stored.push_back(e);
        end = e->qwLogicalOffset + length;
    }
    if (gaps.empty())
        return stored;
    holes.resize(gaps.size());
    std::vector<const _APFSFileExtent*> laid;
    size_t next = 0;
    for (size_t i = 0; i < stored.size(); ++i) {
        if (next < gaps.size() && gaps[next].first == i) {
            holes[next] = _APFSFileExtent{nullptr, 0, gaps[next].second, 0, 0};
            laid.push_back(&holes[next++]);
        }
        laid.push_back(stored[i]);
    }
    return laid;
}

void WriteExtents(ScanInfoWriter& writer, const std::vector<const _APFSFileExtent*>& extents)
{
    const quint64 n = extents.size();
    writer.Write(&n, sizeof n);
    for (const _APFSFileExtent* e : extents) {
        unsigned char raw[kApfsExtentBytes];
        const quint64 start = e->qwPhysicalBlock;
        const quint64 length = e->qwLengthAndFlags & kLengthMask;
        std::memcpy(raw, &start, 8);
        std::memcpy(raw + 8, &length, 8);
        raw[16] = static_cast<unsigned char>(e->qwLengthAndFlags >> 56);
        writer.Write(raw, sizeof raw);
    }
}

// Entries without extents say nothing to a reader: they are left out, so
// every stored entry has at least one extent.
quint32 StoredEntryCount(const _APFSExtentsOfFile* head)
{
    quint32 entries = 0;
    std::vector<_APFSFileExtent> holes;
    for (const _APFSExtentsOfFile* f = head; f; f = f->pNext)
        entries += StoredExtents(f->pExtents, holes).empty() ? 0 : 1;
    return entries;
}

void WriteExtentEntries(ScanInfoWriter& writer, const _APFSExtentsOfFile* head)
{
    std::vector<_APFSFileExtent> holes;
    for (const _APFSExtentsOfFile* f = head; f && !writer.Failed(); f = f->pNext) {
        const std::vector<const _APFSFileExtent*> extents = StoredExtents(f->pExtents, holes);
        if (extents.empty())
            continue;
        writer.Write(&f->dwFileId, sizeof f->dwFileId);
        WriteExtents(writer, extents);
    }
}

// A new record of `id` at the end of an engine's list, in its index; null
// when no memory.
template <class Entry>
Entry* NewRecordOf(quint32 id, Entry*& head, Entry*& tail, QHash<unsigned int, Entry*>& index)
{
    Entry* file = NewListRecord<Entry>();
    if (!file)
        return nullptr;
    file->dwFileId = id;
    AppendListRecord(head, tail, file);
    index.insert(id, file);
    return file;
}

// Appends one stored extent to a chain being built, at the logical offset
// the ones before it reach.
bool AppendStoredExtent(_APFSFileExtent**& link, quint64& offset, quint64 start, quint64 length, quint8 flags)
{
    auto* extent = static_cast<_APFSFileExtent*>(std::calloc(1, sizeof(_APFSFileExtent)));
    if (!extent)
        return false;
    extent->qwPhysicalBlock = start;
    extent->qwLengthAndFlags = (length & kLengthMask) | (static_cast<quint64>(flags) << 56);
    extent->qwLogicalOffset = offset;
    offset += length & kLengthMask;
    *link = extent;
    link = &extent->pNext;
    return true;
}

// Appends the stored entries to an engine's extent list and its index. The
// reader has measured every entry against the file before.
template <class Entry>
bool ReadExtentEntries(ScanInfoReader& reader, Entry*& head, Entry*& tail, QHash<unsigned int, Entry*>& index)
{
    reader.SeekTo(reader.extentEntries);
    for (quint64 i = 0; i < reader.extentEntries.count; ++i) {
        ScanInfoReader::ExtentEntry entry;
        if (!reader.NextExtentEntry(entry))
            return false;
        Entry* file = NewRecordOf(entry.id, head, tail, index);
        if (!file)
            return false;
        // The file keeps no logical offsets: the extents follow each other
        // in file order.
        _APFSFileExtent** link = &file->pExtents;
        quint64 offset = 0;
        for (quint64 k = 0; k < entry.extentCount; ++k) {
            quint64 start, length;
            quint8 flags;
            if (!reader.NextExtent(start, length, flags) || !AppendStoredExtent(link, offset, start, length, flags))
                return false;
        }
    }
    return true;
}

// The files whose compression attribute a saver reads: of several records
// of one id, the one the engine's index hands out.
template <class Lookup>
bool KeepsCompression(const _APFSExtentsOfFile& file, const Lookup& visible)
{
    return file.pDecmpfs && file.dwDecmpfsLength != 0 && file.dwDecmpfsLength <= kMaxCompressionBytes
           && visible(file.dwFileId) == &file;
}

template <class Lookup>
quint32 CompressionEntryCount(const _APFSExtentsOfFile* head, const Lookup& visible)
{
    quint32 entries = 0;
    for (const _APFSExtentsOfFile* f = head; f; f = f->pNext)
        entries += KeepsCompression(*f, visible) ? 1 : 0;
    return entries;
}

// After the extent entries: a compressed file's bytes are its resource
// fork's extents decoded by its attribute, or the attribute alone.
template <class Lookup>
void WriteCompressionEntries(ScanInfoWriter& writer, const _APFSExtentsOfFile* head, const Lookup& visible)
{
    for (const _APFSExtentsOfFile* f = head; f && !writer.Failed(); f = f->pNext) {
        if (!KeepsCompression(*f, visible))
            continue;
        const quint32 length = f->dwDecmpfsLength;
        writer.Write(&f->dwFileId, sizeof f->dwFileId);
        writer.Write(&length, sizeof length);
        writer.Write(f->pDecmpfs, length);
    }
}

// The record the index hands out for `id` (its last extent entry), or a
// record of its own for a file kept without extents; null when no memory.
template <class Entry>
Entry* RecordOf(quint32 id, Entry*& head, Entry*& tail, QHash<unsigned int, Entry*>& index)
{
    Entry* file = index.value(id, nullptr);
    return file ? file : NewRecordOf(id, head, tail, index);
}

// Hangs each stored attribute on the file of its id, the one the index hands
// out (its last extent entry); a file kept without extents (its data inside
// the attribute) gets a record of its own.
template <class Entry>
bool ReadCompressionEntries(ScanInfoReader& reader, Entry*& head, Entry*& tail, QHash<unsigned int, Entry*>& index)
{
    reader.SeekTo(reader.compressionEntries);
    for (quint64 i = 0; i < reader.compressionEntries.count; ++i) {
        quint32 id;
        QByteArray bytes;
        if (!reader.NextCompressionEntry(id, bytes))
            return false;
        Entry* file = RecordOf(id, head, tail, index);
        if (!file)
            return false;
        auto* attribute = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(qMax(bytes.size(), 1))));
        if (!attribute)
            return false;
        std::memcpy(attribute, bytes.constData(), static_cast<size_t>(bytes.size()));
        std::free(file->pDecmpfs);
        file->pDecmpfs = attribute;
        file->dwDecmpfsLength = static_cast<uint32_t>(bytes.size());
    }
    return true;
}

// What a save makes beside the bytes of the files the index hands out, each
// record as `visit(file, kind, attribute)` (attribute null for a link's
// target): those that fit the file's limits.
template <class Lookup, class Visit>
void ForEachKeptBeside(const _APFSExtentsOfFile* head, const Lookup& visible, const Visit& visit)
{
    for (const _APFSExtentsOfFile* f = head; f; f = f->pNext) {
        if (visible(f->dwFileId) != f)
            continue;
        if (f->pLinkTarget && f->dwLinkTargetLength <= kMaxKeptValueBytes)
            visit(*f, kKeptLinkTarget, static_cast<const ApfsAttribute*>(nullptr));
        if (!f->pAttributes)
            continue;
        for (const ApfsAttribute& a : f->pAttributes->items) {
            if (a.name.isEmpty() || static_cast<size_t>(a.name.size()) > kMaxKeptNameBytes)
                continue;
            if (a.inStream)
                visit(*f, kKeptAttributeStream, &a);
            else if (static_cast<size_t>(a.value.size()) <= kMaxKeptValueBytes)
                visit(*f, kKeptAttribute, &a);
        }
    }
}

template <class Lookup>
quint32 KeptBesideCount(const _APFSExtentsOfFile* head, const Lookup& visible)
{
    quint32 records = 0;
    ForEachKeptBeside(head, visible, [&records](const _APFSExtentsOfFile&, quint8, const ApfsAttribute*) { ++records; });
    return records;
}

template <class Lookup>
void WriteKeptBeside(ScanInfoWriter& writer, const _APFSExtentsOfFile* head, const Lookup& visible)
{
    std::vector<_APFSFileExtent> holes;
    ForEachKeptBeside(head, visible, [&](const _APFSExtentsOfFile& f, quint8 kind, const ApfsAttribute* a) {
        writer.Write(&f.dwFileId, sizeof f.dwFileId);
        writer.Write(&kind, sizeof kind);
        if (a) {
            const quint16 nameBytes = static_cast<quint16>(a->name.size());
            writer.Write(&nameBytes, sizeof nameBytes);
            writer.Write(a->name.constData(), nameBytes);
        }
        if (kind == kKeptAttributeStream) {
            const quint64 size = a->streamSize;
            writer.Write(&size, sizeof size);
            WriteExtents(writer, StoredExtents(a->extents, holes));
            return;
        }
        const QByteArray value = a ? a->value : QByteArray(f.pLinkTarget, static_cast<int>(f.dwLinkTargetLength));
        const quint32 length = static_cast<quint32>(value.size());
        writer.Write(&length, sizeof length);
        writer.Write(value.constData(), length);
    });
}

// Hangs each kept link target and attribute on the file of its id, as the
// compression attributes.
template <class Entry>
bool ReadKeptBeside(ScanInfoReader& reader, Entry*& head, Entry*& tail, QHash<unsigned int, Entry*>& index)
{
    reader.SeekTo(reader.keptEntries);
    for (quint64 i = 0; i < reader.keptEntries.count; ++i) {
        ScanInfoReader::KeptEntry kept;
        if (!reader.NextKeptEntry(kept))
            return false;
        Entry* file = RecordOf(kept.id, head, tail, index);
        if (!file)
            return false;
        if (kept.kind == kKeptLinkTarget) {
            auto* target = static_cast<char*>(std::malloc(static_cast<size_t>(qMax(kept.value.size(), 1))));
            if (!target)
                return false;
            std::memcpy(target, kept.value.constData(), static_cast<size_t>(kept.value.size()));
            std::free(file->pLinkTarget);
            file->pLinkTarget = target;
            file->dwLinkTargetLength = static_cast<uint32_t>(kept.value.size());
            continue;
        }
        if (!file->pAttributes)
            file->pAttributes = new ApfsAttributeSet;
        ApfsAttribute& attribute = file->pAttributes->items.emplace_back();
        attribute.name = kept.name;
        attribute.value = kept.value;
        attribute.inStream = kept.kind == kKeptAttributeStream;
        attribute.streamSize = kept.streamSize;
        _APFSFileExtent** link = &attribute.extents;
        quint64 offset = 0;
        for (const ScanInfoReader::KeptExtent& e : kept.extents)
            if (!AppendStoredExtent(link, offset, e.start, e.length, e.flags))
                return false;
    }
    return true;
}

// The engine's geometry from the file's header; the container's place on
// the source comes with the drive record.
template <class Engine>
void RestoreGeometry(Engine& engine, ScanInfoReader& reader, const tagDriveInfo& drive)
{
    engine.CleanUp();
    unsigned char head[kEngineHeaderBytes];
    std::memcpy(head, &reader.Header(), sizeof head);
    engine.SetParametersFromScanFile(head);
    // 64 KiB does not fit the 16-bit field the engine reads.
    if (const quint32 wide = reader.Field32(kWideBlockSizeField))
        engine.m_nBlockSize = wide;
    engine.m_nStartSector = static_cast<long long>(drive.llStartSector);
    engine.m_nTotalSectors = drive.llSectorCount;
}

}  // namespace

bool ThreadForSavingScanInfo::SaveExtentListScan(unsigned char engine, unsigned int blockSize,
                                                  unsigned int multiplier, int countField,
                                                  const _APFSExtentsOfFile* head,
                                                  const std::function<const _APFSExtentsOfFile*(quint32)>& visible)
{
    ScanInfoWriter writer(m_strPath);
    tagScanInfoHeader header;
    tagScanInfoDetails details;
    if (!BeginFile(writer, header, details, engine))
        return false;

    PutField16(header, 211, static_cast<quint16>(blockSize));
    PutField32(header, kWideBlockSizeField, blockSize > 0xFFFF ? blockSize : 0);
    PutField32(header, 107, multiplier ? multiplier : 1);
    PutField32(header, countField, StoredEntryCount(head));
    PutField32(header, kCompressionCountField, CompressionEntryCount(head, visible));
    PutField32(header, kKeptBesideCountField, KeptBesideCount(head, visible));
    PutField8(header, kKeptBesideMarkField, 1);

    writer.WriteHead(header, *pApp.m_pCurrentDrive, details);
    WriteExtentEntries(writer, head);
    WriteCompressionEntries(writer, head, visible);
    WriteKeptBeside(writer, head, visible);
    WriteNodes(writer);
    return writer.Finish();
}

bool ThreadForSavingScanInfo::SaveScanInformationAPFS()
{
    const QAPFS* engine = pApp.m_pAPFSEngine;
    return engine
           && SaveExtentListScan(kEngineApfs, engine->m_nBlockSize, engine->m_nSectorMultiplier, 289,
                                 pApp.m_pApfsListHead, [](quint32 id) -> const _APFSExtentsOfFile* {
                                     return pApp.m_hashExtentsById.value(id, nullptr);
                                 });
}

bool ThreadForSavingScanInfo::SaveScanInformationT2M1()
{
    const T2M1ChipEngine* engine = pApp.m_pT2M1ChipEngine;
    return engine
           && SaveExtentListScan(kEngineT2M1, engine->m_nBlockSize, engine->m_nSectorMultiplier, 293,
                                 pApp.m_pT2M1ListHead, [](quint32 id) -> const _APFSExtentsOfFile* {
                                     return pApp.m_hashT2M1ExtentsById.value(id, nullptr);
                                 });
}

bool ThreadForSavingScanInfo::RestoreApfs(ScanInfoReader& reader)
{
    QAPFS* engine = pApp.m_pAPFSEngine;
    RestoreGeometry(*engine, reader, m_drive);
    if (engine->m_nBlockSize == 0)
        engine->m_nBlockSize = 4096;
    // A saved scan holds no key: an encrypted volume is read only after the
    // password given for this reload opened it again, and not at all when it
    // did not.
    if (QAPFS::SoftwareEncrypted(m_drive)) {
        engine->SetPassword(m_strPassword);
        WipeText(m_strPassword);
        if (!engine->UnlockVolume(m_strSource)) {
            // The end of the reload tells the failure, not an empty result.
            pApp.m_bScanFailed = 1;
            emit UnlockFailed();
            return false;
        }
    }
    engine->m_bReopenedWithoutKeptBeside = reader.Field8(kKeptBesideMarkField) == 0;
    return ReadExtentEntries(reader, pApp.m_pApfsListHead, pApp.m_pApfsListTail, pApp.m_hashExtentsById)
           && ReadCompressionEntries(reader, pApp.m_pApfsListHead, pApp.m_pApfsListTail, pApp.m_hashExtentsById)
           && ReadKeptBeside(reader, pApp.m_pApfsListHead, pApp.m_pApfsListTail, pApp.m_hashExtentsById);
}

bool ThreadForSavingScanInfo::RestoreT2M1(ScanInfoReader& reader)
{
    RestoreGeometry(*pApp.m_pT2M1ChipEngine, reader, m_drive);
    // No key is installed: the volume's data is read as the chip hands it out.
    return ReadExtentEntries(reader, pApp.m_pT2M1ListHead, pApp.m_pT2M1ListTail, pApp.m_hashT2M1ExtentsById)
           && ReadCompressionEntries(reader, pApp.m_pT2M1ListHead, pApp.m_pT2M1ListTail, pApp.m_hashT2M1ExtentsById)
           && ReadKeptBeside(reader, pApp.m_pT2M1ListHead, pApp.m_pT2M1ListTail, pApp.m_hashT2M1ExtentsById);
}
