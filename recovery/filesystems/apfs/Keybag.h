#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

// One entry of a key locker, pointing into the keybag's own copy.
struct KeybagEntry
{
    const uint8_t* uuid = nullptr;   // 16 bytes
    uint16_t tag = 0;
    uint16_t length = 0;
    const uint8_t* data = nullptr;   // `length` bytes
};

// Key-locker entry tags.
enum : uint16_t {
    kKeybagTagVek = 2,          // container: a volume's wrapped key
    kKeybagTagUnlockRecords = 3, // container: where the volume keybag lies; volume: a KEK
    kKeybagTagHint = 4,         // volume: the password hint
};

// An in-memory copy of one key locker (version 2) and its entries.
class Keybag
{
public:
    Keybag() = default;

    // From a decrypted keybag object (object header, then the locker).
    bool Init(const uint8_t* object, uint64_t size);
    // Copies the locker that starts at `locker`, never past `available` bytes.
    void Load(const uint8_t* locker, uint64_t available);
    void Wipe();

    bool IsLoaded() const { return !m_data.empty(); }
    uint16_t Version() const;
    uint32_t ByteCount() const;
    int GetKeyCnt() const { return static_cast<int>(m_entries.size()); }
    const KeybagEntry* GetKey(int index) const;
    const KeybagEntry* FindKey(const uint8_t* uuid, uint16_t tag) const;

    // A readable listing; `container` given marks this one as a volume keybag.
    void dump(std::ostream& out, const Keybag* container, const uint8_t* uuid) const;

private:
    std::vector<uint8_t> m_data;
    std::vector<KeybagEntry> m_entries;
};
