// The MBR and GPT reader of the drive list, over the start of a disk image.

#include "platform/disk/PartitionTables.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QFile>

#include <algorithm>

namespace {

// The input is the start of a disk of this size, zeros after it, so that the
// partitions of seeds cut from larger images still lie on their disk. The
// memory file stays sparse: the zeros take no memory.
constexpr qint64 kDiskBytes = 256LL * 1024 * 1024;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const MemorySource source(data, size);
    QFile(source.Path()).resize(std::max<qint64>(kDiskBytes, qint64(size)));
    QString kind;
    QList<DiskFact> partitions;
    ReadMbrOrGpt(source.Path(), &kind, &partitions);
    return 0;
}
