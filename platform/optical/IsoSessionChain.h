#pragma once

#include <QList>

#include <cstdint>
#include <functional>

// One session of an image written session after session onto a medium
// without a table of contents: its first sector and its size in sectors.
struct IsoChainedSession
{
    uint32_t start = 0;
    uint32_t size = 0;
};

// Reads the 2048-byte sector `lba` into `out`; false when it cannot.
using IsoSectorRead = std::function<bool(uint64_t lba, uint8_t* out)>;

// The sessions of such an image (a file, or a loop device holding one, that
// was added to session by session): its first 32 sectors hold a copy of the
// newest session's volume descriptors, whose volume size covers every
// session; the sessions follow from sector 32, each with its own volume
// descriptors at its 16th sector and its size there, the next one starting
// at the following multiple of 32 sectors. Empty when the image does not
// hold two or more sessions so chained.
QList<IsoChainedSession> ReadIsoSessionChain(uint64_t sectors, const IsoSectorRead& read);
