#pragma once

#include "recovery/filesystems/apfs/KeyParser.h"
#include "recovery/filesystems/apfs/Keybag.h"

#include <cstdint>
#include <ostream>
#include <string>

// Why a software-encrypted volume could not be opened.
enum class ApfsUnlockFailure {
    None,
    Unreadable,     // the superblocks could not be read
    NoKeybag,       // the container holds no key for this volume
    WrongPassword,  // no key-encryption key opened with the password
    DamagedKeybag,  // a keybag or key blob failed its checks
};

// Decoded key blobs; each starts zeroed.
struct blob_header_t
{
    uint64_t unk_80 = 0;
    uint8_t hmac[32] = {};
    uint8_t salt[8] = {};
    bagdata_t payload;
};

struct vek_blob_t
{
    uint64_t unk_80 = 0;
    uint8_t uuid[16] = {};
    uint8_t unk_82[8] = {};   // the first four bytes, little-endian, are the flags
    uint8_t wrapped[40] = {};
};

struct kek_blob_t
{
    uint64_t unk_80 = 0;
    uint8_t uuid[16] = {};
    uint8_t unk_82[8] = {};
    uint8_t wrapped[40] = {};
    uint64_t iterations = 0;
    uint8_t salt[16] = {};
};

// Where the key manager reads keybag blocks: the container of the volume
// being opened.
class KeybagSource
{
public:
    virtual ~KeybagSource() = default;
    virtual uint64_t GetBlocksize() const = 0;
    // Whole container blocks, not decrypted; false when nothing was read.
    virtual bool ReadBlocks(uint8_t* buffer, uint64_t firstBlock, uint64_t blockCount) const = 0;
};

// Loads the container keybag of a software-encrypted APFS container and turns
// a password into the XTS key of one of its volumes.
class KeyManager
{
public:
    explicit KeyManager(const KeybagSource& source) : m_source(source) {}
    ~KeyManager() { m_containerBag.Wipe(); }
    KeyManager(const KeyManager&) = delete;
    KeyManager& operator=(const KeyManager&) = delete;

    bool Init(uint64_t firstBlock, uint64_t blockCount, const uint8_t* containerUuid);
    // Forgets the container keybag: a container without a key locker opens nothing.
    void Reset();
    bool IsLoaded() const { return m_loaded; }
    bool LoadKeybag(Keybag& bag, uint32_t type, uint64_t firstBlock, uint64_t blockCount,
                    const uint8_t* uuid) const;
    void DecryptBlocks(uint8_t* buffer, uint64_t firstBlock, uint64_t blockCount, const uint8_t* key) const;

    // The 32-byte volume key (data key, then tweak key) from a NUL-terminated
    // password; true when the password opened the volume.
    bool GetVolumeKey(uint8_t* key, const uint8_t* volumeUuid, const char* password,
                      ApfsUnlockFailure* why = nullptr) const;
    bool GetPasswordHint(std::string& hint, const uint8_t* volumeUuid) const;

    static bool VerifyBlob(const bagdata_t& blob, bagdata_t& payload);
    static bool DecodeBlobHeader(blob_header_t& header, const bagdata_t& blob);
    static bool DecodeVEKBlob(vek_blob_t& vek, const bagdata_t& payload);
    static bool DecodeKEKBlob(kek_blob_t& kek, const bagdata_t& payload);

    void dump(std::ostream& out) const;

    // Keybag objects are a few blocks; a larger count is damage.
    static constexpr uint64_t kMaxKeybagBlocks = 16;
    // PBKDF2 rounds beyond this are damage, not a stronger password.
    static constexpr uint64_t kMaxIterations = 1u << 24;

private:
    bool LoadVolumeKeybag(Keybag& bag, const uint8_t* volumeUuid) const;
    bool UnwrapKek(const KeybagEntry& entry, const char* password, uint8_t* kek, bool& aes256, bool& valid) const;

    const KeybagSource& m_source;
    Keybag m_containerBag;
    bool m_loaded = false;
};
