// Former FAT directories met in another volume's free space: the bytes are
// the scanned volume; every sector that starts with the dot entries is a
// candidate, the cluster size is voted, a root the candidates name is sought
// at a sector the input gives, and the reader lists the tree.

#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/common/ForeignFatDirectories.h"
#include "recovery/filesystems/common/FoundFolderTree.h"
#include "recovery/results/tagNTDIR.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstring>
#include <vector>

namespace {

class BytesVolume : public ForeignFatSource
{
public:
    explicit BytesVolume(const std::vector<unsigned char>& bytes) : m_bytes(bytes) {}
    unsigned long long NextId() override { return m_nextId++; }
    bool ReadSectors(long long sector, unsigned long count, unsigned char* buffer) override
    {
        // The reader keeps its reads inside the volume it was given.
        if (sector < 0 || (static_cast<unsigned long long>(sector) + count) * 512 > m_bytes.size())
            __builtin_trap();
        std::memcpy(buffer, m_bytes.data() + sector * 512, count * 512);
        return true;
    }
    void AddFilesEntry(tagNTDIR*, QChar* name) override
    {
        for (int i = 0; i < 261 && !name[i].isNull(); ++i)
            m_units += name[i].unicode();
    }
    void SetMaxProgressValue(unsigned long) override {}
    void SetProgressValue(unsigned long) override {}

private:
    const std::vector<unsigned char>& m_bytes;
    unsigned long long m_nextId = 10;
    unsigned long m_units = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<unsigned char> bytes(data, data + size / 512 * 512);
    if (bytes.empty())
        return 0;
    std::vector<FATDirCandidate> candidates;
    for (size_t s = 0; s < bytes.size(); s += 512)
        if (IsFatDirectoryStart(bytes.data() + s))
            candidates.push_back(FatDirectoryCandidate(bytes.data() + s, static_cast<long long>(s / 512)));
    if (candidates.empty())
        return 0;
    ForeignFatRules rules;
    rules.volumeSectors = static_cast<long long>(bytes.size() / 512);
    rules.sectorsPerCluster = FindFATSpc(candidates, bytes.size());
    rules.creationDates = data[0] & 1;
    rules.groupParent = data[0] & 2 ? 1 : 0;
    FolderTreeRules treeRules;
    treeRules.entryCode = [](uint8_t kind) { return kind; };
    treeRules.lostFolderGroup = treeRules.lostFileGroup = treeRules.placeholderParent = [](uint8_t) {
        return GroupFolder{};
    };
    FoundFolderTree tree(treeRules);
    BytesVolume volume(bytes);
    pApp.m_bStopProcess = 0;
    ForeignFatDirectories reader(rules, tree, volume);
    // A root met at a sector the input names, before the volume's cluster 2
    // the vote puts its first child's cluster after, with the FATs in front.
    for (const FATDirCandidate& c : candidates)
        if (c.parentCluster == 0) {
            reader.ReadVotedRoot(static_cast<long long>(data[1] % rules.volumeSectors),
                                 c.sector - static_cast<long long>(c.ownCluster) * rules.sectorsPerCluster, c.ownCluster);
            break;
        }
    reader.AddFATFilesAndFolders(candidates);
    tree.Clear();
    return 0;
}
