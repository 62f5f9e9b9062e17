/*
 * Recovers a volume's encryption key from a password by way of two levels of keybags. Init must
 * succeed first: it decrypts and checks the container keybag, which the other lookups start from.
 * GetVolumeKey uses that bag to locate the volume's own keybag, tries the password on the unlock
 * records there to obtain a KEK, then returns to the container bag for the VEK that this KEK
 * opens. A blob's payload is decoded only after its HMAC matches, and the derived keys are wiped
 * on the way out.
 */
#include "recovery/filesystems/apfs/KeyManager.h"

#include "recovery/filesystems/apfs/ApfsBlock.h"
#include "recovery/filesystems/apfs/Crypto.h"

#include <QDebug>

#include <openssl/crypto.h>

#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr uint32_t kTypeContainerKeybag = 0x6B657973; // 'keys'
constexpr uint32_t kTypeVolumeKeybag = 0x72656373;    // 'recs'

// The fixed prefix of the blob HMAC key of the encrypted-APFS on-disk format.
const uint8_t kBlobHmacPrefix[6] = {0x01, 0x16, 0x20, 0x17, 0x15, 0x05};

uint64_t Le64(const uint8_t* p)
{
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | p[i];
    return value;
}

// Takes the first four bytes as a little-endian number, so 02 00 00 00 gives 2.
uint32_t Flags(const uint8_t* slot)
{
    return static_cast<uint32_t>(slot[0]) | (static_cast<uint32_t>(slot[1]) << 8)
           | (static_cast<uint32_t>(slot[2]) << 16) | (static_cast<uint32_t>(slot[3]) << 24);
}

// Wipes a key buffer when it goes out of scope.
struct Wiped
{
    // Borrowed, not owned: the buffer has to be declared before this object so that it still
    // exists when the destructor runs, whichever return is taken.
    uint8_t* bytes;
    size_t size;
    ~Wiped() { OPENSSL_cleanse(bytes, size); }
};

// Opens the enclosing field of a blob or payload and points the parser at
// its content.
bool EnterField(KeyParser& parser, const bagdata_t& data, uint8_t tag)
{
    parser.SetData(data);
    bagdata_t inner;
    if (!parser.GetAny(tag, inner))
        return false;
    parser.SetData(inner);
    return true;
}

} // namespace

bool KeyManager::Init(uint64_t firstBlock, uint64_t blockCount, const uint8_t* containerUuid)
{
    // A keybag that fails its checks leaves nothing of the one loaded before.
    Reset();
    m_loaded = LoadKeybag(m_containerBag, kTypeContainerKeybag, firstBlock, blockCount, containerUuid);
    return m_loaded;
}

// Bag and flag change together; with the flag down, volume lookups refuse to run until the next
// successful Init.
void KeyManager::Reset()
{
    m_containerBag.Wipe();
    m_loaded = false;
}

void KeyManager::DecryptBlocks(uint8_t* buffer, uint64_t firstBlock, uint64_t blockCount, const uint8_t* key) const
{
    const uint64_t blockSize = m_source.GetBlocksize();
    const uint64_t unitsPerBlock = blockSize / 512;
    // A keybag is enciphered with a UUID as the key, and the same 16 bytes serve as both data key
    // and tweak key.
    AesXts xts;
    xts.SetKey(key, key);
    // Units are 512 bytes counted from block 0 of the source, not from the keybag's start. With
    // 4096-byte blocks, block 100 begins at unit 800; any other number would decrypt to garbage.
    uint64_t unit = firstBlock * unitsPerBlock;
    for (uint64_t at = 0; at + 512 <= blockSize * blockCount; at += 512, ++unit)
        xts.Decrypt(buffer + at, buffer + at, 512, unit);
}

bool KeyManager::LoadKeybag(Keybag& bag, uint32_t type, uint64_t firstBlock, uint64_t blockCount,
                            const uint8_t* uuid) const
{
    const uint64_t blockSize = m_source.GetBlocksize();
    // A volume keybag's block count comes from a disk record, so it is bounded before anything is
    // allocated. The lower limit on the block size also keeps the fixed offsets read below, up to
    // 33, inside the buffer.
    if (blockCount == 0 || blockCount > kMaxKeybagBlocks || blockSize < 512 || blockSize > 65536)
        return false;
    std::vector<uint8_t> buffer;
    try {
        buffer.assign(static_cast<size_t>(blockSize * blockCount), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // A failed read leaves zeros, which fail the checksum below.
    m_source.ReadBlocks(buffer.data(), firstBlock, blockCount);
    DecryptBlocks(buffer.data(), firstBlock, blockCount, uuid);
    // The checksum is tested on the decrypted bytes, so a wrong UUID fails here as well as a
    // damaged block. The type word at offset 24 then keeps a container keybag from being taken for
    // a volume keybag.
    const bool valid = VerifyBlock(buffer.data(), buffer.size())
                       && (static_cast<uint32_t>(buffer[24]) | (static_cast<uint32_t>(buffer[25]) << 8)
                           | (static_cast<uint32_t>(buffer[26]) << 16) | (static_cast<uint32_t>(buffer[27]) << 24))
                              == type;
    if (valid && buffer[32] == 2 && buffer[33] == 0)
        bag.Load(buffer.data() + 32, buffer.size() - 32);
    // The buffer now holds the decrypted keybag, so it is wiped whether or not the checks passed.
    OPENSSL_cleanse(buffer.data(), buffer.size());
    return valid;
}

bool KeyManager::DecodeBlobHeader(blob_header_t& header, const bagdata_t& blob)
{
    header = blob_header_t();
    KeyParser parser;
    if (!EnterField(parser, blob, 0x30))
        return false;
    if (!parser.GetUInt64(0x80, header.unk_80))
        return false;
    bagdata_t hmac;
    // The copy below has a fixed size, so a field of any other length is refused first.
    if (!parser.GetAny(0x81, hmac) || hmac.size != sizeof header.hmac)
        return false;
    memcpy(header.hmac, hmac.data, sizeof header.hmac);
    if (!parser.GetBytes(0x82, header.salt, sizeof header.salt))
        return false;
    // Has to follow the salt: what the parser has left at this point is the payload that the HMAC
    // covers.
    parser.GetRemaining(header.payload);
    return true;
}

bool KeyManager::DecodeVEKBlob(vek_blob_t& vek, const bagdata_t& payload)
{
    vek = vek_blob_t();
    KeyParser parser;
    // The fields are read in their stored order and the chain stops at the first failure, so the
    // structure may be partly filled when the result is false.
    return EnterField(parser, payload, 0xA3) && parser.GetUInt64(0x80, vek.unk_80)
           && parser.GetBytes(0x81, vek.uuid, sizeof vek.uuid)
           && parser.GetBytes(0x82, vek.unk_82, sizeof vek.unk_82)
           && parser.GetBytes(0x83, vek.wrapped, sizeof vek.wrapped);
}

// Laid out like the VEK payload, with the iteration count and salt added that PBKDF2 needs to turn
// the password into the unwrapping key.
bool KeyManager::DecodeKEKBlob(kek_blob_t& kek, const bagdata_t& payload)
{
    kek = kek_blob_t();
    KeyParser parser;
    return EnterField(parser, payload, 0xA3) && parser.GetUInt64(0x80, kek.unk_80)
           && parser.GetBytes(0x81, kek.uuid, sizeof kek.uuid)
           && parser.GetBytes(0x82, kek.unk_82, sizeof kek.unk_82)
           && parser.GetBytes(0x83, kek.wrapped, sizeof kek.wrapped)
           && parser.GetUInt64(0x84, kek.iterations) && parser.GetBytes(0x85, kek.salt, sizeof kek.salt);
}

// The HMAC key is the SHA-256 of a fixed prefix and the blob's own salt. No password enters into
// it, so a match shows that the blob is intact and says nothing about whether the password fits.
// The payload is handed out only on a match.
bool KeyManager::VerifyBlob(const bagdata_t& blob, bagdata_t& payload)
{
    blob_header_t header;
    if (!DecodeBlobHeader(header, blob))
        return false;
    uint8_t key[32];
    Wiped wipeKey{key, sizeof key};
    SHA256 sha;
    sha.Update(kBlobHmacPrefix, sizeof kBlobHmacPrefix);
    sha.Update(header.salt, sizeof header.salt);
    sha.Final(key);
    uint8_t mac[32];
    HMAC_SHA256(key, sizeof key, header.payload.data, static_cast<size_t>(header.payload.size), mac);
    if (CRYPTO_memcmp(mac, header.hmac, sizeof mac) != 0)
        return false;
    payload = header.payload;
    return true;
}

bool KeyManager::LoadVolumeKeybag(Keybag& bag, const uint8_t* volumeUuid) const
{
    if (!m_loaded)
        return false;
    // The same tag has two meanings. In the container keybag its entry is a 16-byte location,
    // first block then block count, both little-endian; in the volume keybag it marks a blob with
    // a wrapped KEK.
    const KeybagEntry* location = m_containerBag.FindKey(volumeUuid, kKeybagTagUnlockRecords);
    if (!location || location->length != 16)
        return false;
    return LoadKeybag(bag, kTypeVolumeKeybag, Le64(location->data), Le64(location->data + 8), volumeUuid);
}

// Two results have to be told apart: valid says the record is intact and of a known form, and the
// return value says the password opened it. GetVolumeKey needs both to choose between a wrong
// password and a damaged keybag.
bool KeyManager::UnwrapKek(const KeybagEntry& entry, const char* password, uint8_t* kek, bool& aes256,
                           bool& valid) const
{
    bagdata_t payload;
    kek_blob_t blob;
    valid = false;
    if (!VerifyBlob(bagdata_t{entry.data, entry.length}, payload) || !DecodeKEKBlob(blob, payload))
        return false;
    // The count is read from the disk and sets how long PBKDF2 runs, so an absurd value is refused
    // before the derivation.
    if (blob.iterations > kMaxIterations)
        return false;
    const uint32_t flags = Flags(blob.unk_82);
    if (flags != 0 && flags != 0x10 && flags != 2) {
        qWarning().noquote().nospace() << "Unknown KEK key flags 82/00 = " << QString::number(flags, 16)
                                       << ". Please file a bug report.";
        return false;
    }
    valid = true;
    uint8_t derived[32];
    Wiped wipeDerived{derived, sizeof derived};
    if (!PBKDF2_HMAC_SHA256(reinterpret_cast<const uint8_t*>(password), strlen(password), blob.salt,
                            sizeof blob.salt, static_cast<int>(blob.iterations), derived, sizeof derived))
        return false;
    // Flags 0 and 0x10 mean a 32-byte KEK unwrapped with all 32 derived bytes; flag 2 means a
    // 16-byte KEK, for which AES-128 uses only the first 16. The unwrap's integrity value is what
    // tells whether the password was right.
    aes256 = flags != 2;
    if (aes256)
        return Rfc3394_KeyUnwrap(kek, blob.wrapped, 32, derived, AES::AES_256);
    return Rfc3394_KeyUnwrap(kek, blob.wrapped, 16, derived, AES::AES_128);
}

bool KeyManager::GetVolumeKey(uint8_t* key, const uint8_t* volumeUuid, const char* password,
                              ApfsUnlockFailure* why) const
{
    ApfsUnlockFailure ignored;
    ApfsUnlockFailure& failure = why ? *why : ignored;
    // The reason is set ahead of each stage, so an early return already carries the right one.
    failure = ApfsUnlockFailure::NoKeybag;
    if (!password || !m_loaded || !m_containerBag.FindKey(volumeUuid, kKeybagTagUnlockRecords))
        return false;
    failure = ApfsUnlockFailure::DamagedKeybag;
    Keybag volumeBag;
    if (!LoadVolumeKeybag(volumeBag, volumeUuid))
        return false;
    uint8_t kek[32] = {};
    Wiped wipeKek{kek, sizeof kek};
    bool aes256 = true;
    bool found = false;
    bool anyValid = false;
    // A volume can have several unlock records, and the first one the password opens ends the
    // search. If one record is damaged and another is intact but does not open, the result is
    // WrongPassword; if none is intact, it stays DamagedKeybag.
    for (int i = 0; i < volumeBag.GetKeyCnt() && !found; ++i) {
        const KeybagEntry* entry = volumeBag.GetKey(i);
        bool valid = false;
        if (entry->tag == kKeybagTagUnlockRecords)
            found = UnwrapKek(*entry, password, kek, aes256, valid);
        anyValid = anyValid || valid;
    }
    volumeBag.Wipe();
    if (!found) {
        // Only a key the password could have opened makes it a wrong password.
        if (anyValid)
            failure = ApfsUnlockFailure::WrongPassword;
        return false;
    }

    const KeybagEntry* entry = m_containerBag.FindKey(volumeUuid, kKeybagTagVek);
    bagdata_t payload;
    vek_blob_t vek;
    if (!entry || !VerifyBlob(bagdata_t{entry->data, entry->length}, payload) || !DecodeVEKBlob(vek, payload))
        return false;
    // The caller's 32 bytes are untouched until here, so failures before this point leave the old
    // contents in place.
    memset(key, 0, 32);
    // The cipher follows the size of the KEK, while the VEK's own flags below set how many bytes
    // are unwrapped; the two are independent.
    const AES::Mode mode = aes256 ? AES::AES_256 : AES::AES_128;
    const uint32_t flags = Flags(vek.unk_82);
    if (flags == 0) {
        if (!Rfc3394_KeyUnwrap(key, vek.wrapped, 32, kek, mode)) {
            // The unwrap writes its output even when the integrity value is wrong, so those bytes
            // must not stay in the caller's buffer.
            OPENSSL_cleanse(key, 32);
            return false;
        }
        failure = ApfsUnlockFailure::None;
        return true;
    }
    if (flags == 2) {
        if (!Rfc3394_KeyUnwrap(key, vek.wrapped, 16, kek, mode)) {
            OPENSSL_cleanse(key, 32);
            return false;
        }
        // A 16-byte key is widened: its tweak half is derived from it.
        uint8_t digest[32];
        Wiped wipeDigest{digest, sizeof digest};
        SHA256 sha;
        // The digest covers the 16 unwrapped bytes and then the VEK's uuid, in that order, and its
        // first 16 bytes become key[16] to key[31].
        sha.Update(key, 16);
        sha.Update(vek.uuid, sizeof vek.uuid);
        sha.Final(digest);
        memcpy(key + 16, digest, 16);
        failure = ApfsUnlockFailure::None;
        return true;
    }
    qWarning().noquote().nospace() << "Unknown VEK key flags 82/00 = " << QString::number(flags, 16)
                                   << ". Please file a bug report.";
    return false;
}

bool KeyManager::GetPasswordHint(std::string& hint, const uint8_t* volumeUuid) const
{
    Keybag volumeBag;
    if (!LoadVolumeKeybag(volumeBag, volumeUuid))
        return false;
    const KeybagEntry* entry = volumeBag.FindKey(volumeUuid, kKeybagTagHint);
    if (!entry)
        return false;
    // Assigned by length, so the stored hint needs no terminating zero. No password is involved,
    // only a loaded container keybag.
    hint.assign(reinterpret_cast<const char*>(entry->data), entry->length);
    return true;
}

void KeyManager::dump(std::ostream& out) const
{
    m_containerBag.dump(out, nullptr, nullptr);
    for (int i = 0; i < m_containerBag.GetKeyCnt(); ++i) {
        const KeybagEntry* entry = m_containerBag.GetKey(i);
        // Applies the same test as LoadVolumeKeybag, since only a 16-byte entry can be read as a
        // block address and a count.
        if (entry->tag != kKeybagTagUnlockRecords || entry->length != 16)
            continue;
        out << std::string(123, '-') << "\n";
        Keybag volumeBag;
        // The entry's UUID is the volume's, which is also the key of its keybag, so each volume
        // keybag can be decrypted without a password.
        LoadKeybag(volumeBag, kTypeVolumeKeybag, Le64(entry->data), Le64(entry->data + 8), entry->uuid);
        volumeBag.dump(out, &m_containerBag, entry->uuid);
    }
    out << std::string(123, '=') << "\n";
}
