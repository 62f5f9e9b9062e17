#pragma once

#include <functional>
#include <string>

// The maker's disk reader, used only when a device node cannot be opened while
// System Integrity Protection is on and the reader's kernel extension is
// allowed. Linux has neither, so the reader places nothing: the count stays 0.
namespace vezizuv {

// Reads `size` bytes at byte `offset` of the device into `buffer` and sets
// `count` to the number of bytes placed. The result means nothing to callers.
int read_disk(std::string const& path, unsigned long long offset, int size, void* buffer, int& count);

// Replaces the reader (tests); an empty function restores the one that reads nothing.
using Reader = std::function<int(std::string const&, unsigned long long, int, void*, int&)>;
void SetReader(Reader reader);

} // namespace vezizuv
