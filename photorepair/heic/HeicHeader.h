#pragma once

#include "photorepair/heic/HeicBoxOrder.h"
#include "photorepair/heic/HeicState.h"

#include <QByteArray>

#include <atomic>
#include <cstdint>

class RawSource;

// The new header of a rebuilt HEIC: a stored "ftyp", a "meta" box (a stored
// start, the "iinf", "iref", "iprp" and "idat" boxes of `boxes`, and an
// "iloc" whose items point at the tiles that `tiles` counted, placed right
// behind the header), and the head of the "mdat" box that the tiles go into.
// The sizes of "meta" and "iloc" are those of the bytes written.
namespace HeicHeader {

// The "mdat" head closing the header: 00 00 00 01, "mdat" and a 64-bit size
// (its last eight bytes), written for an empty box; whoever appends the
// tiles writes the box's real size there.
constexpr uint32_t MdatHeadSize = 16;

// The header, or empty when no row accepts the photo (no row for its
// category in this order, no "iinf", an N the row does not take) or when a
// stop request came. Boxes are searched from the start of `boxes` in the
// iPhone order and from its "meta" box in the Android order.
// `items` and `itemCount` tell where the tile items of "iloc" stand in the
// header and how many there are; their extents are those the census
// foresaw, until the tile copy sets them from the tiles it wrote.
QByteArray Build(RawSource& boxes, const HeicState& tiles, HeicBoxOrder::Order order,
                 const std::atomic<unsigned char>& stop, uint32_t& items, uint32_t& itemCount);

} // namespace HeicHeader
