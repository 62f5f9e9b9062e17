/*
 * Holds the installed decryptor in one process-wide atomic pointer, so setting and fetching it may
 * happen on different threads, and tells from a drive record whether its reads are deciphered. It
 * never deletes the decryptor.
 */
#include "recovery/DiskManager/ApfsSectorDecryptor.h"

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/FsCodes.h"

#include <atomic>

namespace {
std::atomic<ApfsSectorDecryptor*> g_decryptor{nullptr};
}

void SetApfsSectorDecryptor(ApfsSectorDecryptor* decryptor)
{
    g_decryptor.store(decryptor);
}

ApfsSectorDecryptor* CurrentApfsSectorDecryptor()
{
    return g_decryptor.load();
}

bool ChipEncrypted(const tagDriveInfo& drive)
{
    return drive.bHardwareEncryption == 16 || drive.bHardwareEncryption == 32;
}

bool ReadsDeciphered(const tagDriveInfo* drive)
{
    return drive && drive->bFileSystem == static_cast<uint8_t>(DriveFsCode::Apfs)
           && drive->APFSVolumeEntry.bEncrypted != 0 && !ChipEncrypted(*drive);
}
