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
};

struct PiecedVolumes
{
    QMutex lock;
    std::atomic<bool> any{false};
    std::vector<PiecedVolume> volumes;
};

PiecedVolumes& Registry()
{
    static PiecedVolumes registry;
    return registry;
}

QString DevicePathOf(const tagDriveInfo& volume)
{
    return Utf16Text(volume.wszDevicePath, volume.dwDevicePathLength, 64);
}

unsigned long long SectorBytesOf(const tagDriveInfo& volume)
{
    return (volume.dwSectorMultiplier ? volume.dwSectorMultiplier : 1u) * 512ull;
}

// The registered volume `volume` is; null when it has none. Under the lock.
const PiecedVolume* Find(const std::vector<PiecedVolume>& volumes, const tagDriveInfo* volume)
{
    if (!volume || volume->dwVolumeKind != 1)
        return nullptr;
    const unsigned long long start = volume->llStartSector * SectorBytesOf(*volume);
    const QString path = DevicePathOf(*volume);
    for (const PiecedVolume& v : volumes) {
        if (v.startByte == start && v.devicePath == path)
            return &v;
    }
    return nullptr;
}

} // namespace

void SetVolumePieces(const QString& devicePath, unsigned long long startByte, unsigned long long volumeBytes,
                     std::vector<VolumePiece> pieces)
{
    PiecedVolumes& registry = Registry();
    QMutexLocker locker(&registry.lock);
    auto& volumes = registry.volumes;
    volumes.erase(std::remove_if(volumes.begin(), volumes.end(),
                                 [&](const PiecedVolume& v) { return v.devicePath == devicePath && v.startByte == startByte; }),
                  volumes.end());
    std::sort(pieces.begin(), pieces.end(),
              [](const VolumePiece& a, const VolumePiece& b) { return a.volumeByte < b.volumeByte; });
    volumes.push_back({devicePath, startByte, volumeBytes, std::move(pieces)});
    registry.any.store(true, std::memory_order_release);
}

void ForgetVolumePieces(const QString& devicePath)
{
    PiecedVolumes& registry = Registry();
    QMutexLocker locker(&registry.lock);
    auto& volumes = registry.volumes;
    volumes.erase(std::remove_if(volumes.begin(), volumes.end(),
                                 [&](const PiecedVolume& v) { return v.devicePath == devicePath; }),
                  volumes.end());
    registry.any.store(!volumes.empty(), std::memory_order_release);
}

bool ReadInPieces(const tagDriveInfo* volume)
{
    if (volume && volume->dwVolumeKind == 1 && volume->bInPiecedFile)
        return true;
    PiecedVolumes& registry = Registry();
    if (!registry.any.load(std::memory_order_acquire))
        return false;
    QMutexLocker locker(&registry.lock);
    return Find(registry.volumes, volume) != nullptr;
}

std::vector<PieceRun> RunsOfRead(const QString& path, unsigned long long offset, unsigned int size)
{
    const tagDriveInfo* current = pApp.m_pCurrentDrive;
    const bool marked = current && current->dwVolumeKind == 1 && current->bInPiecedFile;
    PiecedVolumes& registry = Registry();
    if ((!marked && !registry.any.load(std::memory_order_acquire)) || size == 0)
        return {};
    QMutexLocker locker(&registry.lock);
    const PiecedVolume* found = Find(registry.volumes, current);
    if (!found && !marked)
        return {};
    const PiecedVolume unknown{DevicePathOf(*current), current->llStartSector * SectorBytesOf(*current),
                               static_cast<unsigned long long>(std::max<long long>(current->llSectorCount, 0))
                                   * SectorBytesOf(*current),
                               {}};
    const PiecedVolume* volume = found ? found : &unknown;
    // The volume's disk, by its device path or as the current source.
    if (path != volume->devicePath && path != pApp.m_strSourcePath)
        return {};
    const unsigned long long first = volume->startByte;
    const unsigned long long end = first + volume->volumeBytes;
    if (offset + size <= first || offset >= end)
        return {};
    std::vector<PieceRun> runs;
    unsigned long long at = offset;
    const unsigned long long stop = offset + size;
    const auto add = [&runs](unsigned long long disk, unsigned long long bytes, bool placed) {
        runs.push_back({disk, static_cast<unsigned int>(bytes), placed});
    };
    // What lies in front of the volume or behind it is read where it is.
    if (at < first) {
        add(at, first - at, true);
        at = first;
    }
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
        add(piece->diskByte + (inVolume - piece->volumeByte), bytes, true);
        at += bytes;
    }
    if (stop > end)
        add(end, stop - end, true);
    return runs;
}
