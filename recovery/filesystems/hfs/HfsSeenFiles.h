#pragma once

#include <QHash>

#include <cstddef>
#include <cstdint>

// The catalog ids of the files a walk met, with the data-fork size and the
// modification date of each record met. A file stays behind in leaf nodes
// that left the tree, so the walk meets it again: a record of an id already
// handed over is the same file when some earlier record of the id had its
// size and some had its date.
//
// Nearly every id is met once; its first record needs no list of its own.
class HfsSeenFiles
{
public:
    void Reserve(size_t files) { m_first.reserve(static_cast<int>(files)); }
    void Clear();
    enum class Verdict : uint8_t {
        NotChecked,   // no file of the id was handed over (and the id is not 0)
        OtherFile,    // a file of its own under an id already taken
        SameFile,     // a file already handed over
    };
    // Notes a record of `id` and tells what it is. Id 0 is always checked,
    // against every earlier record of id 0.
    Verdict Meet(uint32_t id, uint64_t size, uint32_t date);
    // The file of `id` was handed over.
    void MarkHandedOver(uint32_t id);

private:
    struct FirstRecord
    {
        uint64_t size = 0;
        uint32_t date = 0;
        bool handedOver = false;
    };
    struct LaterRecord
    {
        uint64_t size = 0;
        uint32_t date = 0;
    };
    QHash<uint32_t, FirstRecord> m_first;
    QMultiHash<uint32_t, LaterRecord> m_later;
};
