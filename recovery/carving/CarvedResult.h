#pragma once

#include "recovery/results/tagNTDIR.h"

#include <cstdint>

// What a detector writes back into its candidate: the size and the preview
// places of the extent record (a scratch record when the candidate has none).
class CarvedResult
{
public:
    explicit CarvedResult(void* record)
        : m_entry(static_cast<tagNTDIR*>(record))
        , extent(m_entry->pCarveExtra ? *m_entry->pCarveExtra : m_scratch)
    {
    }
    CarvedResult(const CarvedResult&) = delete;
    CarvedResult& operator=(const CarvedResult&) = delete;

    uint64_t Size() const { return static_cast<uint64_t>(m_entry->llFileSize); }
    // Sizes are formed in 64 bits from 32-bit file fields, so they stay far
    // below the signed range.
    void SetSize(uint64_t size) { m_entry->llFileSize = static_cast<int64_t>(size & 0x7FFFFFFFFFFFFFFFull); }
    // Without a first preview its length field holds the file size.
    void FinishExtent()
    {
        if (extent.dwPreviewOffset == 0)
            extent.dwPreviewLength = static_cast<uint32_t>(Size());
    }

private:
    tagNTDIR* m_entry;
    tagExtentInfo m_scratch{};

public:
    tagExtentInfo& extent;
};
