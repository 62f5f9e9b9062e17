#pragma once

#include "recovery/DiskManager/ApfsSectorDecryptor.h"
#include "recovery/filesystems/apfs/Crypto.h"
#include "recovery/filesystems/apfs/KeyManager.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <mutex>
#include <string>

// Opens software-encrypted APFS volumes: reads the container and volume
// superblocks, loads the container keybag, turns the password into the
// volume key and then decrypts, in place, whatever is read of the volume.
// The key lives only here: never in the drive record, a file or a log.
class ApfsCrypto : public ApfsSectorDecryptor, public KeybagSource
{
public:
    ApfsCrypto();
    ~ApfsCrypto() override;
    ApfsCrypto(const ApfsCrypto&) = delete;
    ApfsCrypto& operator=(const ApfsCrypto&) = delete;

    uint64_t GetBlocksize() const override { return m_blockSize; }

    // Reads the container superblock (the newest checkpoint copy) and loads
    // the container keybag; false when the caller may not go on.
    bool NXSBInit(unsigned int multiplier, const QString& device, long long startSector);
    bool NXSBBlocksCopiesTraverse(const QString& device, long long startSector, uint64_t firstBlock,
                                  uint64_t blockCount, uint64_t blockSize);
    // Reads the volume superblock and, for an encrypted volume, derives and
    // installs its key. The password is wiped before this returns.
    bool APSBInit(const QString& device, long long startSector, uint64_t volumeBlock, QByteArray password);
    ApfsUnlockFailure LastFailure() const { return m_failure; }

    bool GetVolumeKey(uint8_t* key, const uint8_t* volumeUuid, const char* password) const;
    bool GetPasswordHint(std::string& hint, const uint8_t* volumeUuid) const;
    // The hint of the volume last given to APSBInit, for the window that asks.
    bool GetPasswordHint(std::string& hint) const;

    bool ReadBlocks(uint8_t* buffer, uint64_t firstBlock, uint64_t blockCount) const override;
    bool ReadBlocks(uint8_t* buffer, uint64_t firstBlock, uint64_t blockCount, uint64_t tweakBlock) const;
    // `size` a multiple of 512; `sector` in device sectors from the container start.
    void Decrypt(unsigned char* buffer, unsigned long size, unsigned long long sector) override;

    bool HasKey() const { return m_bDecryptionEnabled; }
    // Removes the installed key and every secret this object holds.
    void CleanUp();

private:
    int Read(const QString& device, long long sector, uint8_t* buffer, unsigned int size) const;
    void InstallKey(const uint8_t* key);

    AesXts m_xts;
    unsigned int m_nSectorMultiplier = 1;
    uint64_t m_blockSize = 4096;
    uint64_t m_containerBlocks = 0;
    uint64_t m_descriptorFirst = 0;
    uint64_t m_descriptorCount = 0;
    QString m_device;
    long long m_startSector = 0;
    uint8_t m_nxsb[1408] = {};
    uint8_t m_apsb[1056] = {};
    // The volume whose key is installed: a new set-up of the same volume in
    // the same scan (the switch to the deep scan) keeps it without a password.
    uint8_t m_keyVolume[16] = {};
    QString m_keyDevice;
    long long m_keyStart = -1;
    bool m_bDecryptionEnabled = false;
    ApfsUnlockFailure m_failure = ApfsUnlockFailure::None;
    KeyManager m_keyManager;
    std::mutex m_cipherLock;
};
