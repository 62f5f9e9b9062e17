/*
 * Turns bytes and names into text in two parts, the values in hex and then the same data as
 * characters. Numbers go through one helper that puts the stream's format back, so a caller's own
 * output around a listing keeps its look.
 */
#include "recovery/filesystems/apfs/ApfsDump.h"

#include "recovery/filesystems/apfs/ApfsNames.h"

#include <iomanip>
#include <vector>

namespace {

// Upper-case hex, at least `width` digits; restores the stream's format.
void Hex(std::ostream& out, unsigned long long value, int width)
{
    const std::ios_base::fmtflags flags = out.flags();
    const char fill = out.fill();
    out << std::uppercase << std::hex << std::setfill('0') << std::setw(width) << value;
    out.flags(flags);
    out.fill(fill);
}

char Printable(unsigned long long value)
{
    // The whole value is compared before it is cut to a char, so code point 0x141 gives a dot and
    // not the "A" of its low byte.
    return value >= 32 && value <= 126 ? static_cast<char>(value) : '.';
}

} // namespace

void DumpHex(std::ostream& out, const uint8_t* bytes, size_t length, size_t bytesPerLine)
{
    // A zero step would never move the loop below past its first line.
    if (bytesPerLine == 0)
        bytesPerLine = 16;
    for (size_t line = 0; line < length; line += bytesPerLine) {
        Hex(out, line, 4);
        out << ": ";
        for (size_t i = 0; i < bytesPerLine; ++i) {
            if (line + i < length) {
                Hex(out, bytes[line + i], 2);
                out << ' ';
            } else {
                // As wide as two digits and a space, so a short last line is padded like a full
                // one.
                out << "   ";
            }
        }
        out << "- ";
        for (size_t i = 0; i < bytesPerLine && line + i < length; ++i)
            out << Printable(bytes[line + i]);
        out << '\n';
    }
}

void DumpBuffer(std::ostream& out, const uint8_t* bytes, size_t length, const char* title)
{
    out << "dumping " << title << '\n';
    DumpHex(out, bytes, length, 16);
}

void dump_utf8(std::ostream& out, const char* utf8)
{
    std::vector<char32_t> codePoints;
    Utf8toUtf32(codePoints, utf8);
    for (char32_t cp : codePoints) {
        Hex(out, cp, 1);
        out << ' ';
    }
    out << utf8 << '\n';
}

void dump_utf32(std::ostream& out, const char32_t* codePoints, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        Hex(out, codePoints[i], 1);
        out << ' ';
    }
    for (size_t i = 0; i < count; ++i)
        out << Printable(codePoints[i]);
    out << '\n';
}
