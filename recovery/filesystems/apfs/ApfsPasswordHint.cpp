#include "recovery/filesystems/apfs/ApfsPasswordHint.h"

#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/filesystems/apfs/ApfsCrypto.h"
#include "recovery/filesystems/apfs/QAPFS.h"

#include <cstring>
#include <string>
#include <vector>

QString ApfsPasswordHint(const tagDriveInfo& drive)
{
    if (!QAPFS::SoftwareEncrypted(drive))
        return QString();
    // A volume is scanned from its device; only a whole image is read by its name.
    const QString path = QAPFS::SourcePathOf(drive, false);
    const unsigned int multiplier = drive.dwSectorMultiplier ? drive.dwSectorMultiplier : 1;
    const long long start = static_cast<long long>(drive.llStartSector);
    // A crypto object of its own: the engine's key, if one is installed, stays untouched.
    ApfsCrypto crypto;
    if (!crypto.NXSBInit(multiplier, path, start))
        return QString();
    const uint64_t blockSize = crypto.GetBlocksize();
    const uint64_t perBlock = blockSize / (512ull * multiplier);
    if (perBlock == 0 || blockSize > 65536)
        return QString();
    std::vector<unsigned char> block(static_cast<size_t>(blockSize), 0);
    const long long sector = start + static_cast<long long>(drive.APFSVolumeEntry.qwVolumeSuperBlock * perBlock);
    if (_ReadDisk(multiplier, false, path, sector, block.data(), static_cast<unsigned int>(blockSize), 0) < 1056
        || std::memcmp(block.data() + 32, "APSB", 4) != 0)
        return QString();
    std::string hint;
    if (!crypto.GetPasswordHint(hint, block.data() + 240))
        return QString();
    return QString::fromUtf8(hint.data(), static_cast<int>(hint.size()));
}
