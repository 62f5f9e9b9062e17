#pragma once

#include <QByteArray>

#include <cstdint>
#include <functional>

// Reads `size` bytes at byte `offset` of a container; the count read, <= 0
// when they cannot be read.
using ApfsContainerRead = std::function<int(uint64_t offset, unsigned char* buffer, unsigned int size)>;

// The container superblock of a container whose block 0 cannot be read: the
// newest copy, by transaction id, in its checkpoint descriptor area whose
// checksum holds. Without block 0 the area is known only from a copy in it,
// looked for among the container's first blocks, where containers keep the
// area; a copy counts only at the place in the area it names, so a start
// that is off by some blocks finds none. Empty when none is there.
QByteArray CheckpointSuperblockCopy(const ApfsContainerRead& read);
