/*
 * Walks one cursor through a borrowed byte range to read tagged values. The typed readers first
 * peek at the tag, so a mismatch consumes nothing and the caller can try another tag. The bytes
 * must outlive the parser and the views it hands out.
 */
#include "recovery/filesystems/apfs/KeyParser.h"

#include <cstring>

void KeyParser::Clear()
{
    m_begin = m_current = m_end = nullptr;
}

void KeyParser::SetData(const uint8_t* data, uint64_t size)
{
    m_begin = m_current = data;
    m_end = data ? data + size : nullptr;
}

void KeyParser::SetData(const bagdata_t& data)
{
    SetData(data.data, data.size);
}

uint8_t KeyParser::GetByte()
{
    if (m_current >= m_end)
        return 0;
    return *m_current++;
}

void KeyParser::GetTagAndLen(uint8_t& tag, uint64_t& length)
{
    tag = GetByte();
    const uint8_t first = GetByte();
    if (first < 0x80) {
        length = first;
        return;
    }
    // Bytes 0x82 0x01 0x00 give n = 2 and a length of 256. The result is unchecked here, so
    // callers compare it with Remaining() before using it.
    length = 0;
    for (int i = 0; i < (first & 0x7F); ++i)
        length = (length << 8) | GetByte();
}

bool KeyParser::GetUInt64(uint8_t expected, uint64_t& value)
{
    if (m_current >= m_end || *m_current != expected)
        return false;
    uint8_t tag = 0;
    uint64_t length = 0;
    GetTagAndLen(tag, length);
    if (length > Remaining())
        return false;
    value = 0;
    for (uint64_t i = 0; i < length; ++i)
        value = (value << 8) | GetByte();
    return true;
}

bool KeyParser::GetBytes(uint8_t expected, uint8_t* destination, uint64_t capacity)
{
    bagdata_t value;
    if (!GetAny(expected, value))
        return false;
    // The cursor is already past the value here. A value shorter than the capacity leaves the rest
    // of the destination as it was.
    if (value.size > capacity)
        return false;
    if (value.size)
        memcpy(destination, value.data, value.size);
    return true;
}

bool KeyParser::GetAny(uint8_t expected, bagdata_t& value)
{
    if (m_current >= m_end || *m_current != expected)
        return false;
    const uint8_t* start = m_current;
    uint8_t tag = 0;
    uint64_t length = 0;
    GetTagAndLen(tag, length);
    if (length > Remaining()) {
        // Going back to the tag makes a truncated value look unread.
        m_current = start;
        return false;
    }
    value.data = m_current;
    value.size = length;
    m_current += length;
    return true;
}

void KeyParser::GetRemaining(bagdata_t& rest) const
{
    rest.data = m_current;
    rest.size = Remaining();
}
