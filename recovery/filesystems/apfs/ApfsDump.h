#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>

// Readable listings of bytes and names for diagnosing keybags and names by
// hand. They write only to the stream they are given; no scan calls them.

// Per line: the offset (at least four hex digits), the bytes in hex, then the
// bytes as characters ("." for any outside 32..126).
void DumpHex(std::ostream& out, const uint8_t* bytes, size_t length, size_t bytesPerLine);
// "dumping <title>", then the bytes 16 to a line.
void DumpBuffer(std::ostream& out, const uint8_t* bytes, size_t length, const char* title);
// The code points of a UTF-8 name in hex, then the name itself.
void dump_utf8(std::ostream& out, const char* utf8);
// Code points in hex, then as characters ("." outside 32..126).
void dump_utf32(std::ostream& out, const char32_t* codePoints, size_t count);
