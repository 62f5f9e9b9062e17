// The kernel's mount listing: every line read gives a mount point that is an
// absolute path, and the mount found for any path is one of the listing's.

#include "platform/disk/MountTable.h"

#include <QByteArray>
#include <QString>

#include <sys/sysmacros.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray listing(reinterpret_cast<const char*>(data), int(size));
    const QList<MountEntry> mounts = MountTable::Parse(listing);
    for (const MountEntry& mount : mounts) {
        if (!mount.mountPoint.startsWith(QLatin1Char('/')))
            __builtin_trap();
        const MountEntry* holding = MountTable::Holding(mounts, mount.device, mount.mountPoint + QStringLiteral("/x"));
        bool listed = false;
        for (const MountEntry& other : mounts)
            listed = listed || holding == &other;
        if (!listed)
            __builtin_trap();
    }
    MountTable::Holding(mounts, makedev(0, 1), QString());
    return 0;
}
