/*
 * Unlocks an encrypted APFS volume and deciphers what is read of it. NXSBInit has to come first:
 * it settles the block geometry, picks the newest container superblock and loads the keybag that
 * one names. APSBInit then reads a volume's superblock and, if the volume is encrypted, has the
 * key manager turn the password into a key for the XTS cipher. ReadBlocks and Decrypt work from
 * that geometry and key. The cipher's key changes only under m_cipherLock, so no sector is
 * deciphered with a half-replaced one.
 */
#include "recovery/filesystems/apfs/ApfsCrypto.h"

#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/filesystems/apfs/ApfsBlock.h"
#include "recovery/filesystems/apfs/ApfsSuperblockCopies.h"

#include <openssl/crypto.h>

#include <cstring>
#include <map>
#include <vector>

namespace {

constexpr size_t kSuperblockRead = 4096;
// The descriptor area is a few blocks; a larger count is damage.
constexpr uint64_t kMaxDescriptorBlocks = 4096;

bool HasMagic(const uint8_t* block, const char* magic)
{
    return memcmp(block + 32, magic, 4) == 0;
}

} // namespace

ApfsCrypto::ApfsCrypto() : m_keyManager(*this) {}

ApfsCrypto::~ApfsCrypto()
{
    CleanUp();
}

// Takes m_cipherLock itself, and std::mutex is not recursive, so it must not be called with the
// lock held. m_apsb is kept: APSBInit goes on using the uuid inside it, and the password hint can
// still be looked up afterwards.
void ApfsCrypto::CleanUp()
{
    std::lock_guard<std::mutex> lock(m_cipherLock);
    m_xts.CleanUp();
    m_bDecryptionEnabled = false;
    OPENSSL_cleanse(m_keyVolume, sizeof m_keyVolume);
    m_keyDevice.clear();
    m_keyStart = -1;
}

int ApfsCrypto::Read(const QString& device, long long sector, uint8_t* buffer, unsigned int size) const
{
    return _ReadDisk(m_nSectorMultiplier, false, device, sector, buffer, size, 0);
}

bool ApfsCrypto::NXSBInit(unsigned int multiplier, const QString& device, long long startSector)
{
    // The multiplier is a divisor in every sector calculation below, so 0 becomes 1. An installed
    // key is not dropped here; APSBInit decides whether it still applies.
    m_nSectorMultiplier = multiplier ? multiplier : 1;
    m_device = device;
    m_startSector = startSector;
    m_failure = ApfsUnlockFailure::None;
    // Nothing of a container set up before stands for this one: neither its
    // superblock (and so its key locker) nor its keybag.
    m_keyManager.Reset();
    memset(m_nxsb, 0, sizeof m_nxsb);
    memset(m_apsb, 0, sizeof m_apsb);
    m_blockSize = 4096;
    m_containerBlocks = 0;
    m_descriptorFirst = 0;
    m_descriptorCount = 0;
    std::vector<uint8_t> block(kSuperblockRead, 0);
    bool found = Read(device, startSector, block.data(), kSuperblockRead) > 0 && HasMagic(block.data(), "NXSB");
    if (!found) {
        // Block 0 lost: the newest copy of the checkpoint area names the key locker too.
        const unsigned int sectorBytes = m_nSectorMultiplier * 512u;
        // The search asks by byte offset from the container's start, while Read wants device
        // sectors: with a multiplier of 8 a sector is 4096 bytes, so offset 8192 is sector 2.
        const QByteArray copy = CheckpointSuperblockCopy(
            [this, &device, startSector, sectorBytes](uint64_t offset, unsigned char* buffer, unsigned int size) {
                return Read(device, startSector + static_cast<long long>(offset / sectorBytes), buffer, size);
            });
        found = copy.size() == static_cast<int>(kSuperblockRead);
        if (found)
            memcpy(block.data(), copy.constData(), kSuperblockRead);
    }
    // With no superblock found at all, m_nxsb stays zeroed, no key locker is named and the result
    // is still true. True therefore does not prove that a container was found.
    if (found) {
        const uint32_t blockSize = LoadLE32(block.data() + 36);
        // Both bounds are 4096, so that is the one size accepted; the checksum needs the whole
        // block in the buffer.
        if (blockSize < 4096 || blockSize > kSuperblockRead || blockSize % 512 != 0
            || !VerifyBlock(block.data(), blockSize)) {
            m_failure = ApfsUnlockFailure::Unreadable;
            return false;
        }
        m_blockSize = blockSize;
        m_containerBlocks = LoadLE64(block.data() + 40);
        m_descriptorCount = LoadLE32(block.data() + 104);
        m_descriptorFirst = LoadLE64(block.data() + 112);
        // Stored before the traverse, so this superblock stands if the descriptor area yields no
        // copy.
        memcpy(m_nxsb, block.data(), sizeof m_nxsb);
        NXSBBlocksCopiesTraverse(device, startSector, m_descriptorFirst, m_descriptorCount, m_blockSize);
    }
    // Taken from m_nxsb rather than the local block, because the traverse may have put a newer
    // copy there. A zero in either field means no keybag, which is not a failure.
    const uint64_t lockerFirst = LoadLE64(m_nxsb + 1296);
    const uint64_t lockerCount = LoadLE64(m_nxsb + 1304);
    if (lockerFirst && lockerCount && !m_keyManager.Init(lockerFirst, lockerCount, m_nxsb + 72)) {
        m_failure = ApfsUnlockFailure::DamagedKeybag;
        return false;
    }
    return true;
}

// Replaces m_nxsb with the area's newest copy, or leaves it alone; the result is true either way.
bool ApfsCrypto::NXSBBlocksCopiesTraverse(const QString& device, long long startSector, uint64_t firstBlock,
                                          uint64_t blockCount, uint64_t blockSize)
{
    const uint64_t perBlock = blockSize / (512ull * m_nSectorMultiplier);
    if (perBlock == 0 || blockCount == 0 || blockCount > kMaxDescriptorBlocks
        || (m_containerBlocks && firstBlock + blockCount > m_containerBlocks))
        return true;
    const long long area = startSector + static_cast<long long>(firstBlock * perBlock);
    std::vector<uint8_t> block(static_cast<size_t>(blockSize), 0);
    auto readAt = [&](uint64_t index) {
        // Cleared first, so a short read cannot leave the magic of the block read before.
        std::fill(block.begin(), block.end(), 0);
        return Read(device, area + static_cast<long long>(index * perBlock), block.data(),
                    static_cast<unsigned int>(blockSize))
               > 0;
    };
    // Superblock copies sit at every second index. Whether block 1 or block 0 holds one settles
    // the parity: starting at 1 in an area of 8, the loop looks at 1, 3, 5 and 7.
    uint64_t first = 0;
    if (readAt(1) && HasMagic(block.data(), "NXSB"))
        first = 1;
    else if (!(readAt(0) && HasMagic(block.data(), "NXSB")))
        return true;
    // The newest copy by transaction id; the first found wins a tie.
    std::map<uint64_t, uint64_t> copies;
    for (uint64_t index = first; index < blockCount; index += 2) {
        if (readAt(index) && HasMagic(block.data(), "NXSB"))
            copies.emplace(LoadLE64(block.data() + 16), index);
    }
    // The map is ordered by transaction id, so its last element is the newest. With ids 40, 42 and
    // 41 at indexes 1, 3 and 5, index 3 is read again, since the buffer now holds a later block.
    if (!copies.empty() && readAt(copies.rbegin()->second))
        memcpy(m_nxsb, block.data(), std::min(sizeof m_nxsb, block.size()));
    return true;
}

bool ApfsCrypto::APSBInit(const QString& device, long long startSector, uint64_t volumeBlock, QByteArray password)
{
    // The password is wiped on every way out of here.
    struct WipeOnExit
    {
        QByteArray& bytes;
        ~WipeOnExit()
        {
            if (!bytes.isEmpty())
                OPENSSL_cleanse(bytes.data(), static_cast<size_t>(bytes.size()));
            bytes.clear();
        }
    } wipe{password};

    // Set ahead of the checks so that each early return below reports it; cleared once the volume
    // superblock is recognised.
    m_failure = ApfsUnlockFailure::Unreadable;
    const uint64_t perBlock = m_blockSize / (512ull * m_nSectorMultiplier);
    std::vector<uint8_t> block(kSuperblockRead, 0);
    if (perBlock == 0 || (m_containerBlocks && volumeBlock >= m_containerBlocks)
        || Read(device, startSector + static_cast<long long>(volumeBlock * perBlock), block.data(),
                static_cast<unsigned int>(std::min<uint64_t>(m_blockSize, kSuperblockRead)))
               <= 0)
        return false;
    memcpy(m_apsb, block.data(), sizeof m_apsb);
    if (!HasMagic(m_apsb, "APSB"))
        return false;
    m_failure = ApfsUnlockFailure::None;
    // Only the low bits 01 mark a volume as unencrypted; 00, 10 and 11 go on to the key.
    if ((LoadLE64(m_apsb + 264) & 3) == 1) {
        // Nothing of this volume is deciphered, least of all with another's key.
        CleanUp();
        return true;
    }
    const uint8_t* uuid = m_apsb + 240;

    // The same volume set up again within its scan keeps its key.
    if (password.isEmpty() && m_bDecryptionEnabled && m_keyDevice == device && m_keyStart == startSector
        && memcmp(m_keyVolume, uuid, 16) == 0)
        return true;
    // The old key goes before the new one is tried, so a failed unlock leaves no key installed.
    CleanUp();

    uint8_t key[32] = {};
    const bool opened = m_keyManager.GetVolumeKey(key, uuid, password.constData(), &m_failure);
    if (opened) {
        InstallKey(key);
        memcpy(m_keyVolume, uuid, 16);
        m_keyDevice = device;
        m_keyStart = startSector;
    }
    // Wiped whether or not the unlock succeeded; the cipher has taken its key by now.
    OPENSSL_cleanse(key, sizeof key);
    return opened;
}

void ApfsCrypto::InstallKey(const uint8_t* key)
{
    std::lock_guard<std::mutex> lock(m_cipherLock);
    // The 32 bytes are two 16-byte AES keys, as XTS needs.
    m_xts.SetKey(key, key + 16);
    m_bDecryptionEnabled = true;
}

// Hands the key out without installing it or touching m_failure; wiping the buffer is up to the
// caller.
bool ApfsCrypto::GetVolumeKey(uint8_t* key, const uint8_t* volumeUuid, const char* password) const
{
    if (!m_keyManager.IsLoaded() || !password)
        return false;
    return m_keyManager.GetVolumeKey(key, volumeUuid, password);
}

bool ApfsCrypto::GetPasswordHint(std::string& hint, const uint8_t* volumeUuid) const
{
    return m_keyManager.GetPasswordHint(hint, volumeUuid);
}

bool ApfsCrypto::GetPasswordHint(std::string& hint) const
{
    return HasMagic(m_apsb, "APSB") && GetPasswordHint(hint, m_apsb + 240);
}

bool ApfsCrypto::ReadBlocks(uint8_t* buffer, uint64_t firstBlock, uint64_t blockCount) const
{
    const uint64_t perBlock = m_blockSize / (512ull * m_nSectorMultiplier);
    const uint64_t bytes = blockCount * m_blockSize;
    // The byte count must fit Read's 32-bit size: at 4096 bytes a block, 1048575 blocks pass and
    // 1048576 do not. The range test subtracts so that a sum cannot wrap. While the container's
    // size is unknown (0), it is skipped.
    if (perBlock == 0 || blockCount == 0 || bytes > 0xFFFFFFFFull || (firstBlock >> 62) != 0
        || (m_containerBlocks && (firstBlock >= m_containerBlocks || blockCount > m_containerBlocks - firstBlock)))
        return false;
    return Read(m_device, m_startSector + static_cast<long long>(firstBlock * perBlock), buffer,
                static_cast<unsigned int>(bytes))
           > 0;
}

bool ApfsCrypto::ReadBlocks(uint8_t* buffer, uint64_t firstBlock, uint64_t blockCount, uint64_t tweakBlock) const
{
    if (!ReadBlocks(buffer, firstBlock, blockCount))
        return false;
    // A tweakBlock of 0 asks for the bytes as stored. Without a key they are also returned as
    // stored, still with true.
    if (tweakBlock != 0 && m_bDecryptionEnabled) {
        const_cast<ApfsCrypto*>(this)->Decrypt(buffer, static_cast<unsigned long>(blockCount * m_blockSize),
                                               tweakBlock * m_blockSize / (512ull * m_nSectorMultiplier));
    }
    return true;
}

void ApfsCrypto::Decrypt(unsigned char* buffer, unsigned long size, unsigned long long sector)
{
    std::lock_guard<std::mutex> lock(m_cipherLock);
    // Without a key nothing is touched: no garbage is handed on as data.
    if (!m_bDecryptionEnabled || size == 0)
        return;
    // The tweak counts 512-byte units whatever the device's sector size: block 10 of 4096 bytes is
    // sector 10 at multiplier 8 or sector 80 at multiplier 1, and unit 80 in both cases.
    uint64_t unit = sector * m_nSectorMultiplier;
    for (unsigned long at = 0; at + 512 <= size; at += 512, ++unit)
        m_xts.Decrypt(buffer + at, buffer + at, 512, unit);
}
