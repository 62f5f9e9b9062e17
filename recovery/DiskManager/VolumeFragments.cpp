/*
 * Keeps a process-wide registry of volumes that lie in pieces on their disk and splits reads of
 * them into runs. An entry holds one volume's fragments and the addresses of the records that
 * stand for it, and lives until its last record is dropped or its placing is forgotten. Records
 * enter through SetVolumeFragments or TakeVolumeFragmentsFor; RunsOfRead then looks up the current
 * drive by address and maps the asked bytes. A mutex guards the list, and an atomic flag beside it
 * lets readers leave without locking while the list is empty.
 */
#include "recovery/DiskManager/VolumeFragments.h"

#include "recovery/DiskManager/GetVol.h"
#include "recovery/DiskManager/RecordFields.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <atomic>
#include <iterator>

namespace {

// The path, start and size identify the volume when a copy of its record is brought in; they are
// taken from the record once, so later reads need no access to it.
struct FragmentedVolume
{
    QString devicePath;
    unsigned long long startByte = 0;
    unsigned long long volumeBytes = 0;
    std::vector<VolumeFragment> fragments;   // by volumeByte
    std::vector<const tagDriveInfo*> records;   // the record and its copies
};

// The flag is written under the lock and has to follow each change of the list: were it false with
// entries present, reads would go to the disk as if the volume lay in one run.
struct FragmentedVolumes
{
    QMutex lock;
    std::atomic<bool> any{false};
    std::vector<FragmentedVolume> volumes;
};

FragmentedVolumes& Registry()
{
    static FragmentedVolumes registry;
    return registry;
}

// The volume a record stands for, by its fields.
FragmentedVolume VolumeOf(const tagDriveInfo& record)
{
    FragmentedVolume volume;
    const unsigned long long sectorBytes = SectorUnit(&record);
    volume.devicePath = DevicePathText(&record);
    volume.startByte = record.llStartSector * sectorBytes;
    // A negative sector count is raised to 0 before the cast, which would otherwise turn it into a
    // huge unsigned size.
    volume.volumeBytes = static_cast<unsigned long long>(std::max<long long>(record.llSectorCount, 0)) * sectorBytes;
    return volume;
}

bool SameVolume(const FragmentedVolume& a, const FragmentedVolume& b)
{
    return a.devicePath == b.devicePath && a.startByte == b.startByte && a.volumeBytes == b.volumeBytes;
}

// Under the lock.
void Drop(FragmentedVolumes& registry, const tagDriveInfo* record)
{
    // Only addresses are compared, so the record's fields are not touched. A volume left without
    // records goes together with its fragments.
    for (FragmentedVolume& v : registry.volumes)
        v.records.erase(std::remove(v.records.begin(), v.records.end(), record), v.records.end());
    registry.volumes.erase(std::remove_if(registry.volumes.begin(), registry.volumes.end(),
                                          [](const FragmentedVolume& v) { return v.records.empty(); }),
                           registry.volumes.end());
    registry.any.store(!registry.volumes.empty(), std::memory_order_release);
}

const FragmentedVolume* Find(const FragmentedVolumes& registry, const tagDriveInfo* record)
{
    if (!record)
        return nullptr;
    for (const FragmentedVolume& v : registry.volumes) {
        if (std::find(v.records.begin(), v.records.end(), record) != v.records.end())
            return &v;
    }
    return nullptr;
}

} // namespace

// The record is read here, so it must be alive and not null. Any entry under its address is
// dropped first, because the address may have stood for another volume and Find takes the first
// entry that holds it.
void SetVolumeFragments(const tagDriveInfo* record, std::vector<VolumeFragment> fragments)
{
    FragmentedVolumes& registry = Registry();
    QMutexLocker locker(&registry.lock);
    Drop(registry, record);
    FragmentedVolume volume = VolumeOf(*record);
    // RunsOfRead searches the fragments by bisection and depends on this order.
    std::sort(fragments.begin(), fragments.end(),
              [](const VolumeFragment& a, const VolumeFragment& b) { return a.volumeByte < b.volumeByte; });
    volume.fragments = std::move(fragments);
    volume.records.push_back(record);
    registry.volumes.push_back(std::move(volume));
    registry.any.store(true, std::memory_order_release);
}

void TakeVolumeFragmentsFor(const tagDriveInfo* copy)
{
    FragmentedVolumes& registry = Registry();
    QMutexLocker locker(&registry.lock);
    Drop(registry, copy);
    const FragmentedVolume wanted = VolumeOf(*copy);
    for (FragmentedVolume& v : registry.volumes) {
        if (SameVolume(v, wanted)) {
            v.records.push_back(copy);
            registry.any.store(true, std::memory_order_release);
            return;
        }
    }
    // Without this mark the copy stays out of the registry and is read like an ordinary volume.
    // With it, an entry without fragments is made, so that RunsOfRead reports its bytes as not
    // placed instead of letting them be read from the wrong sectors.
    if (copy->dwVolumeKind != 1 || !copy->bInFragmentedFile)
        return;
    FragmentedVolume unknown = wanted;
    unknown.records.push_back(copy);
    registry.volumes.push_back(std::move(unknown));
    registry.any.store(true, std::memory_order_release);
}

void ForgetVolumeRecord(const tagDriveInfo* record)
{
    FragmentedVolumes& registry = Registry();
    if (!registry.any.load(std::memory_order_acquire))
        return;
    QMutexLocker locker(&registry.lock);
    Drop(registry, record);
}

// Unlike ForgetVolumeRecord, this reads the record's fields, so it must be called while they still
// describe the old place. Other records of that volume lose their entry too and are then read
// without fragments.
void ForgetVolumePlacing(const tagDriveInfo* record)
{
    FragmentedVolumes& registry = Registry();
    if (!registry.any.load(std::memory_order_acquire))
        return;
    QMutexLocker locker(&registry.lock);
    Drop(registry, record);
    const FragmentedVolume placed = VolumeOf(*record);
    registry.volumes.erase(std::remove_if(registry.volumes.begin(), registry.volumes.end(),
                                          [&placed](const FragmentedVolume& v) { return SameVolume(v, placed); }),
                           registry.volumes.end());
    // Drop set the flag before this second removal, which may have emptied the list.
    registry.any.store(!registry.volumes.empty(), std::memory_order_release);
}

bool ReadInFragments(const tagDriveInfo* record)
{
    FragmentedVolumes& registry = Registry();
    if (!registry.any.load(std::memory_order_acquire))
        return false;
    QMutexLocker locker(&registry.lock);
    // An entry without fragments counts as well: its volume is known to lie in pieces, though none
    // can be placed.
    return Find(registry, record) != nullptr;
}

// The runs follow one another without a break and add up to `size`. With a volume of 300 bytes at
// 1000 and fragments of 100 bytes at volume bytes 0 and 200, on disk at 5000 and 9000, a read of
// 200 bytes at 1050 gives 50 bytes at 5050, 100 not placed and 50 at 9000.
std::vector<FragmentRun> RunsOfRead(const QString& path, unsigned long long offset, unsigned int size)
{
    FragmentedVolumes& registry = Registry();
    if (!registry.any.load(std::memory_order_acquire) || size == 0)
        return {};
    QMutexLocker locker(&registry.lock);
    // The current drive is compared by its address, never read: the list it
    // pointed into may be gone.
    const FragmentedVolume* volume = Find(registry, pApp.m_pCurrentDrive);
    // The volume's disk, by its device path or as the current source.
    if (!volume || (path != volume->devicePath && path != pApp.m_strSourcePath))
        return {};
    const unsigned long long first = volume->startByte;
    const unsigned long long end = first + volume->volumeBytes;
    if (offset + size <= first || offset >= end)
        return {};
    std::vector<FragmentRun> runs;
    unsigned long long at = offset;
    const unsigned long long stop = offset + size;
    // The narrowing cast loses nothing, since a run is a part of the read and `size` is an
    // unsigned int itself.
    const auto add = [&runs](unsigned long long disk, unsigned long long bytes, bool placed, bool zeros = false) {
        runs.push_back({disk, static_cast<unsigned int>(bytes), placed, zeros});
    };
    // What lies in front of the volume or behind it is read where it is.
    if (at < first) {
        add(at, first - at, true);
        at = first;
    }
    const std::vector<VolumeFragment>& fragments = volume->fragments;
    while (at < std::min(stop, end)) {
        const unsigned long long inVolume = at - first;
        // The fragments are in volume order: the one after those that begin
        // at or before this byte is the next, the one before it may hold it.
        const auto next = std::upper_bound(fragments.begin(), fragments.end(), inVolume,
                                           [](unsigned long long byte, const VolumeFragment& p) { return byte < p.volumeByte; });
        const auto fragment = next == fragments.begin() ? fragments.end() : std::prev(next);
        const unsigned long long left = std::min(stop, end) - at;
        if (fragment == fragments.end() || inVolume >= fragment->volumeByte + fragment->bytes) {
            // Up to the next fragment, if one follows, the file gives nothing.
            const unsigned long long nextByte = next == fragments.end() ? volume->volumeBytes : next->volumeByte;
            // The next fragment begins strictly after this byte, and the volume's end lies behind
            // it too, so the run is at least one byte long and the loop moves on.
            const unsigned long long bytes = std::min(left, nextByte - inVolume);
            add(0, bytes, false);
            at += bytes;
            continue;
        }
        const unsigned long long bytes = std::min(left, fragment->volumeByte + fragment->bytes - inVolume);
        add(fragment->diskByte + (inVolume - fragment->volumeByte), bytes, true, fragment->zeros);
        at += bytes;
    }
    // The loop has stopped at the volume's end in this case, so this run joins the one before it.
    if (stop > end)
        add(end, stop - end, true);
    return runs;
}
