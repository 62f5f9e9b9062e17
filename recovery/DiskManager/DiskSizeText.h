#pragma once

// Writes the size text of count x unit bytes, NUL-terminated, into the 32-byte
// size-text field of a drive record.
void GetSizeString(long long count, unsigned char* destination, unsigned int unit);

constexpr int kSizeTextBytes = 32;
