/*
 * Looks up a damaged DHT segment in the store by its length field and leading bytes, and copies
 * the first set that fits into the app's buffer. The app's table count, offsets and count headers
 * must be filled in before the call, because they decide whether a set of several tables is
 * accepted when the count is 1.
 */
#include "photorepair/engine/Hoffmann.h"

#include "photorepair/engine/HuffmanStore.h"
#include "photorepair/shell/ZuderazTalwickApp.h"

#include <cstring>

namespace {

// Bytes compared from the marker, by the candidate's length field.
size_t PrefixFor(int length, bool singleSegment)
{
    switch (length) {
    case 25: return 27;
    case 26: return 28;
    case 27: case 28: case 29: return 29;
    case 30: case 32: return 25;
    case 31: case 181: return 24;
    case 212: return singleSegment ? 21 : 24;
    default: return 21;
    }
}

bool HasSeveralTables(const HuffmanSet& set)
{
    size_t symbols = 0;
    // Bytes 5 to 20 are the first table's 16 counts. With 12 symbols that table ends at 4 + 17 +
    // 12 = 33, so a set of 33 bytes holds one table and a longer one holds more.
    for (int i = 5; i <= 20; ++i)
        symbols += set.bytes[size_t(i)];
    return 4 + 17 + symbols < set.bytes.size();
}

} // namespace

unsigned char* Hoffmann::Hoffmann_table(ZuderazTalwickApp& app, const unsigned char* segment,
                                        int length)
{
    // Each call starts with no choice, so a failed comparison never leaves
    // the set of an earlier segment in place.
    app.m_DhtSegmentLength = 0;
    const bool single = app.m_DhtCount == 1;
    const int offsets[3] = {app.m_DhtTableOffsets[0], app.m_DhtTableOffsets[1], app.m_DhtTableEnd};
    const unsigned char* headers[3] = {app.m_DhtCounts1, app.m_DhtCounts2, app.m_DhtCounts3};

    for (const HuffmanSet& set : HuffmanStore::Sets()) {
        if (set.length != length || set.bytes.empty())
            continue;
        const size_t prefix = PrefixFor(set.length, single);
        if (std::memcmp(set.bytes.data(), segment, prefix) != 0)
            continue;
        // The prefix covers at most 29 bytes, so the class byte and 16 counts at all three
        // recorded offsets must agree as well; an offset of 0 rejects the set.
        if (single && HasSeveralTables(set)) {
            bool same = true;
            for (int k = 0; k < 3 && same; ++k) {
                const size_t at = size_t(offsets[k]);
                same = offsets[k] > 0 && at + 17 <= set.bytes.size()
                    && std::memcmp(set.bytes.data() + at, headers[k], 17) == 0;
            }
            if (!same)
                continue;
        }
        std::memcpy(app.m_DhtSegment, set.bytes.data(), set.bytes.size());
        app.m_DhtSegmentLength = static_cast<int>(set.bytes.size());
        return app.m_DhtSegment;
    }
    return &app.m_cNotFound;
}
