// Opening a software-encrypted APFS volume for the scan: the key is derived
// from the password once, then every read of the volume is decrypted.
#include "recovery/filesystems/apfs/QAPFS.h"

#include "recovery/DiskManager/ApfsSectorDecryptor.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"

#include <openssl/crypto.h>

void QAPFS::WipePassword()
{
    if (!m_strPassword.isEmpty())
        OPENSSL_cleanse(m_strPassword.data(), static_cast<size_t>(m_strPassword.size()));
    m_strPassword.clear();
}

bool QAPFS::UnlockVolume(const QString& path)
{
    const tagDriveInfo* drive = pApp.m_pCurrentDrive;
    const long long start = static_cast<long long>(drive->llStartSector);
    // The password serves this one set-up; APSBInit wipes its copy.
    QByteArray password;
    password.swap(m_strPassword);
    const bool opened = m_crypto.NXSBInit(m_nSectorMultiplier, path, start)
                        && m_crypto.APSBInit(path, start, drive->APFSVolumeEntry.qwVolumeSuperBlock, password);
    if (!password.isEmpty())
        OPENSSL_cleanse(password.data(), static_cast<size_t>(password.size()));
    if (!opened) {
        // A volume that did not open leaves no key behind, not even another
        // volume's from an earlier scan.
        m_crypto.CleanUp();
        return false;
    }
    SetApfsSectorDecryptor(&m_crypto);
    // The carver names its sectors on the source; the cipher counts them from
    // the container start, as the read family does.
    m_carver.m_decryptSector = [this](unsigned char* sector, long long number) {
        m_crypto.Decrypt(sector, 512u * m_nSectorMultiplier, static_cast<unsigned long long>(number - m_nStartSector));
    };
    return true;
}
