// Apart from the other helpers: only the targets that link the read layer
// use it.
#include "tests/fuzz/FuzzSupport.h"

#include "recovery/DiskManager/ReadDisk.h"

UnreadableSector::UnreadableSector(const QString& path, const uint8_t* data, size_t size)
{
    const size_t sectors = size / 512;
    if (sectors == 0)
        return;
    const size_t pick = static_cast<size_t>(data[size - 2] | data[size - 1] << 8) % sectors;
    SetUnreadableSectors(path, {static_cast<long long>(pick)}, UnreadableRead::FailsWhole);
}

UnreadableSector::~UnreadableSector()
{
    SetUnreadableSectors(QString(), {});
}
