/*
 * Copies a decrypted key locker into memory, indexes its entries and prints them. Init checks the
 * object and passes the locker to Load, which fills m_data and then m_entries; lookups and the
 * listing work on those two. The entries point into m_data, so the buffer must not change while
 * they are in use, and both are emptied together. Pointers handed out by the lookups last only
 * until the next Load or Wipe. The listing decodes wrapped keys through KeyManager's static
 * decoders and never unwraps them.
 */
#include "recovery/filesystems/apfs/Keybag.h"

#include "recovery/filesystems/apfs/ApfsBlock.h"
#include "recovery/filesystems/apfs/KeyManager.h"

#include <openssl/crypto.h>

#include <cstring>

namespace {

constexpr uint64_t kObjectHeader = 32;
constexpr uint64_t kLockerHeader = 16;
constexpr uint64_t kEntryHeader = 24;

uint16_t Le16(const uint8_t* p)
{
    // Assembled byte by byte, so neither the host's byte order nor the alignment of p matters.
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t Le32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16)
           | (static_cast<uint32_t>(p[3]) << 24);
}

} // namespace

bool Keybag::Init(const uint8_t* object, uint64_t size)
{
    // The size test comes first so that the version field can be read. A refused object leaves the
    // bag's earlier content in place.
    if (!object || size < kObjectHeader + kLockerHeader || Le16(object + kObjectHeader) != 2)
        return false;
    Load(object + kObjectHeader, size - kObjectHeader);
    return true;
}

void Keybag::Load(const uint8_t* locker, uint64_t available)
{
    // The old content goes first, so `locker` must not point into this bag's own copy. Input
    // shorter than a locker header leaves the bag empty.
    Wipe();
    if (available < kLockerHeader)
        return;
    // The byte count covers the entries after the locker header; the copy
    // keeps the header too and never reaches past what was read.
    const uint64_t wanted = kLockerHeader + Le32(locker + 4);
    m_data.assign(locker, locker + (wanted < available ? wanted : available));

    // The copy holds at least the 16 header bytes by now, as both limits above are no smaller than
    // that. The count is only an upper bound: the loop stops at the first entry that does not fit,
    // keeping those before it.
    const uint16_t count = Le16(m_data.data() + 2);
    uint64_t at = kLockerHeader;
    for (uint16_t i = 0; i < count; ++i) {
        if (at + kEntryHeader > m_data.size())
            break;
        KeybagEntry entry;
        entry.uuid = m_data.data() + at;
        entry.tag = Le16(m_data.data() + at + 16);
        entry.length = Le16(m_data.data() + at + 18);
        // The entry is kept only when its whole value lies in the copy, so users of `data` can
        // rely on `length` without checking it again.
        if (at + kEntryHeader + entry.length > m_data.size())
            break;
        entry.data = m_data.data() + at + kEntryHeader;
        m_entries.push_back(entry);
        // Entries start on 16-byte boundaries counted from the locker's start. An entry at 16 with
        // 16 bytes of data ends at 56, and the next one starts at 64.
        at = (at + kEntryHeader + entry.length + 15) & ~uint64_t{15};
    }
}

void Keybag::Wipe()
{
    // Clearing a vector does not overwrite its memory, so the key material is erased first, while
    // the size is still known. OPENSSL_cleanse is used because a plain memset before the release
    // could be optimized away.
    if (!m_data.empty())
        OPENSSL_cleanse(m_data.data(), m_data.size());
    m_data.clear();
    m_entries.clear();
}

uint16_t Keybag::Version() const
{
    return m_data.size() >= kLockerHeader ? Le16(m_data.data()) : 0;
}

uint32_t Keybag::ByteCount() const
{
    return m_data.size() >= kLockerHeader ? Le32(m_data.data() + 4) : 0;
}

const KeybagEntry* Keybag::GetKey(int index) const
{
    if (index < 0 || index >= GetKeyCnt())
        return nullptr;
    return &m_entries[static_cast<size_t>(index)];
}

// Both the tag and the 16-byte uuid must match, since one uuid can have entries of several kinds.
// With duplicates the first in locker order is returned; with no match, null.
const KeybagEntry* Keybag::FindKey(const uint8_t* uuid, uint16_t tag) const
{
    for (const KeybagEntry& entry : m_entries) {
        if (entry.tag == tag && memcmp(entry.uuid, uuid, 16) == 0)
            return &entry;
    }
    return nullptr;
}

namespace {

std::string Hex(const void* bytes, size_t length)
{
    return hexstr(bytes, length).toStdString();
}

// Sets `payload` only when the header decodes; callers must test `ok` before decoding the payload.
// The payload is a view into the entry's bytes, not a copy.
void DumpBlobHeader(std::ostream& out, const KeybagEntry& entry, bagdata_t& payload, bool& ok)
{
    blob_header_t header;
    ok = KeyManager::DecodeBlobHeader(header, bagdata_t{entry.data, entry.length});
    if (!ok) {
        out << "Invalid BLOB Header!!!\n";
        return;
    }
    payload = header.payload;
    out << "[Blob Header]\n";
    out << "Unk 80  : " << std::hex << header.unk_80 << std::dec << "\n";
    out << "HMAC    : " << Hex(header.hmac, sizeof header.hmac) << "\n";
    out << "Salt    : " << Hex(header.salt, sizeof header.salt) << "\n";
}

} // namespace

void Keybag::dump(std::ostream& out, const Keybag* container, const uint8_t* uuid) const
{
    (void)uuid;
    // The pointer serves only as a flag and is never dereferenced. It decides how tag 3 is read:
    // as a block reference in a container bag, as a wrapped key in a volume bag.
    const bool volume = container != nullptr;
    out << "Dumping Keybag (" << (volume ? "recs" : "keys") << ")\n\n";
    if (!IsLoaded() || m_entries.empty()) {
        out << "Keybag is empty.\n";
        return;
    }
    out << "Version : " << Version() << "\n";
    // This is the count the locker states; the loop below lists the entries that were actually
    // kept, which can be fewer.
    out << "Keys    : " << Le16(m_data.data() + 2) << "\n";
    out << "Bytes   : " << ByteCount() << "\n\n";
    for (int i = 0; i < GetKeyCnt(); ++i) {
        const KeybagEntry& entry = m_entries[static_cast<size_t>(i)];
        const char* name = "!!! Unknown !!!";
        if (!volume && entry.tag == kKeybagTagVek)
            name = "VEK";
        else if (!volume && entry.tag == kKeybagTagUnlockRecords)
            name = "Keybag Ref";
        else if (volume && entry.tag == kKeybagTagUnlockRecords)
            name = "KEK";
        else if (volume && entry.tag == kKeybagTagHint)
            name = "Password Hint";
        out << "Key " << i << ":\n";
        out << "UUID    : " << uuidstr(entry.uuid).toStdString() << "\n";
        out << "Type    : " << entry.tag << " [" << name << "]\n";
        out << "Length  : " << entry.length << "\n";
        bagdata_t payload;
        bool ok = false;
        if (!volume && entry.tag == kKeybagTagVek) {
            DumpBlobHeader(out, entry, payload, ok);
            vek_blob_t vek;
            if (ok && KeyManager::DecodeVEKBlob(vek, payload)) {
                out << "[VEK]\n";
                // The stream is set back to decimal at once, because the lengths and counts
                // printed later share it.
                out << "Unk 80  : " << std::hex << vek.unk_80 << std::dec << "\n";
                out << "UUID    : " << uuidstr(vek.uuid).toStdString() << "\n";
                out << "Unk 82  : " << Hex(vek.unk_82, sizeof vek.unk_82) << "\n";
                out << "VEK Wrpd: " << Hex(vek.wrapped, sizeof vek.wrapped) << "\n";
            } else if (ok) {
                out << "Invalid VEK Blob!!!\n";
            }
        } else if (volume && entry.tag == kKeybagTagUnlockRecords) {
            DumpBlobHeader(out, entry, payload, ok);
            kek_blob_t kek;
            if (ok && KeyManager::DecodeKEKBlob(kek, payload)) {
                out << "[KEK]\n";
                out << "Unk 80  : " << std::hex << kek.unk_80 << std::dec << "\n";
                out << "UUID    : " << uuidstr(kek.uuid).toStdString() << "\n";
                out << "Unk 82  : " << Hex(kek.unk_82, sizeof kek.unk_82) << "\n";
                out << "KEK Wrpd: " << Hex(kek.wrapped, sizeof kek.wrapped) << "\n";
                out << "Iterat's: " << kek.iterations << "\n";
                out << "Salt    : " << Hex(kek.salt, sizeof kek.salt) << "\n";
            } else if (ok) {
                out << "Invalid KEK Blob!!!\n";
            }
        } else if (!volume && entry.tag == kKeybagTagUnlockRecords && entry.length == 16) {
            uint64_t block = 0;
            uint64_t count = 0;
            // Two little-endian 64-bit numbers lie side by side, the first block and then the
            // block count. Going from the highest byte down, a block field starting 0x10 0x02 with
            // zeros after it gives 2, then 2 * 256 + 16 = 528.
            for (int b = 7; b >= 0; --b) {
                block = (block << 8) | entry.data[b];
                count = (count << 8) | entry.data[8 + b];
            }
            out << "Block   : " << block << "\n";
            out << "Count   : " << count << "\n";
        } else if (volume && entry.tag == kKeybagTagHint) {
            // The hint's length comes from the entry, as no terminating zero is relied on.
            out << "Hint    : " << std::string(reinterpret_cast<const char*>(entry.data), entry.length) << "\n";
        } else {
            out << "Unknown Type !!!\n";
        }
        out << "\n";
    }
}
