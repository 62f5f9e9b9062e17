/*
 * Keeps one table of volumes that are read through pieces and splits disk reads into runs by it.
 * An entry holds a disk path and byte range taken from a record, and the addresses of the records
 * that stand for it; a copy joins the entry whose path and range equal its own. RunsOfRead looks
 * up the current drive and cuts the read at piece borders. One mutex guards the table, and an
 * atomic flag lets reads pass without it while the table is empty. A record has to be forgotten
 * before its memory is reused, as its address alone identifies it.
 */
#include "recovery/DiskManager/VolumePieces.h"

#include "recovery/DiskManager/RecordFields.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <atomic>

namespace {

struct PiecedVolume
{
    QString devicePath;
    unsigned long long startByte = 0;
    unsigned long long volumeBytes = 0;
    std::vector<VolumePiece> pieces;   // by volumeByte
    std::vector<const tagDriveInfo*> records;   // the record and its copies
};

struct PiecedVolumes
{
    QMutex lock;
    // Tells whether volumes has entries; written under the lock, read without it.
    std::atomic<bool> any{false};
    std::vector<PiecedVolume> volumes;
};

PiecedVolumes& Registry()
{
    // Built once on first use, even when several threads arrive together.
    static PiecedVolumes registry;
    return registry;
}

unsigned long long SectorBytesOf(const tagDriveInfo& record)
{
    // A multiplier of 8 gives 4096 bytes; 0 counts as 1 and gives 512.
    return (record.dwSectorMultiplier ? record.dwSectorMultiplier : 1u) * 512ull;
}

// The volume a record stands for, by its fields.
PiecedVolume VolumeOf(const tagDriveInfo& record)
{
    PiecedVolume volume;
    volume.devicePath = Utf16Text(record.wszDevicePath, record.dwDevicePathLength, 64);
    volume.startByte = record.llStartSector * SectorBytesOf(record);
    // A negative count gives an empty volume rather than a huge unsigned length.
    volume.volumeBytes = static_cast<unsigned long long>(std::max<long long>(record.llSectorCount, 0)) * SectorBytesOf(record);
    return volume;
}

// All three must agree: a volume at the same start but of another length is a different one.
bool SameVolume(const PiecedVolume& a, const PiecedVolume& b)
{
    return a.devicePath == b.devicePath && a.startByte == b.startByte && a.volumeBytes == b.volumeBytes;
}

// Under the lock.
void Drop(PiecedVolumes& registry, const tagDriveInfo* record)
{
    // The address is taken out of every entry, and an entry lives only as long as some record
    // refers to it.
    for (PiecedVolume& v : registry.volumes)
        v.records.erase(std::remove(v.records.begin(), v.records.end(), record), v.records.end());
    registry.volumes.erase(std::remove_if(registry.volumes.begin(), registry.volumes.end(),
                                          [](const PiecedVolume& v) { return v.records.empty(); }),
                           registry.volumes.end());
    registry.any.store(!registry.volumes.empty(), std::memory_order_release);
}

// The caller holds the lock and keeps it while using the result, since a change to the vector can
// move or remove the entry.
const PiecedVolume* Find(const PiecedVolumes& registry, const tagDriveInfo* record)
{
    if (!record)
        return nullptr;
    for (const PiecedVolume& v : registry.volumes) {
        if (std::find(v.records.begin(), v.records.end(), record) != v.records.end())
            return &v;
    }
    return nullptr;
}

} // namespace

void SetVolumePieces(const tagDriveInfo* record, std::vector<VolumePiece> pieces)
{
    PiecedVolumes& registry = Registry();
    QMutexLocker locker(&registry.lock);
    // The record leaves its former entry first, so it is not in two entries at once. It must not
    // be null, as its fields are read next.
    Drop(registry, record);
    PiecedVolume volume = VolumeOf(*record);
    // Where pieces overlap, the search in RunsOfRead takes the one that begins first in the
    // volume.
    std::sort(pieces.begin(), pieces.end(),
              [](const VolumePiece& a, const VolumePiece& b) { return a.volumeByte < b.volumeByte; });
    volume.pieces = std::move(pieces);
    volume.records.push_back(record);
    registry.volumes.push_back(std::move(volume));
    // Drop may just have cleared the flag, so it is set once the entry is in.
    registry.any.store(true, std::memory_order_release);
}

void TakeVolumePiecesFor(const tagDriveInfo* copy)
{
    PiecedVolumes& registry = Registry();
    QMutexLocker locker(&registry.lock);
    // The address may have belonged to another record before; that link is cut before a new one is
    // made.
    Drop(registry, copy);
    const PiecedVolume wanted = VolumeOf(*copy);
    for (PiecedVolume& v : registry.volumes) {
        if (SameVolume(v, wanted)) {
            v.records.push_back(copy);
            registry.any.store(true, std::memory_order_release);
            return;
        }
    }
    if (copy->dwVolumeKind != 1 || !copy->bInPiecedFile)
        return;
    // An entry without pieces still makes Find succeed, and RunsOfRead then has no place for the
    // volume's bytes.
    PiecedVolume unknown = wanted;
    unknown.records.push_back(copy);
    registry.volumes.push_back(std::move(unknown));
    registry.any.store(true, std::memory_order_release);
}

void ForgetVolumeRecord(const tagDriveInfo* record)
{
    PiecedVolumes& registry = Registry();
    // With an empty table there is nothing to drop, and freeing records costs no lock.
    if (!registry.any.load(std::memory_order_acquire))
        return;
    QMutexLocker locker(&registry.lock);
    Drop(registry, record);
}

bool ReadInPieces(const tagDriveInfo* record)
{
    PiecedVolumes& registry = Registry();
    if (!registry.any.load(std::memory_order_acquire))
        return false;
    QMutexLocker locker(&registry.lock);
    return Find(registry, record) != nullptr;
}

std::vector<PieceRun> RunsOfRead(const QString& path, unsigned long long offset, unsigned int size)
{
    PiecedVolumes& registry = Registry();
    if (!registry.any.load(std::memory_order_acquire) || size == 0)
        return {};
    QMutexLocker locker(&registry.lock);
    // The current drive is compared by its address, never read: the list it
    // pointed into may be gone.
    const PiecedVolume* volume = Find(registry, pApp.m_pCurrentDrive);
    // The volume's disk, by its device path or as the current source.
    if (!volume || (path != volume->devicePath && path != pApp.m_strSourcePath))
        return {};
    const unsigned long long first = volume->startByte;
    const unsigned long long end = first + volume->volumeBytes;
    // An empty result means the read goes ahead as asked, which is right for one wholly outside
    // the volume.
    if (offset + size <= first || offset >= end)
        return {};
    std::vector<PieceRun> runs;
    unsigned long long at = offset;
    const unsigned long long stop = offset + size;
    // No run is longer than the read itself, so its length fits 32 bits.
    const auto add = [&runs](unsigned long long disk, unsigned long long bytes, bool placed) {
        runs.push_back({disk, static_cast<unsigned int>(bytes), placed});
    };
    // What lies in front of the volume or behind it is read where it is.
    if (at < first) {
        add(at, first - at, true);
        at = first;
    }
    // Each turn adds one run of at least one byte. Take a volume at byte 1000, 500 bytes long,
    // whose one piece puts volume bytes 0 to 199 at disk byte 9000: a read of 300 bytes at 1100
    // gives 100 bytes at 9100, then 200 bytes not placed.
    while (at < std::min(stop, end)) {
        const unsigned long long inVolume = at - first;
        const auto piece = std::find_if(volume->pieces.begin(), volume->pieces.end(), [&](const VolumePiece& p) {
            return inVolume >= p.volumeByte && inVolume < p.volumeByte + p.bytes;
        });
        const unsigned long long left = std::min(stop, end) - at;
        if (piece == volume->pieces.end()) {
            // Up to the next piece, if one follows, the file gives nothing.
            unsigned long long next = volume->volumeBytes;
            for (const VolumePiece& p : volume->pieces) {
                if (p.volumeByte > inVolume)
                    next = std::min(next, p.volumeByte);
            }
            const unsigned long long bytes = std::min(left, next - inVolume);
            add(0, bytes, false);
            at += bytes;
            continue;
        }
        const unsigned long long bytes = std::min(left, piece->volumeByte + piece->bytes - inVolume);
        // The distance into the piece is the same on the disk as in the volume.
        add(piece->diskByte + (inVolume - piece->volumeByte), bytes, true);
        at += bytes;
    }
    if (stop > end)
        add(end, stop - end, true);
    return runs;
}
