#pragma once

// What the files of CCDInfo share: the making and chaining of its records,
// their text fields and the big-endian fields of the drive's answers.

#include "platform/optical/OpticalDevice.h"

#include <QByteArray>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace CCDInfoRecords {

template <typename T>
T* NewRecord()
{
    return static_cast<T*>(std::calloc(1, sizeof(T)));
}

template <typename T>
void Append(T*& head, T* record)
{
    T** link = &head;
    while (*link)
        link = &(*link)->pNext;
    *link = record;
}

inline void CopyText(char* field, size_t size, const QByteArray& text)
{
    std::memset(field, 0, size);
    std::memcpy(field, text.constData(), std::min<size_t>(size - 1, size_t(text.size())));
}

inline uint32_t Be32(const unsigned char* p)
{
    return MmcBig32(p);
}

}  // namespace CCDInfoRecords
