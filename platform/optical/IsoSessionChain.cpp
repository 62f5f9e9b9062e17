/*
 * Walks an image's sessions by the volume sizes in their primary volume descriptors. The size
 * found at sector 16 bounds the walk, and each session's own size leads to the next start; a
 * missing descriptor or a session reaching past the bound ends it.
 */
#include "platform/optical/IsoSessionChain.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kFirstSession = 32;
constexpr uint32_t kAlignment = 32;
constexpr int kMostSessions = 99;   // as many as a disc's table of contents holds

// The volume size of the primary volume descriptor at `lba`, or 0.
uint32_t VolumeSize(const IsoSectorRead& read, uint64_t lba)
{
    uint8_t sector[2048];
    if (!read(lba, sector) || sector[0] != 1 || std::memcmp(sector + 1, "CD001", 5) != 0)
        return 0;
    return uint32_t(sector[80]) | uint32_t(sector[81]) << 8 | uint32_t(sector[82]) << 16 | uint32_t(sector[83]) << 24;
}

} // namespace

QList<IsoChainedSession> ReadIsoSessionChain(uint64_t sectors, const IsoSectorRead& read)
{
    QList<IsoChainedSession> sessions;
    // Without a descriptor at sector 16 this is 0, and the loop does not run.
    const uint64_t whole = std::min<uint64_t>(VolumeSize(read, 16), sectors);
    for (uint64_t lba = kFirstSession; lba < whole && sessions.size() < kMostSessions;) {
        const uint32_t size = VolumeSize(read, lba + 16);
        if (size == 0 || lba + size > whole)
            break;
        sessions << IsoChainedSession{uint32_t(lba), size};
        lba += size;
        // Rounds up to a multiple of 32: 132 leaves 4, so 28 is added to give 160; a multiple
        // stays as it is.
        lba += (kAlignment - lba % kAlignment) % kAlignment;
    }
    if (sessions.size() < 2)
        sessions.clear();
    return sessions;
}
