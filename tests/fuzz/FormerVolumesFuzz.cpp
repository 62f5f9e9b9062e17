// Former volumes met in another volume's space: the bytes are the scanned
// volume of 512-byte sectors; every sector is offered as a boot sector or an
// HFS+ volume header and, where it starts with the dot entries, as a former
// FAT directory; the FAT and exFAT volumes that confirm are read from their
// roots, and the chains of their files are followed in their FATs; in each
// exFAT one, the file at a cluster the input names is looked for, and
// whether a cluster is held.

#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/common/ExFatFileAtCluster.h"
#include "recovery/filesystems/common/ForeignExFatDirectories.h"
#include "recovery/filesystems/common/ForeignFatDirectories.h"
#include "recovery/filesystems/common/FormerVolumes.h"
#include "recovery/filesystems/common/FoundFolderTree.h"
#include "recovery/results/tagNTDIR.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstring>
#include <vector>

namespace {

constexpr unsigned int kSectorBytes = 512;

class BytesVolume : public ForeignFatSource
{
public:
    BytesVolume(const std::vector<unsigned char>& bytes, const FormerVolumes& former) : m_bytes(bytes), m_former(former) {}
    unsigned long long NextId() override { return m_nextId++; }
    bool ReadSectors(long long sector, unsigned long count, unsigned char* buffer) override
    {
        // The readers keep their reads inside the volume they were given.
        if (sector < 0 || (static_cast<unsigned long long>(sector) + count) * kSectorBytes > m_bytes.size())
            __builtin_trap();
        std::memcpy(buffer, m_bytes.data() + sector * kSectorBytes, count * kSectorBytes);
        return true;
    }
    void AddFilesEntry(tagNTDIR* entry, QChar*) override
    {
        // The saver's look-up of a file in pieces.
        if (!(entry->bEntryFlags & EntryFlag::RunListState) || entry->bSectorsPerCluster == 0)
            return;
        const auto read = [this](long long sector, unsigned long count, unsigned char* buffer) {
            return sector >= 0 && (static_cast<unsigned long long>(sector) + count) * kSectorBytes <= m_bytes.size()
                   && ReadSectors(sector, count, buffer);
        };
        if (std::optional<FormerFatTable> table =
                m_former.TableOf(static_cast<long long>(entry->qwDataAreaStart), entry->bSectorsPerCluster, kSectorBytes, read))
            m_clusters += table->Chain(static_cast<uint32_t>(entry->qwStartLocation), 4096).size();
    }
    void SetMaxProgressValue(unsigned long) override {}
    void SetProgressValue(unsigned long) override {}

private:
    const std::vector<unsigned char>& m_bytes;
    const FormerVolumes& m_former;
    unsigned long long m_nextId = 10;
    size_t m_clusters = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<unsigned char> bytes(data, data + size / kSectorBytes * kSectorBytes);
    if (bytes.empty())
        return 0;
    const auto sectors = static_cast<long long>(bytes.size() / kSectorBytes);
    FormerVolumes former;
    std::vector<FATDirCandidate> candidates;
    for (long long s = 0; s < sectors; ++s) {
        const unsigned char* sector = bytes.data() + s * kSectorBytes;
        if (IsFatDirectoryStart(sector))
            candidates.push_back(FatDirectoryCandidate(sector, s));
        former.TakeSector(s, sector, kSectorBytes);
    }
    former.Confirm(kSectorBytes, [&](long long sector, unsigned char* buffer) {
        if (sector < 0 || sector >= sectors)
            return false;
        std::memcpy(buffer, bytes.data() + sector * kSectorBytes, kSectorBytes);
        return true;
    });
    for (long long s = 0; s < sectors; s += 16)
        former.HfsVolumeHolding(s, kSectorBytes);

    ForeignFatRules rules;
    rules.volumeSectors = sectors;
    rules.sectorsPerCluster = FindFATSpc(candidates, bytes.size());
    rules.clusterSizeProven = FATSpcProven(candidates, rules.sectorsPerCluster);
    rules.creationDates = data[0] & 1;
    rules.groupParent = data[0] & 2 ? 1 : 0;
    rules.volumes = former.Fat();
    FolderTreeRules treeRules;
    treeRules.entryCode = [](uint8_t kind) { return kind; };
    treeRules.lostFolderGroup = treeRules.lostFileGroup = treeRules.placeholderParent = [](uint8_t) {
        return GroupFolder{};
    };
    FoundFolderTree tree(treeRules);
    BytesVolume volume(bytes, former);
    pApp.m_bStopProcess = 0;
    ForeignFatDirectories(rules, tree, volume).AddFATFilesAndFolders(candidates);
    ForeignExFatDirectories(rules, tree, volume, rules.volumes.size()).AddFilesAndFolders(former.ExFat());
    tree.Clear();
    const auto read = [&](long long sector, unsigned long count, unsigned char* buffer) {
        if (sector < 0 || static_cast<unsigned long long>(sector) + count > static_cast<unsigned long long>(sectors))
            return false;
        std::memcpy(buffer, bytes.data() + sector * kSectorBytes, count * kSectorBytes);
        return true;
    };
    for (const ExFatBootVolume& exfat : former.ExFat()) {
        FormerFatTable table(exfat, kSectorBytes, read);
        ExFatHeld held;
        if (!ExFatFilesAt(exfat, table, kSectorBytes, read, {2u + data[1], 2u + data[2]}, &held).empty() && held)
            held(2u + data[3]);
    }
    return 0;
}
