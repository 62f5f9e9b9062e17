#pragma once

#include <atomic>
#include <cstdint>

class RawSource;

// The two box orders a HEIC repair knows. iPhone: "ftyp", then "meta" whose
// "iinf" lies 96 bytes in, followed by "iref", "iprp", "idat", "iloc".
// Android: "ftyp", "mdat", then "meta" whose "iinf" lies 46 bytes in,
// followed by "pitm", "iprp", "iloc" and "iref" and "idat" in either order.
namespace HeicBoxOrder {

enum Order { None, Iphone, Android };

// The order the file's boxes stand in, read from the first "ftyp" on;
// None for any other order or when `stop` is set during the search.
Order Check(RawSource& source, const std::atomic<unsigned char>& stop);

} // namespace HeicBoxOrder
