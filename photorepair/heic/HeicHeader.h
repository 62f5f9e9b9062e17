#pragma once

#include "photorepair/heic/HeicBoxOrder.h"
#include "photorepair/heic/HeicState.h"

#include <QByteArray>

#include <atomic>

class RawSource;

// The new header of a rebuilt HEIC: a stored "ftyp", the "meta" size field of
// `boxes`, a stored start of "meta", the "iinf", "iref", "iprp" and "idat"
// boxes of `boxes`, and a stored "iloc" head whose items point at the tiles
// that `tiles` counted, placed right behind the header.
namespace HeicHeader {

// The header, or empty when no row accepts the photo (no row for its
// category in this order, no "iinf", an N the row does not take) or when a
// stop request came. Boxes are searched from the start of `boxes` in the
// iPhone order and from its "meta" box in the Android order.
QByteArray Build(RawSource& boxes, const HeicState& tiles, HeicBoxOrder::Order order,
                 const std::atomic<unsigned char>& stop);

} // namespace HeicHeader
