#pragma once

#include <cstdint>

// A view of bytes inside a keybag; owns nothing.
struct bagdata_t
{
    const uint8_t* data = nullptr;
    uint64_t size = 0;
};

// Reader of the tag-length encoded key blobs of APFS keybags. A length byte
// L below 0x80 is the length; 0x80 + n says the next n bytes hold it,
// big-endian. Reads past the end yield zero bytes and do not advance.
class KeyParser
{
public:
    KeyParser() = default;

    void Clear();
    void SetData(const uint8_t* data, uint64_t size);
    void SetData(const bagdata_t& data);
    void Rewind() { m_current = m_begin; }

    void GetTagAndLen(uint8_t& tag, uint64_t& length);
    bool GetUInt64(uint8_t expected, uint64_t& value);
    bool GetBytes(uint8_t expected, uint8_t* destination, uint64_t capacity);
    bool GetAny(uint8_t expected, bagdata_t& value);
    void GetRemaining(bagdata_t& rest) const;

    uint64_t Remaining() const { return static_cast<uint64_t>(m_end - m_current); }

private:
    uint8_t GetByte();

    const uint8_t* m_begin = nullptr;
    const uint8_t* m_current = nullptr;
    const uint8_t* m_end = nullptr;
};
